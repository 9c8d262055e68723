// The submenu 系统工具, 使用帮助(&H) and 关于(&A).
#include "MainWindowFixture.h"
#include "app/HelpAndAbout.h"
#include "app/Homepage.h"
#include "app/SystemTools.h"
#include "support/CaseName.h"
#include "ui/ByteCodec.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::app::testing {
namespace {

namespace fs = std::filesystem;

// A fake installed program: an executable file in the folder.
void Install(const std::string& folder, const std::string& name) {
    // Creates the folder if needed, writes a shell header and sets the permissions to read, write
    // and execute for the owner only, so the file counts as an installed program.
    // AFileThatCannotRunIsNotInstalled later takes the execute bit away from one of these files.
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions are set on the finished file.
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
}

// Builds the ProgramStart the launcher should report: the full path folder/name, with each
// argument converted from Latin-1. The parameterised test calls it without arguments and appends
// the case's arguments afterwards.
ProgramStart Started(const std::string& folder, const char* name,
                     std::initializer_list<const char*> arguments = {}) {
    ProgramStart start{QString::fromStdString(folder + "/" + name), {}};
    for (const char* argument : arguments) {
        start.arguments.push_back(QString::fromLatin1(argument));
    }
    return start;
}

// One launch scenario. The names in installed become fake programs in the only search folder.
// program is the file name expected to start, and arguments is the exact list passed to it.
struct ToolCase {
    const char* name;
    SystemTool tool;
    std::vector<std::string> installed;
    const char* program; // nullptr: nothing is started
    std::vector<const char*> arguments;
};

// The expected program comes from the tool's preference order, not from the order of installed.
// For example, with xcalc and kcalc both present, kcalc is expected. Console tools such as top,
// dconf and df need both a terminal and the command. Each terminal takes its own flag: -e for
// konsole and x-terminal-emulator, -- for gnome-terminal, -x for xfce4-terminal. The trailing
// "read -r _" keeps the shell waiting for Enter so the output stays visible.
const ToolCase kToolCases[] = {
    {"FirstCalculatorWins", SystemTool::Calculator, {"xcalc", "kcalc"}, "kcalc", {}},
    {"LastCalculatorAlone", SystemTool::Calculator, {"xcalc"}, "xcalc", {}},
    {"MonitorBeforeTerminal",
     SystemTool::ProcessManager,
     {"xterm", "ksysguard", "xfce4-taskmanager"},
     "ksysguard",
     {}},
    {"TopInTheFirstTerminal",
     SystemTool::ProcessManager,
     {"xterm", "konsole", "top"},
     "konsole",
     {"-e", "top"}},
    {"SettingsManager",
     SystemTool::ControlPanel,
     {"xfce4-settings-manager"},
     "xfce4-settings-manager",
     {}},
    {"DebianTerminalFirst",
     SystemTool::CommandPrompt,
     {"xterm", "x-terminal-emulator"},
     "x-terminal-emulator",
     {}},
    {"DconfEditor", SystemTool::RegistryEditor, {"xterm", "dconf-editor"}, "dconf-editor", {}},
    {"DconfDumpInGnomeTerminal",
     SystemTool::RegistryEditor,
     {"gnome-terminal", "xterm", "dconf"},
     "gnome-terminal",
     {"--", "sh", "-c", "dconf dump /; read -r _"}},
    {"DiskUsage", SystemTool::DiskCleanup, {"qdirstat", "filelight"}, "filelight", {}},
    {"DisksFirst", SystemTool::DiskCheck, {"partitionmanager", "gnome-disks"}, "gnome-disks", {}},
    {"DfInXfceTerminal",
     SystemTool::DiskCheck,
     {"xfce4-terminal", "df"},
     "xfce4-terminal",
     {"-x", "sh", "-c", "df -h; read -r _"}},
    {"DfInX11Terminal",
     SystemTool::DiskCheck,
     {"x-terminal-emulator", "df"},
     "x-terminal-emulator",
     {"-e", "sh", "-c", "df -h; read -r _"}},
    {"OnlyAnotherToolsProgram", SystemTool::DiskCleanup, {"gnome-disks", "xterm"}, nullptr, {}},
    {"NoTerminalForTop", SystemTool::ProcessManager, {"top", "kcalc"}, nullptr, {}},
    {"NothingInstalled", SystemTool::ControlPanel, {}, nullptr, {}},
    // A terminal alone would only report the missing command.
    {"NoDconfForTheDump", SystemTool::RegistryEditor, {"xterm"}, nullptr, {}},
    {"NoTopForTheTerminal", SystemTool::ProcessManager, {"xterm"}, nullptr, {}},
};

// These cases build SystemTools directly, without a main window.
class SystemToolsTest : public ::testing::TestWithParam<ToolCase> {};

TEST_P(SystemToolsTest, FirstInstalledCandidateIsStarted) {
    const ToolCase& c = GetParam();
    const quorvel::testing::TempDir dir;
    const std::string bin = dir.File("bin");
    fs::create_directories(bin);
    for (const std::string& name : c.installed) {
        Install(bin, name);
    }
    std::vector<ProgramStart> started;
    // The launcher records each start instead of running it, and bin is the only folder searched.
    const SystemTools tools([&started](const ProgramStart& start) { started.push_back(start); },
                            {QString::fromStdString(bin)});
    tools.LaunchTool(c.tool);

    // A case with a null program expects no start at all, so expected stays empty.
    std::vector<ProgramStart> expected;
    if (c.program != nullptr) {
        expected.push_back(Started(bin, c.program));
        for (const char* argument : c.arguments) {
            expected.back().arguments.push_back(QString::fromLatin1(argument));
        }
    }
    // Sizes are compared first so that front() is only read when a start exists. Arguments are
    // joined with '|' so the whole list compares as one readable string.
    ASSERT_EQ(started.size(), expected.size());
    if (!expected.empty()) {
        EXPECT_EQ(started.front().program.toStdString(), expected.front().program.toStdString());
        EXPECT_EQ(started.front().arguments.join(QLatin1Char('|')).toStdString(),
                  expected.front().arguments.join(QLatin1Char('|')).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Candidates, SystemToolsTest, ::testing::ValuesIn(kToolCases),
                         quorvel::testing::CaseName());

TEST(SystemToolsFileTest, AFileThatCannotRunIsNotInstalled) {
    const quorvel::testing::TempDir dir;
    const std::string bin = dir.File("bin");
    Install(bin, "kcalc");
    Install(bin, "gnome-calculator");
    // The file stays in the folder but loses every execute bit. The only start expected is kcalc.
    fs::permissions(bin + "/gnome-calculator", fs::perms::owner_read | fs::perms::owner_write);
    std::vector<ProgramStart> started;
    const SystemTools tools([&started](const ProgramStart& start) { started.push_back(start); },
                            {QString::fromStdString(bin)});
    tools.LaunchTool(SystemTool::Calculator);
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started.front().program.toStdString(), bin + "/kcalc");
}

using HelpAndToolsTest = MainWindowTest;

// findChildren searches all descendants of the menu bar, so a submenu nested inside a top-level
// menu is found. If no title matches, the result is nullptr and the callers assert on it.
QMenu* SystemToolsMenu(MainWindow& window) {
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        if (menu->title() == QStringLiteral("系统工具")) {
            return menu;
        }
    }
    return nullptr;
}

// One candidate per tool is installed in the fixture's bin folder. Triggering the items in menu
// order must start exactly these, one each, in the same order, with no arguments.
TEST_F(HelpAndToolsTest, TheSubmenuStartsItsSevenToolsInOrder) {
    const std::string bin = dir_.File("bin");
    for (const char* name : {"xcalc", "xfce4-taskmanager", "systemsettings", "xterm",
                             "dconf-editor", "baobab", "partitionmanager"}) {
        Install(bin, name);
    }
    Start();
    QMenu* menu = SystemToolsMenu(Window());
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> captions;
    for (QAction* item : menu->actions()) {
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        captions.push_back(item->text().toStdString());
        item->trigger();
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"计算器", "进程管理器", "控制面板", "命令行提示符",
                                        "注册表编辑器", "磁盘清理程序", "磁盘检查程序"}));
    std::vector<std::string> programs;
    // Only the file names are compared, because the folder part depends on the temporary
    // directory.
    for (const ProgramStart& start : started_) {
        programs.push_back(fs::path(start.program.toStdString()).filename().string());
        EXPECT_TRUE(start.arguments.isEmpty()) << programs.back();
    }
    EXPECT_EQ(programs,
              (std::vector<std::string>{"xcalc", "xfce4-taskmanager", "systemsettings", "xterm",
                                        "dconf-editor", "baobab", "partitionmanager"}));
}

TEST_F(HelpAndToolsTest, WithNothingInstalledNoItemStartsOrSaysAnything) {
    Start();
    QMenu* menu = SystemToolsMenu(Window());
    ASSERT_NE(menu, nullptr);
    // Checking for seven items first ensures the loop really triggered every tool before the empty
    // result is judged.
    ASSERT_EQ(menu->actions().size(), 7);
    for (QAction* item : menu->actions()) {
        item->trigger();
    }
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(dialogs_.Shown().empty()); // the scripted dialogs fail on any message as well
}

// The text is compared byte for byte, including the four leading spaces and the CRLF line break,
// along with the title and the plain style.
TEST_F(HelpAndToolsTest, HelpIsThePlainMessageByteForByte) {
    Start();
    dialogs_.ExpectMessage(ui::MessageAnswer::Ok);
    Window().action(CommandId::ShowHelp)->trigger();
    ASSERT_EQ(dialogs_.Shown().size(), 1U);
    const quorvel::testing::ShownDialog& shown = dialogs_.Shown().front();
    EXPECT_EQ(shown.kind, quorvel::testing::DialogKind::Message);
    EXPECT_EQ(shown.text, "    使用时新建一个文档，再创建个信息标签，再在编辑框放入要\r\n"
                          "存放的信息便可(放入信息自动保存)。");
    EXPECT_EQ(shown.title, "帮助");
    EXPECT_EQ(shown.style, ui::MessageStyle::Plain);
}

// Runs the command; once its modal window is up, calls inspect with it (from inside the modal
// loop) and closes it as soon as closeWhen holds, or after a generous limit.
void WhileModal(
    QAction& item, const std::function<void(QWidget&)>& inspect,
    const std::function<bool()>& closeWhen = [] { return true; }) {
    // item.trigger() does not return while the modal window runs its own event loop. This timer
    // fires every 10 ms inside that loop, calls inspect once for each new modal widget, and closes
    // the window. The close comes when closeWhen holds, or once 5000 ms have passed so a condition
    // that never holds cannot hang the test.
    QTimer poll;
    QElapsedTimer elapsed;
    elapsed.start();
    QWidget* inspected = nullptr;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (modal != inspected) {
            inspected = modal;
            inspect(*modal);
        }
        // With the default closeWhen, the window closes on the same tick that inspected it.
        if (closeWhen() || elapsed.elapsed() > 5000) {
            modal->close();
        }
    });
    poll.start(10);
    item.trigger();
    EXPECT_NE(inspected, nullptr) << "no modal window was shown";
}

TEST_F(HelpAndToolsTest, TheClockTicksWhileTheHelpMessageIsOpen) {
    dialogsInUse_ = nullptr; // Qt's own message box, with its own modal loop
    Start();
    // The fixture's clock is set only after Start, and pane 2 is still empty. A filled pane can
    // then only come from the clock ticking while the modal loop runs. The fields {2020, 1, 2, 3,
    // 4, 5} appear as 2020年1月2日3时4分5秒.
    now_ = {2020, 1, 2, 3, 4, 5};
    ASSERT_EQ(Window().statusBar().ReadPane(2), "");
    Text paneWhileOpen;
    WhileModal(
        *Window().action(CommandId::ShowHelp),
        [](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QString::fromStdString(HelpText()));
            EXPECT_EQ(box->windowTitle(), QStringLiteral("帮助"));
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        },
        [&] {
            paneWhileOpen = Window().statusBar().ReadPane(2);
            return !paneWhileOpen.empty();
        });
    EXPECT_EQ(paneWhileOpen, "2020年1月2日3时4分5秒");
}

// The address bytes are decoded for display and turned into a QUrl. Every homepage opening is
// compared with this value.
QUrl Homepage() {
    return QUrl(ui::DecodeForDisplay(HomepageAddress()));
}

TEST_F(HelpAndToolsTest, EachUseOfAboutIsANewModalWindow) {
    Start();
    // A marker property is set on each inspected window. If the second use showed the same object,
    // the marker would already be valid there.
    const char* seen = "seenBefore";
    for (int use = 1; use <= 2; ++use) {
        WhileModal(*Window().action(CommandId::ShowAbout), [&](QWidget& modal) {
            EXPECT_NE(qobject_cast<AboutWindow*>(&modal), nullptr);
            EXPECT_FALSE(modal.property(seen).isValid()) << "use " << use << " reuses a window";
            modal.setProperty(seen, true);
            EXPECT_EQ(Window().findChildren<AboutWindow*>().size(), 1);
            EXPECT_EQ(modal.parentWidget(), &Window());
            EXPECT_EQ(modal.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(modal.windowTitle(), QStringLiteral("关于"));
            // The position and size are fixed: 50,50 and 238 by 127, with the label at 11,9
            // measuring 213 by 79.
            EXPECT_EQ(modal.pos(), QPoint(50, 50));
            EXPECT_EQ(modal.size(), QSize(238, 127));
            auto* label = modal.findChild<QLabel*>(QStringLiteral("标签1"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->geometry(), QRect(11, 9, 213, 79));
            EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_EQ(label->text(), AboutText());
            EXPECT_TRUE(label->text().contains(QStringLiteral(QUORVEL_EXPECTED_VERSION)));
        });
        // After each close no AboutWindow is left among the main window's children, so every use
        // builds a fresh one.
        EXPECT_TRUE(Window().findChildren<AboutWindow*>().isEmpty()) << "use " << use;
    }
    EXPECT_TRUE(opened_.empty());
}

// The homepage opens on the left press itself, so the count is 1 right after mousePress. The
// release and the right click add nothing, and a second left click, on the icon area, opens it
// again: 1, 1, 1, 2. The window stays visible throughout.
TEST_F(HelpAndToolsTest, EachLeftPressOnTheLabelOpensTheHomepageOnce) {
    Start();
    std::vector<std::size_t> openedAfter;
    bool stillOpen = false;
    WhileModal(*Window().action(CommandId::ShowAbout), [&](QWidget& modal) {
        auto* label = modal.findChild<QLabel*>(QStringLiteral("标签1"));
        ASSERT_NE(label, nullptr);
        const QPoint icon(20, 40);
        const QPoint words(150, 40);
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, words);
        openedAfter.push_back(opened_.size());
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, words);
        openedAfter.push_back(opened_.size());
        QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, words);
        openedAfter.push_back(opened_.size());
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, icon);
        openedAfter.push_back(opened_.size());
        stillOpen = modal.isVisible();
    });
    EXPECT_EQ(openedAfter, (std::vector<std::size_t>{1, 1, 1, 2}));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(opened_.size(), 2U);
    EXPECT_EQ(opened_.front(), Homepage());
    EXPECT_EQ(opened_.back(), Homepage());
    // The homepage address is a local file URL.
    EXPECT_TRUE(opened_.front().isLocalFile());
}

// The scripted dialogs stay in use here, and the About window is still found as the active modal
// widget. The pane must read 2021年6月7日8时9分10秒 before the window closes.
TEST_F(HelpAndToolsTest, TheClockTicksWhileTheAboutWindowIsOpen) {
    Start();
    now_ = {2021, 6, 7, 8, 9, 10};
    ASSERT_EQ(Window().statusBar().ReadPane(2), "");
    Text paneWhileOpen;
    WhileModal(
        *Window().action(CommandId::ShowAbout), [](QWidget&) {},
        [&] {
            paneWhileOpen = Window().statusBar().ReadPane(2);
            return !paneWhileOpen.empty();
        });
    EXPECT_EQ(paneWhileOpen, "2021年6月7日8时9分10秒");
}

} // namespace
} // namespace quorvel::app::testing
