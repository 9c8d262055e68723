#include "ui/ThemedIcon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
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

// Drawn into an image of the given size, at a device pixel ratio, in a mode.
QImage Painted(const QIcon& icon, int size, qreal ratio, QIcon::Mode mode) {
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, size, size), Qt::AlignCenter, mode);
    return image;
}

// Where no theme has the name, the style's picture answers every size, mode and screen density
// as the style's own icon does: read at 16 pixels, made whole for anything else.
TEST(ThemedIcon, StylesPictureAsTheStylesIconAtEverySizeAndMode) {
    const QStyle& style = *QApplication::style();
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileIcon,
        QStyle::SP_DialogOpenButton,
        QStyle::SP_FileDialogNewFolder,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_DialogDiscardButton,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogCancelButton,
        QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogListView,
        QStyle::SP_LineEditClearButton,
    };
    for (const QStyle::StandardPixmap picture : pictures) {
        SCOPED_TRACE(static_cast<int>(picture));
        const QIcon expected = style.standardIcon(picture);
        const QIcon icon = ThemedIcon(QStringLiteral("no-such-icon-in-any-theme"), style, picture);
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        for (const QIcon::Mode mode :
             {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (const int size : {12, 16, 24, 32, 48}) {
                SCOPED_TRACE(size);
                EXPECT_EQ(icon.actualSize(QSize(size, size), mode),
                          expected.actualSize(QSize(size, size), mode));
                EXPECT_EQ(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
                for (const qreal ratio : {1.0, 2.0}) {
                    EXPECT_EQ(Painted(icon, size, ratio, mode),
                              Painted(expected, size, ratio, mode))
                        << "ratio " << ratio << ", mode " << mode;
                }
            }
        }
    }
}

} // namespace
} // namespace quorvel::ui
