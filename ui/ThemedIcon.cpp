#include "ui/ThemedIcon.h"

namespace quorvel::ui {

QIcon ThemedIcon(const QString& name, const QStyle& style, QStyle::StandardPixmap fallback) {
    QIcon icon = QIcon::fromTheme(name);
    // The same test as QIcon::fromTheme with a fallback: a themed icon without any size counts as
    // missing.
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        icon = style.standardIcon(fallback);
    }
    return icon;
}

} // namespace quorvel::ui
