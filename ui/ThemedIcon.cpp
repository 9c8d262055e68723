#include "ui/ThemedIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>
#include <optional>

namespace quorvel::ui {
namespace {

// The size the toolbar and the tree draw their pictures at on an ordinary screen.
constexpr QSize kSmallPicture(16, 16);

// The style's picture, read only at the size asked for. The style's own icon reads each of its
// sizes (16, 32 and 128 pixels) as it is made, which costs about ten times the one small picture
// that is drawn; that icon is made only for another size or state (a high-density screen) and
// gives every answer there.
//
// Owns: the small picture and, once needed, the style's icon. Watches the style, which Qt owns.
class StylePictureEngine final : public QIconEngine {
public:
    StylePictureEngine(const QStyle& style, QStyle::StandardPixmap which, QPixmap small)
        : style_(&style), which_(which), small_(std::move(small)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal ratio =
            device != nullptr ? device->devicePixelRatioF() : qApp->devicePixelRatio();
        if (IsSmallRequest(rect.size() * ratio, state)) {
            painter->drawPixmap(rect, Small(mode));
            return;
        }
        Full().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return IsSmallRequest(size, state) ? small_.size() : Full().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return IsSmallRequest(size, state) ? Small(mode) : Full().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return IsSmallRequest(size * scale, state) ? Small(mode)
                                                   : Full().pixmap(size, scale, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Full().availableSizes(mode, state);
    }

    bool isNull() override { return false; }

    QIconEngine* clone() const override {
        auto* copy = new StylePictureEngine(*style_, which_, small_);
        copy->full_ = full_;
        return copy;
    }

private:
    // What the style's icon answers from its 16-pixel picture.
    static bool IsSmallRequest(QSize devicePixels, QIcon::State state) {
        return devicePixels == kSmallPicture && state == QIcon::Off;
    }

    // The 16-pixel picture in a mode. The style's icon has pictures of the normal mode alone and
    // makes the others from them through the application's style, as this does: the selected
    // node of the tree, drawn in the first frame, then reads no picture of another size.
    QPixmap Small(QIcon::Mode mode) const {
        if (mode == QIcon::Normal) {
            return small_;
        }
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, small_, &option);
    }

    const QIcon& Full() {
        if (!full_) {
            // The style goes only when the application changes it; the new one draws from then on.
            const QStyle* style = style_ != nullptr ? style_.data() : QApplication::style();
            full_ = style->standardIcon(which_);
        }
        return *full_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QPixmap small_;
    std::optional<QIcon> full_;
};

// The style's picture as an icon that reads only what is drawn.
QIcon StylePicture(const QStyle& style, QStyle::StandardPixmap which) {
    QPixmap small = style.standardPixmap(which);
    if (small.size() != kSmallPicture) {
        return style.standardIcon(which); // a picture of another shape: the style's icon as it is
    }
    return QIcon(new StylePictureEngine(style, which, std::move(small)));
}

} // namespace

QIcon ThemedIcon(const QString& name, const QStyle& style, QStyle::StandardPixmap fallback) {
    QIcon icon = QIcon::fromTheme(name);
    // The same test as QIcon::fromTheme with a fallback: a themed icon without any size counts as
    // missing.
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        icon = StylePicture(style, fallback);
    }
    return icon;
}

} // namespace quorvel::ui
