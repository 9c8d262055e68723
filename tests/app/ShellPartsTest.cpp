// The small parts of the shell: the document argument, the display check, the guide's URL, the
// program's icon.
#include "app/Arguments.h"
#include "app/DesktopIdentity.h"
#include "app/Display.h"
#include "app/Homepage.h"
#include "support/TempDir.h"
#include "ui/ByteCodec.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

namespace quorvel::app {
namespace {

struct ArgumentCase {
    std::vector<std::string> arguments;
    std::string workingDirectory;
    std::optional<Text> document;
};

const ArgumentCase kArgumentCases[] = {
    {{}, "/work", std::nullopt},
    {{"/notes/a.txt"}, "/work", "/notes/a.txt"},
    {{"a.txt"}, "/work", "/work/a.txt"},
    {{"a.txt"}, "/work/", "/work/a.txt"},
    {{"a.txt"}, "/", "/a.txt"},
    {{"./a.txt"}, "/work", "/work/a.txt"},
    {{"sub/../a b.txt"}, "/work", "/work/sub/../a b.txt"},
    {{"first.txt", "second.txt"}, "/work", "/work/first.txt"},
    {{"", "second.txt"}, "/work", ""},
    {{"\xB1\xCA\xBC\xC7.txt"}, "/w\xFF", "/w\xFF/\xB1\xCA\xBC\xC7.txt"}, // bytes stay bytes
};

TEST(DocumentArgumentTest, FirstArgumentMadeAbsolute) {
    for (const ArgumentCase& c : kArgumentCases) {
        EXPECT_EQ(DocumentArgument(c.arguments, c.workingDirectory), c.document)
            << (c.arguments.empty() ? "(none)" : c.arguments.front());
    }
}

TEST(HasDisplayTest, AnyDisplayOrChosenPlatform) {
    EXPECT_FALSE(HasDisplay(nullptr, nullptr, nullptr));
    EXPECT_FALSE(HasDisplay("", "", ""));
    EXPECT_TRUE(HasDisplay(":0", nullptr, nullptr));
    EXPECT_TRUE(HasDisplay(nullptr, "wayland-0", nullptr));
    EXPECT_TRUE(HasDisplay(nullptr, nullptr, "offscreen"));
    EXPECT_NE(kNoDisplayMessage.find("xvfb-run"), std::string_view::npos);
}

TEST(HomepageTest, PrefersTheInstalledGuide) {
    const quorvel::testing::TempDir dir;
    const std::string installed = dir.File("installed.md");
    const std::string source = dir.File("source.md");
    EXPECT_EQ(ChooseGuidePath(installed, source), source);
    quorvel::testing::WriteBytes(installed, "# guide");
    EXPECT_EQ(ChooseGuidePath(installed, source), installed);
}

TEST(HomepageTest, FileUrlNamesThePathAgain) {
    for (const std::string path : {"/usr/share/doc/quorvel/GUIDE.md", "/home/a b/笔记/GUIDE.md"}) {
        const Text url = FileUrl(path);
        EXPECT_TRUE(url.starts_with("file:///")) << url;
        EXPECT_EQ(QUrl(ui::DecodeForDisplay(url)).toLocalFile().toStdString(), path);
    }
}

// The icon is rendered from the SVG at build time and built in as a resource: both sizes are
// there and drawn, so the window has an icon before any install.
TEST(ProgramIconTest, BuiltInAtBothSizes) {
    const QIcon icon = ProgramIcon();
    for (const int size : {48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                 // a transparent corner
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255); // and the page
    }
}

// Without a desktop session Qt names no theme but hicolor, where the toolbar finds none of its
// pictures; the window then looks in Adwaita, and a theme a desktop names stays.
TEST(IconThemeTest, WithoutADesktopThemeTheToolbarFindsItsPictures) {
    const QString before = QIcon::themeName();
    if (!QFileInfo::exists(QStringLiteral("/usr/share/icons/Adwaita/index.theme"))) {
        GTEST_SKIP() << "adwaita-icon-theme is not installed";
    }
    // Where an X11 session without a desktop looks (offscreen looks nowhere).
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    ASSERT_FALSE(QIcon::hasThemeIcon(QStringLiteral("edit-copy")));
    PresentToDesktop();
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("edit-copy")));
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("edit-paste")));

    QIcon::setThemeName(QStringLiteral("a-desktop-theme"));
    PresentToDesktop();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("a-desktop-theme"));
    QIcon::setThemeName(before);
    QIcon::setThemeSearchPaths(paths);
}

} // namespace
} // namespace quorvel::app
