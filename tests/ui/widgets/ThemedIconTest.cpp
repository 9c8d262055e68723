#include "ui/ThemedIcon.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// The icon is the one QIcon::fromTheme with the style's picture as its fallback gives, picture for
// picture, whether the theme has the name or not, under a theme and without one.
TEST(ThemedIcon, SameAsFromThemeWithTheStylesFallback) {
    const QString themeBefore = QIcon::themeName();
    const QStyle& style = *QApplication::style();
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"document-new", QStyle::SP_FileIcon},
        {"edit-find-replace", QStyle::SP_FileDialogContentsView},
        {"text-x-generic", QStyle::SP_FileIcon},
        {"format-justify-left", QStyle::SP_FileDialogDetailedView},
        {"no-such-icon-in-any-theme", QStyle::SP_TrashIcon},
    };
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("no-such-theme")}) {
        QIcon::setThemeName(theme);
        for (const auto& [name, fallback] : icons) {
            const QIcon expected =
                QIcon::fromTheme(QString::fromLatin1(name), style.standardIcon(fallback));
            const QIcon icon = ThemedIcon(QString::fromLatin1(name), style, fallback);
            ASSERT_FALSE(icon.isNull()) << name;
            EXPECT_EQ(icon.pixmap(16).toImage(), expected.pixmap(16).toImage())
                << theme.toStdString() << " " << name;
        }
    }
    QIcon::setThemeName(themeBefore);
}

} // namespace
} // namespace quorvel::ui
