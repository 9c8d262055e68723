/*
 * Sets up the real main window for the tests: files are written into a temporary directory with
 * "{dir}" expanded, and the window is started with options that route the clock, dialogs, program
 * starts and address opening into fixture members. Start must run before Window, TreeTexts,
 * ShowActive or ClientRect, since they dereference window_. Setting reads the settings file from
 * disk, not the window's copy.
 */
#include "MainWindowFixture.h"

#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

namespace quorvel::app::testing {

// Searching resumes just past the inserted directory, so a directory that itself contains "{dir}"
// is not expanded again. Example: "{dir}/a.txt" with dir "/tmp/q" gives "/tmp/q/a.txt".
std::string InDir(std::string_view text, const std::string& dir) {
    static constexpr std::string_view kMark = "{dir}";
    std::string result(text);
    for (std::size_t at = result.find(kMark); at != std::string::npos;
         at = result.find(kMark, at + dir.size())) {
        result.replace(at, kMark.size(), dir);
    }
    return result;
}

MainWindowTest::~MainWindowTest() {
    window_.reset(); // before the program-wide state it borrows
}

std::string MainWindowTest::WriteFile(std::string_view name, std::string_view bytes) {
    const std::string path = dir_.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    quorvel::testing::WriteBytes(path, InDir(bytes, Dir()));
    return path;
}

// Each argument gets "{dir}" expanded. The clock lambda reads now_ on every call, so a test may
// change now_ after Start. The lambdas capture this, so the fixture must outlive the window.
void MainWindowTest::Start(const std::vector<std::string>& arguments) {
    StartupOptions options;
    for (const std::string& argument : arguments) {
        options.arguments.push_back(InDir(argument, Dir()));
    }
    options.settingsPath = SettingsPath();
    options.workingDirectory = Dir();
    options.clock = [this] { return now_; };
    options.dialogs = dialogsInUse_;
    options.startProgram = [this](const ProgramStart& start) { started_.push_back(start); };
    options.programSearchPath = {QString::fromStdString(dir_.File("bin"))};
    options.openUrl = [this](const QUrl& url) { opened_.push_back(url); };
    window_ = std::make_unique<MainWindow>(*state_, std::move(options));
}

Text MainWindowTest::Setting(store::SettingName name, const Text& defaultValue) const {
    const store::Settings fresh(SettingsPath());
    return fresh.ReadSetting(name, defaultValue);
}

std::vector<Text> MainWindowTest::TreeTexts() {
    // The labels of documents start-up had not read by the window's construction join the tree
    // after its first paint; the tree compared is the one a user then sees.
    window_->workspace().CompleteStartupListing();
    std::vector<Text> texts;
    ui::TreeView& tree = window_->tree();
    for (int i = 0; i < tree.Count(); ++i) {
        const bool label = window_->workspace().KindOf(i) == workspace::NodeKind::Label;
        texts.push_back((label ? "  " : "") + tree.NodeText(i));
    }
    return texts;
}

void MainWindowTest::ShowActive() {
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

// The condition is checked before any events are processed, so one that already holds returns at
// once. Otherwise events run in slices of at most 20 ms until 5000 ms have passed, and then the
// result is false.
bool MainWindowTest::WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Maps the control's origin into window coordinates and shifts it up by the menu bar's height (its
// bottom + 1); the size is taken unchanged.
QRect MainWindowTest::ClientRect(const QWidget& control) {
    const QMenuBar* menu = window_->menuBar();
    const QPoint inWindow = control.mapTo(window_.get(), QPoint(0, 0));
    return QRect(inWindow - QPoint(0, menu->geometry().bottom() + 1), control.size());
}

} // namespace quorvel::app::testing
