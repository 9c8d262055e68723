#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

// A picture from the desktop's icon theme, or the style's own where the theme has none.
namespace quorvel::ui {

// What QIcon::fromTheme(name, style.standardIcon(fallback)) gives, but the style's picture is
// made only when it is used, and then read only at the size drawn: made eagerly and whole, the
// fallbacks of the toolbar and the tree cost more at start-up than everything else the toolbar
// does.
QIcon ThemedIcon(const QString& name, const QStyle& style, QStyle::StandardPixmap fallback);

} // namespace quorvel::ui
