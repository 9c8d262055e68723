/*
 * Tests how the settings file path, the label index path and the install layout are found from a
 * SettingsEnvironment, whose fields are, in order, the program's directory, the configuration
 * home, the home folder and the cache home. Each case builds folders under a TempDir with set
 * modes, computes a path and compares it with an expected one in which a leading "@" is replaced
 * by the temporary directory. The first test runs its checks in a child process without
 * privileges, so that access checks apply; the others run with this process's own privileges.
 */
#include "store/SettingsLocation.h"

#include "store/InstallLayout.h"
#include "store/settings/SettingsTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvel::store {
namespace {

using testing::ChildResult;
using testing::RunWithoutPrivileges;
using testing::SetMode;
using testing::TempDir;
using testing::WriteBytes;

// One expected settings path, with the three environment values that choose it.
struct LocationCase {
    const char* what;
    std::string executableDirectory; // under the temporary directory
    std::string xdgConfigHome;
    std::string home;
    std::string expected; // "@" stands for the temporary directory
};

TEST(SettingsLocation, BesideTheProgramOrInTheUsersConfiguration) {
    TempDir dir;
    // The unprivileged child must be able to enter the temporary directory, which may belong to
    // another user.
    SetMode(dir.path(), 0755);
    ASSERT_EQ(::mkdir(dir.File("portable").c_str(), 0755), 0);
    WriteBytes(dir.File("portable/kelmora.ini"), "");
    // mkdir's mode is reduced by the umask, so the later SetMode is what really makes "open"
    // writable by everyone.
    ASSERT_EQ(::mkdir(dir.File("open").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.File("installed").c_str(), 0755), 0);
    SetMode(dir.File("open"), 0777);
    // The file is written into "portable" first, because once it is 0555 nothing more can be
    // created in it.
    SetMode(dir.File("portable"), 0555);
    SetMode(dir.File("installed"), 0555);

    const LocationCase cases[] = {
        {"file beside the program", "portable", "/x/cfg", "/home/u", "@/portable/kelmora.ini"},
        {"writable program directory", "open", "/x/cfg", "/home/u", "@/open/kelmora.ini"},
        {"trailing slash", "open/", "/x/cfg", "/home/u", "@/open/kelmora.ini"},
        {"configuration home", "installed", "/x/cfg", "/home/u", "/x/cfg/quorvel/kelmora.ini"},
        {"no configuration home", "installed", "", "/home/u",
         "/home/u/.config/quorvel/kelmora.ini"},
        {"relative configuration home", "installed", "cfg", "/home/u/",
         "/home/u/.config/quorvel/kelmora.ini"},
        {"missing program directory", "gone", "/x/cfg/", "/home/u", "/x/cfg/quorvel/kelmora.ini"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty fourth field is the cache home.
        const SettingsEnvironment environment{dir.File(c.executableDirectory), c.xdgConfigHome,
                                              c.home, ""};
        std::string expected = c.expected;
        // For example "@/open/kelmora.ini" becomes "<temporary directory>/open/kelmora.ini".
        if (expected.front() == '@') {
            expected.replace(0, 1, dir.path());
        }
        // Only a boolean comes back from the child, so the comparison has to be made inside it.
        const ChildResult result =
            RunWithoutPrivileges([&] { return SettingsFilePath(environment) == expected; });
        // Without a way to drop privileges, the access checks these cases depend on would not
        // hold, so the test is skipped.
        if (result == ChildResult::CannotDropPrivileges) {
            GTEST_SKIP() << "cannot run as an unprivileged user";
        }
        // The path in the message is computed again in this process, with its own privileges.
        EXPECT_EQ(result, ChildResult::True) << SettingsFilePath(environment);
    }
}

// With this process's own privileges, root's included: root passes every access check, yet
// neither an installed program's folder nor one without any write bit may take the settings.
TEST(SettingsLocation, NeverInAnInstalledOrReadOnlyProgramDirectory) {
    TempDir dir;
    // "prefix" and "kept" each get a bin folder with a sibling share/applications holding the
    // desktop entry, which makes them installed layouts.
    for (const char* folder :
         {"prefix", "prefix/bin", "prefix/share", "prefix/share/applications", "kept", "kept/bin",
          "kept/share", "kept/share/applications", "locked", "build"}) {
        ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0755), 0) << folder;
    }
    WriteBytes(dir.File("prefix/share/applications/quorvel.desktop"), "[Desktop Entry]\n");
    WriteBytes(dir.File("kept/share/applications/quorvel.desktop"), "[Desktop Entry]\n");
    WriteBytes(dir.File("kept/bin/kelmora.ini"), "");
    SetMode(dir.File("locked"), 0555);

    const LocationCase cases[] = {
        {"installed, its folder writable", "prefix/bin", "/x/cfg", "",
         "/x/cfg/quorvel/kelmora.ini"},
        {"installed, a settings file put beside it", "kept/bin", "/x/cfg", "",
         "@/kept/bin/kelmora.ini"},
        {"no write bit", "locked", "/x/cfg", "", "/x/cfg/quorvel/kelmora.ini"},
        {"a build's folder", "build", "/x/cfg", "", "@/build/kelmora.ini"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = c.expected;
        if (expected.front() == '@') {
            expected.replace(0, 1, dir.path());
        }
        EXPECT_EQ(SettingsFilePath({dir.File(c.executableDirectory), c.xdgConfigHome, c.home, ""}),
                  expected);
    }
}

// The guide path is the bin folder's parent plus share/doc/quorvel/GUIDE.md; a trailing slash is
// dropped, and an empty directory gives an empty path.
TEST(InstallLayout, TheGuideAndTheDesktopEntryBesideTheBinFolder) {
    EXPECT_EQ(InstalledGuidePath("/usr/bin"), "/usr/share/doc/quorvel/GUIDE.md");
    EXPECT_EQ(InstalledGuidePath("/opt/q/bin/"), "/opt/q/share/doc/quorvel/GUIDE.md");
    EXPECT_EQ(InstalledGuidePath(""), "");

    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("bin").c_str(), 0755), 0);
    // A bin folder counts as installed only once share/applications/quorvel.desktop exists beside
    // it.
    EXPECT_EQ(PlacementOf(dir.File("bin")), Placement::Loose);
    std::filesystem::create_directories(dir.File("share/applications"));
    WriteBytes(dir.File("share/applications/quorvel.desktop"), "[Desktop Entry]\n");
    EXPECT_EQ(PlacementOf(dir.File("bin")), Placement::Installed);
    EXPECT_EQ(PlacementOf(""), Placement::Loose);
}

// The index is a cache: without an absolute folder to keep it in it is not kept at all, never
// beside the program or in the working directory.
TEST(SettingsLocation, TheLabelIndexInTheUsersCache) {
    // A relative cache home falls back to home/.cache, and a relative home as well leaves no path
    // at all.
    const struct {
        const char* what;
        std::string xdgCacheHome;
        std::string home;
        std::string expected;
    } cases[] = {
        {"cache home", "/x/cache/", "/home/u", "/x/cache/quorvel/labels.index"},
        {"no cache home", "", "/home/u", "/home/u/.cache/quorvel/labels.index"},
        {"relative cache home", "cache", "/home/u/", "/home/u/.cache/quorvel/labels.index"},
        {"nowhere absolute", "cache", "home", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LabelIndexFilePath({"/opt/q/bin", "/x/cfg", c.home, c.xdgCacheHome}), c.expected);
    }
}

TEST(SettingsLocation, ReadsTheEnvironmentOfTheProcess) {
    // The value is copied before setenv because a later setenv may overwrite the storage that
    // getenv returned; it is restored so other tests see the environment unchanged.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string original = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    const SettingsEnvironment environment = CurrentSettingsEnvironment();
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", original.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(environment.xdgConfigHome, "/x/cfg");
    // The directory of the running test program.
    EXPECT_TRUE(FileExists(environment.executableDirectory + "/settings_tests"))
        << environment.executableDirectory;
}

} // namespace
} // namespace quorvel::store
