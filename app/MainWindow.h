#pragma once

#include "app/Bars.h"
#include "app/Clock.h"
#include "app/CommandRegistry.h"
#include "app/HelpAndAbout.h"
#include "app/KeyRepeat.h"
#include "app/Layout.h"
#include "app/SystemTools.h"
#include "app/WarmUp.h"
#include "editor/EditCommands.h"
#include "editor/EditRecorder.h"
#include "editor/FindReplaceWindow.h"
#include "store/FileIo.h"
#include "ui/EditBox.h"
#include "ui/StatusBar.h"
#include "ui/TreeView.h"

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QTimer;
class QToolBar;

namespace quorvel::store {
class Settings;
}
namespace quorvel::editor {
class TextCipher;
}
namespace quorvel::ui {
class Dialogs;
}
namespace quorvel::workspace {
class DocumentCommands;
class DocumentListing;
class LabelCommands;
class Workspace;
} // namespace quorvel::workspace

namespace quorvel::app {

class AppearanceCommands;
class SearchAll;
class SplitterBar;
struct ProgramState;

// What a run starts from, a plain value the main window keeps a copy of. The program passes its own
// command line and working directory; tests pass a settings file in a temporary directory, a fixed
// clock and scripted dialogs.
struct StartupOptions {
    std::vector<std::string> arguments; // after the program's name, as the shell split them
    store::Path settingsPath;           // "": where the settings-location rule puts it
    store::Path labelIndexFile;         // "": every registered document is read at start-up
    store::Path workingDirectory;       // relative document arguments are taken against it
    ClockSource clock = ReadSystemClock;
    ui::Dialogs* dialogs = nullptr; // nullptr: Qt's own dialogs over this window
    // How the desktop is reached: the system tools and the browser. Tests pass fakes.
    ProgramStarter startProgram = StartDetached;
    QStringList programSearchPath; // empty: the environment's PATH
    UrlOpener openUrl = OpenInBrowser;
};

// The main window. It only assembles its parts, runs the start-up steps in their order and
// connects each command id to the part that carries the command out.
//
// Owns: the controls (toolbar, edit box, splitter bar, tree, status bar, clock timer) with their
// adapters, the menu bar, the command registry, the settings file (its path decided once, at
// set-up), the workspace (DocumentList, CurrentState, WindowTitle), the document commands of
// 文件(&F) with the backups, the label commands of 标签(&B) (both over the workspace and the
// window's dialogs, and gone before them), the edit recorder with the merger of its held keys'
// repeats, the text cipher's commands, the edit commands, the find and replace window while it is
// open, the search over every document with its window and the toolbar's search field, the system
// tools' starter, the font and colour commands, start-up's reading of the documents until the
// workspace takes it over, its reading of the font configuration and its loading of Qt's image
// plug-ins, and Qt's dialogs over this window when the options give none. Borrows for its whole
// life: the program-wide state (edit history, cipher password, ...), which outlives it, and the
// dialogs when the options give them.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(ProgramState& state, StartupOptions options);
    ~MainWindow() override;

    ui::EditBox& editBox() { return editBox_; }
    ui::TreeView& tree() { return tree_; }
    ui::StatusBar& statusBar() { return statusBar_; }
    SplitterBar& splitterBar() { return *splitter_; }
    store::Settings& settings() { return *settings_; }
    workspace::Workspace& workspace() { return *workspace_; }
    editor::EditRecorder& recorder() { return recorder_; }
    editor::FindReplace& findReplace() { return *findReplace_; }
    SearchAll& searchAll() { return *searchAll_; }
    QLineEdit* toolbarSearch() const { return toolbarSearch_; }
    ui::Dialogs& dialogs() { return *dialogs_; }
    CommandRegistry& commands() { return commands_; }
    QAction* action(CommandId id) const;
    QToolBar* toolBar() const { return toolBar_; }
    QMenu* treePopup() const { return menus_.treePopup; }
    QTimer* clockTimer() const { return clock_; }

    // The geometry of the three side-by-side controls, in client pixels.
    const MainLayout& controlLayout() const { return layout_; }
    // The client area: below the menu bar, the toolbar's and the status bar's areas included.
    int ClientWidth() const;
    int ClientHeight() const;

    void LayoutMainWindow();
    void FollowSplitter(int splitterLeft);
    void UpdateClock();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpMainWindow();
    void ConnectCommands();
    void ConnectDocumentCommands();
    void ConnectLabelCommands();
    void ConnectCipherCommands();
    CommandRegistry::Handler CountedAsEdit(CommandRegistry::Handler handler);
    void ConnectEditCommands();
    void ConnectFindReplace();
    void ConnectSearchAll();
    void ConnectHelpAndTools();
    void ConnectAppearanceCommands();
    void ConnectWorkspace();
    void EnableConnectedItems();
    void FirstActivation();
    void AfterFirstPaint();
    int MenuBarBottom() const;
    QPoint CentralOffset() const;
    void ApplyLayout();
    bool IsWindowShortcut(const QKeyEvent& key) const;

    // First of all: fontconfig's configuration is read while the members below up to the
    // controls are made.
    WarmUp fontConfiguration_{ReadFontConfiguration};
    ProgramState& state_;
    StartupOptions options_;
    std::unique_ptr<ui::Dialogs> ownDialogs_;
    ui::Dialogs* dialogs_ = nullptr;
    CommandRegistry commands_;
    // Made before the controls: the registered documents are read while the controls are made.
    std::unique_ptr<store::Settings> settings_;
    // The command line's document, if any (DocumentArgument).
    std::optional<Text> documentArgument_;
    // Start-up's reading of the registered documents, begun before the controls are made and
    // handed to the workspace when it builds the tree.
    std::unique_ptr<workspace::DocumentListing> startupListing_;
    WarmUp imagePlugins_{LoadImagePlugins};
    // The controls below use fonts.
    WarmUpDone fontConfigurationRead_{fontConfiguration_};

    QWidget* client_ = nullptr;
    ui::EditBox editBox_;
    SplitterBar* splitter_ = nullptr;
    ui::TreeView tree_;
    ui::StatusBar statusBar_;
    QToolBar* toolBar_ = nullptr;
    QLineEdit* toolbarSearch_ = nullptr; // the toolbar's, after its last entry
    MenuBarParts menus_;
    QTimer* clock_ = nullptr;

    std::unique_ptr<workspace::Workspace> workspace_;
    // Made with the workspace; declared after it so that they go first.
    std::unique_ptr<workspace::DocumentCommands> documentCommands_;
    std::unique_ptr<workspace::LabelCommands> labelCommands_;
    editor::EditRecorder recorder_;
    // 加密文本 and 解密文本, over the edit box, the dialogs and the program's cipher password.
    std::unique_ptr<editor::TextCipher> textCipher_;
    editor::EditCommands editCommands_{editBox_, statusBar_};
    // Installed on the application once the menus give it the undo and redo keys.
    std::unique_ptr<KeyRepeatMerger> keyRepeat_;
    // The find and replace window's opener, with the window while it is open; gone before the
    // edit box it works on.
    std::unique_ptr<editor::FindReplace> findReplace_;
    // 全部查找: the search over every document with its window; gone before the workspace.
    std::unique_ptr<SearchAll> searchAll_;
    SystemTools systemTools_{options_.startProgram, options_.programSearchPath};
    // 格式(&G)'s commands over the settings file, the dialogs, the edit box and the tree.
    std::unique_ptr<AppearanceCommands> appearanceCommands_;

    std::array<QWidget*, 4> inputControls_{}; // edit box and tree, with their viewports
    MainLayout layout_;
    bool activatedOnce_ = false;
    bool windowActivated_ = false; // the window was activated: later activations refresh
    // What the first paint can do without waits until it has run (AfterFirstPaint).
    enum class FirstPaint { Pending, Done };
    FirstPaint firstPaint_ = FirstPaint::Pending;
};

} // namespace quorvel::app
