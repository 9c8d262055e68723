#include "app/WidgetAppearance.h"

#include "ui/ByteCodec.h"
#include "ui/ColourValue.h"
#include "ui/FontDialog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

namespace quorvel::app {
namespace {

using ui::ColourFromValue;
using ui::ValueOfColour;

bool IsInstalledFace(const Text& faceName) {
    return !faceName.empty() &&
           QFontDatabase::families().contains(ui::DecodeForDisplay(faceName), Qt::CaseInsensitive);
}

} // namespace

store::Appearance AppearanceOf(const QWidget& widget) {
    const QFont& font = widget.font();
    store::Appearance appearance;
    appearance.bold = font.bold();
    appearance.italic = font.italic();
    appearance.strikeout = font.strikeOut();
    appearance.underline = font.underline();
    appearance.faceName = ui::EncodeFromDisplay(font.family());
    // A font given in pixels has no point size of its own; the resolved one stands in.
    appearance.pointSize = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    appearance.textColour = ValueOfColour(widget.palette().color(QPalette::Text));
    appearance.backgroundColour = ValueOfColour(widget.palette().color(QPalette::Base));
    return appearance;
}

void ApplyAppearance(QWidget& widget, const store::Appearance& appearance) {
    QFont font = widget.font();
    font.setBold(appearance.bold);
    font.setItalic(appearance.italic);
    font.setStrikeOut(appearance.strikeout);
    font.setUnderline(appearance.underline);
    font.setFamily(ui::DecodeForDisplay(appearance.faceName));
    // Qt refuses sizes below 1 point; such a size leaves the size as it was.
    if (appearance.pointSize > 0) {
        font.setPointSize(appearance.pointSize);
    }
    widget.setFont(font);

    QPalette palette = widget.palette();
    palette.setColor(QPalette::Text, ColourFromValue(appearance.textColour));
    palette.setColor(QPalette::Base, ColourFromValue(appearance.backgroundColour));
    widget.setPalette(palette);
}

store::Appearance ReadableAppearance(store::Appearance decoded, const store::Appearance& current) {
    if (decoded.pointSize < 1 || decoded.pointSize > ui::kLargestPointSize) {
        decoded.pointSize = current.pointSize;
    }
    if (!IsInstalledFace(decoded.faceName)) {
        decoded.faceName = current.faceName;
    }
    // Compared as drawn: a value's top byte is no part of its colour, so -1 is white.
    if (ColourFromValue(decoded.textColour) == ColourFromValue(decoded.backgroundColour)) {
        decoded.textColour = current.textColour;
        decoded.backgroundColour = current.backgroundColour;
    }
    return decoded;
}

} // namespace quorvel::app
