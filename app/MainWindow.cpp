#include "app/MainWindow.h"

#include "app/AppearanceCommands.h"
#include "app/Arguments.h"
#include "app/DesktopIdentity.h"
#include "app/Homepage.h"
#include "app/ProgramState.h"
#include "app/SearchWindow.h"
#include "app/SplitterBar.h"
#include "app/StartUp.h"
#include "editor/TextCipher.h"
#include "store/Backup.h"
#include "store/Settings.h"
#include "store/SettingsLocation.h"
#include "text/Words.h"
#include "ui/ByteCodec.h"
#include "ui/QtDialogs.h"
#include "workspace/DocumentCommands.h"
#include "workspace/DocumentListing.h"
#include "workspace/LabelCommands.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <array>
#include <utility>

namespace quorvel::app {
namespace {

constexpr int kClockInterval = 1000;

// Platforms on which a shown window is never activated, so the first show stands in for it.
bool PlatformNeverActivates() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

store::Path SettingsPathOf(const StartupOptions& options) {
    return !options.settingsPath.empty()
               ? options.settingsPath
               : store::SettingsFilePath(store::CurrentSettingsEnvironment());
}

void SetGeometry(QWidget& widget, const ControlGeometry& geometry, QPoint offset) {
    widget.setGeometry(geometry.left - offset.x(), geometry.top - offset.y(), geometry.width,
                       geometry.height);
}

} // namespace

MainWindow::MainWindow(ProgramState& state, StartupOptions options)
    : state_(state), options_(std::move(options)),
      settings_(std::make_unique<store::Settings>(SettingsPathOf(options_))),
      documentArgument_(DocumentArgument(options_.arguments, options_.workingDirectory)),
      startupListing_(StartListing(*settings_, documentArgument_, options_.labelIndexFile)),
      client_(new QWidget(this)), editBox_(client_), splitter_(new SplitterBar(client_)),
      tree_(client_), statusBar_(this), toolBar_(new QToolBar(QStringLiteral("工具条1"), this)),
      clock_(new QTimer(this)), recorder_(editBox_, state_.history) {
    if (options_.dialogs == nullptr) {
        ownDialogs_ = std::make_unique<ui::QtDialogs>(this);
    }
    dialogs_ = options_.dialogs != nullptr ? options_.dialogs : ownDialogs_.get();

    resize(680, 650);
    move(50, 50);
    setContextMenuPolicy(Qt::PreventContextMenu); // no toolbar-hiding menu of the main window

    toolBar_->setObjectName(QStringLiteral("工具条1"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    BuildToolbar(*toolBar_, commands_);
    toolbarSearch_ = AddSearchField(*toolBar_);

    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    client_->installEventFilter(this);
    inputControls_ = {editBox_.widget(), editBox_.widget()->viewport(), tree_.widget(),
                      tree_.widget()->viewport()};
    for (QWidget* control : inputControls_) {
        control->installEventFilter(this);
    }
    statusBar_.widget()->setObjectName(QStringLiteral("状态条1"));
    setStatusBar(statusBar_.widget());
    // The fixed panes (674 pixels) may run past the edge of a narrower window, as native panes
    // do, instead of holding the window wider than its designed 680 pixels.
    statusBar_.widget()->setMinimumWidth(1);
    ApplyLayout();
    connect(splitter_, &SplitterBar::Dragged, this,
            [this](int left) { FollowSplitter(left + CentralOffset().x()); });

    menus_ = BuildMenuBar(*menuBar(), *this, commands_);
    keyRepeat_ = std::make_unique<KeyRepeatMerger>(
        recorder_, std::vector<QKeySequence>{action(CommandId::UndoEdit)->shortcut(),
                                             action(CommandId::RedoEdit)->shortcut()});
    QCoreApplication::instance()->installEventFilter(keyRepeat_.get());

    clock_->setObjectName(QStringLiteral("时钟1"));
    clock_->setInterval(kClockInterval);
    connect(clock_, &QTimer::timeout, this, &MainWindow::UpdateClock);

    SetUpMainWindow();
    ConnectCommands();
    EnableConnectedItems();
    commands_.SetConnectionListener([this](CommandId) { EnableConnectedItems(); });
    clock_->start();
}

MainWindow::~MainWindow() {
    QCoreApplication::instance()->removeEventFilter(keyRepeat_.get());
    // The parts go before the window's own children; nothing may reach them half gone.
    client_->removeEventFilter(this);
    for (QWidget* control : inputControls_) {
        control->removeEventFilter(this);
    }
}

// The created event: everything runs before the window is shown.
void MainWindow::SetUpMainWindow() {

    setWindowTitle(ui::DecodeForDisplay(kWindowTitle));

    workspace_ = std::make_unique<workspace::Workspace>(
        workspace::WorkspaceParts{*settings_, tree_, editBox_, statusBar_, *dialogs_, recorder_},
        Text(kWindowTitle));
    documentCommands_ = std::make_unique<workspace::DocumentCommands>(*workspace_, *dialogs_);
    labelCommands_ = std::make_unique<workspace::LabelCommands>(*workspace_, *dialogs_);
    ConnectWorkspace();

    DecideCurrentDocument(*settings_, *workspace_, documentArgument_);
    RestoreSavedState(RestoreTargets{*settings_, *workspace_, editBox_, tree_, documentArgument_},
                      std::move(startupListing_));
    action(CommandId::ToggleAutoSave)->setChecked(workspace_->IsAutoSaveOn());
    // The platform's own Qt style draws every window: there is nothing to switch on.
    statusBar_.WritePane(1, text::InterfaceText("主页:") + HomepageAddress());
}

void MainWindow::ConnectWorkspace() {
    // The recorder only reports edits; the workspace keeps the flag for its auto-save.
    connect(&recorder_, &editor::EditRecorder::Edited, workspace_.get(),
            &workspace::Workspace::MarkEdited);
    connect(workspace_.get(), &workspace::Workspace::CaptionChanged, this,
            [this](const Text& words, const Text& path) {
                setWindowTitle(ui::DecodeForDisplay(words) + ui::DecodeFileNameForDisplay(path));
            });
    connect(workspace_.get(), &workspace::Workspace::AutoSaveSwitchChanged, this,
            [this](bool on) { action(CommandId::ToggleAutoSave)->setChecked(on); });
    connect(workspace_.get(), &workspace::Workspace::PopupRequested, this,
            [this](QPoint globalPosition) { menus_.treePopup->popup(globalPosition); });
}

void MainWindow::ConnectCommands() {
    // Another program's changes are brought in once the command has done its work, never
    // between its dialog and its change of the tree.
    commands_.SetScope([this](const CommandRegistry::Handler& handler) {
        const workspace::Workspace::BusyScope busy(*workspace_);
        handler();
    });
    commands_.Connect(CommandId::UndoEdit,
                      [this] { recorder_.UndoEdit(keyRepeat_->TakeStepWrite()); });
    commands_.Connect(CommandId::RedoEdit,
                      [this] { recorder_.RedoEdit(keyRepeat_->TakeStepWrite()); });
    commands_.Connect(CommandId::ToggleAutoSave, [this] {
        workspace_->ToggleAutoSave();
        // The item flips itself when clicked; the switch is what counts.
        action(CommandId::ToggleAutoSave)->setChecked(workspace_->IsAutoSaveOn());
    });
    ConnectDocumentCommands();
    ConnectLabelCommands();
    ConnectCipherCommands();
    ConnectEditCommands();
    ConnectFindReplace();
    ConnectSearchAll();
    ConnectHelpAndTools();
    ConnectAppearanceCommands();
}

// 文件(&F), its toolbar buttons 0 and 1 and its shortcuts.
void MainWindow::ConnectDocumentCommands() {
    workspace::DocumentCommands& documents = *documentCommands_;
    commands_.Connect(CommandId::NewDocument, [&documents] { documents.NewDocument(); });
    commands_.Connect(CommandId::OpenDocument, [&documents] { documents.OpenDocument(); });
    commands_.Connect(CommandId::SaveDocumentCopy, [&documents] { documents.SaveDocumentCopy(); });
    commands_.Connect(CommandId::DeleteDocumentFile,
                      [&documents] { documents.DeleteDocumentFile(); });
    commands_.Connect(CommandId::RestoreAutomaticBackup,
                      [&documents] { documents.RestoreBackup(store::kStartupBackupPrefix); });
    commands_.Connect(CommandId::ManualBackup, [&documents] { documents.ManualBackup(); });
    commands_.Connect(CommandId::RestoreManualBackup,
                      [&documents] { documents.RestoreBackup(store::kManualBackupPrefix); });
    commands_.Connect(CommandId::Refresh, [this] { workspace_->RequestRefresh(); });
}

// 标签(&B), which is also the tree's pop-up, its toolbar buttons 3, 4 and 5 and its shortcuts.
void MainWindow::ConnectLabelCommands() {
    workspace::LabelCommands& labels = *labelCommands_;
    commands_.Connect(CommandId::NewLabel, [&labels] { labels.NewLabel(); });
    commands_.Connect(CommandId::SaveLabel, [&labels] { labels.SaveLabel(); });
    commands_.Connect(CommandId::SaveLabelToDocument, [&labels] { labels.SaveLabelToDocument(); });
    commands_.Connect(CommandId::RenameNode, [&labels] { labels.RenameNode(); });
    commands_.Connect(CommandId::DeleteNode, [&labels] { labels.DeleteNode(); });
    commands_.Connect(CommandId::ShowWholeDocument, [&labels] { labels.ShowWholeDocument(); });
}

// 加密文本 and 解密文本 of 功能(&T).
void MainWindow::ConnectCipherCommands() {
    textCipher_ = std::make_unique<editor::TextCipher>(editBox_, *dialogs_, state_.cipherPassword);
    editor::TextCipher& cipher = *textCipher_;
    commands_.Connect(CommandId::EncryptText, CountedAsEdit([&cipher] { cipher.EncryptText(); }));
    commands_.Connect(CommandId::DecryptText, CountedAsEdit([&cipher] { cipher.DecryptText(); }));
}

// A command that writes into the edit box (paste, delete, case, the cipher) changes the label on
// screen wherever the focus is: chosen from the toolbar or by its key right after a click on the
// tree, the edit box does not have the focus, and the change would be shown but never saved.
CommandRegistry::Handler MainWindow::CountedAsEdit(CommandRegistry::Handler handler) {
    return [this, handler = std::move(handler)] {
        const QMetaObject::Connection edits =
            connect(&editBox_, &ui::EditBox::TextChanged, workspace_.get(),
                    &workspace::Workspace::MarkEdited);
        handler();
        disconnect(edits);
    };
}

// 编辑(&E)'s clipboard, delete, select-all and case items, 显示横向滚动条(&E), their toolbar
// buttons 7 to 10, 13 and 14 and their shortcuts; a left click in the edit box shows the caret's
// line and column.
void MainWindow::ConnectEditCommands() {
    using editor::EditCommands;
    static constexpr std::pair<CommandId, void (EditCommands::*)()> kEditCommands[] = {
        {CommandId::CopySelection, &EditCommands::CopySelection},
        {CommandId::CutSelection, &EditCommands::CutSelection},
        {CommandId::PasteClipboard, &EditCommands::PasteClipboard},
        {CommandId::DeleteSelection, &EditCommands::DeleteSelection},
        {CommandId::SelectAll, &EditCommands::SelectAll},
        {CommandId::SelectAllAndCopy, &EditCommands::SelectAllAndCopy},
        {CommandId::ToUpperCase, &EditCommands::ToUpperCase},
        {CommandId::ToLowerCase, &EditCommands::ToLowerCase},
        {CommandId::ShowHorizontalScrollBar, &EditCommands::ShowHorizontalScrollBar},
        {CommandId::ClearEditBox, &EditCommands::ClearEditBox},
    };
    EditCommands& edit = editCommands_;
    for (const auto& entry : kEditCommands) {
        const auto command = entry.second;
        commands_.Connect(entry.first, CountedAsEdit([&edit, command] { (edit.*command)(); }));
    }
    connect(&editBox_, &ui::EditBox::LeftButtonReleased, this,
            [&edit] { edit.ShowCaretPosition(); });
}

// 查找替换(&F) of 编辑(&E), its toolbar button 12 and Ctrl+H. A replacement made from the window
// is an edit of the text on screen, although the edit box does not have the focus then.
void MainWindow::ConnectFindReplace() {
    findReplace_ = std::make_unique<editor::FindReplace>(editBox_, *dialogs_, this);
    connect(findReplace_.get(), &editor::FindReplace::Replaced, workspace_.get(),
            &workspace::Workspace::MarkEdited);
    commands_.Connect(CommandId::OpenFindReplace, [this] { findReplace_->OpenFindReplace(); });
}

// 全部查找(&S) of 编辑(&E), Ctrl+Shift+F, and Enter in the toolbar's search field.
void MainWindow::ConnectSearchAll() {
    searchAll_ = std::make_unique<SearchAll>(*workspace_, this);
    commands_.Connect(CommandId::SearchEveryDocument, [this] { searchAll_->Open(); });
    connect(toolbarSearch_, &QLineEdit::returnPressed, this, [this] {
        if (!toolbarSearch_->text().isEmpty()) {
            searchAll_->OpenAndSearch(toolbarSearch_->text());
        }
    });
}

// The submenu 系统工具 of 功能(&T), and 帮助.
void MainWindow::ConnectHelpAndTools() {
    static constexpr std::array<std::pair<CommandId, SystemTool>, 7> kTools{{
        {CommandId::LaunchCalculator, SystemTool::Calculator},
        {CommandId::LaunchProcessManager, SystemTool::ProcessManager},
        {CommandId::LaunchControlPanel, SystemTool::ControlPanel},
        {CommandId::LaunchCommandPrompt, SystemTool::CommandPrompt},
        {CommandId::LaunchRegistryEditor, SystemTool::RegistryEditor},
        {CommandId::LaunchDiskCleanup, SystemTool::DiskCleanup},
        {CommandId::LaunchDiskCheck, SystemTool::DiskCheck},
    }};
    for (const auto& [id, tool] : kTools) {
        commands_.Connect(id, [this, tool = tool] { systemTools_.LaunchTool(tool); });
    }
    commands_.Connect(CommandId::ShowHelp, [this] { ShowHelp(*dialogs_); });
    commands_.Connect(CommandId::ShowAbout, [this] {
        ShowAbout(*this, QUrl(ui::DecodeForDisplay(HomepageAddress())), options_.openUrl);
    });
}

// 格式(&G): the fonts and background colours of the edit box and the tree.
void MainWindow::ConnectAppearanceCommands() {
    appearanceCommands_ = std::make_unique<AppearanceCommands>(*settings_, *dialogs_,
                                                               *editBox_.widget(), *tree_.widget());
    AppearanceCommands& appearance = *appearanceCommands_;
    using store::FontTarget;
    commands_.Connect(CommandId::ChooseEditBoxFont,
                      [&appearance] { appearance.ChooseFontFor(FontTarget::EditBox); });
    commands_.Connect(CommandId::ChooseTreeFont,
                      [&appearance] { appearance.ChooseFontFor(FontTarget::Tree); });
    commands_.Connect(CommandId::ChooseEditBoxBackground,
                      [&appearance] { appearance.ChooseBackgroundFor(FontTarget::EditBox); });
    commands_.Connect(CommandId::ChooseTreeBackground,
                      [&appearance] { appearance.ChooseBackgroundFor(FontTarget::Tree); });
}

// An item whose command is not built yet is shown but cannot be chosen: no item silently does
// nothing.
void MainWindow::EnableConnectedItems() {
    for (const auto& [id, item] : menus_.actions) {
        item->setEnabled(commands_.IsConnected(id));
    }
    for (QAction* button : toolBar_->actions()) {
        const QVariant command = button->data();
        if (command.isValid()) {
            button->setEnabled(commands_.IsConnected(static_cast<CommandId>(command.toInt())));
        }
    }
}

QAction* MainWindow::action(CommandId id) const {
    const auto found = menus_.actions.find(id);
    return found != menus_.actions.end() ? found->second : nullptr;
}

void MainWindow::FirstActivation() {
    if (activatedOnce_) {
        return;
    }
    activatedOnce_ = true;
    recorder_.SeedHistory();
}

// The toolbar's pictures, the program's icon and the labels of the documents start-up had not
// read yet, left out of the first paint so that the window shows sooner; every command works
// before they arrive.
void MainWindow::AfterFirstPaint() {
    ApplyToolbarIcons(*toolBar_);
    ShowProgramIcon();
    workspace_->CompleteStartupListing();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::Paint && firstPaint_ == FirstPaint::Pending) {
        firstPaint_ = FirstPaint::Done;
        QTimer::singleShot(0, this, &MainWindow::AfterFirstPaint);
    }
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        FirstActivation();
        // Coming back to the window: the files may have been changed meanwhile. The first
        // activation comes right after start-up read them.
        if (windowActivated_) {
            workspace_->RequestRefresh();
        }
        windowActivated_ = true;
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (PlatformNeverActivates()) {
        FirstActivation();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    recorder_.FlushPendingWrite(); // what is saved is what the history says is on screen
    if (workspace_->SaveOnClose() == workspace::CloseOutcome::KeepOpen) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::IsWindowShortcut(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const auto& [id, item] : menus_.actions) {
        if (!item->shortcut().isEmpty() && item->shortcut() == pressed) {
            return true;
        }
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Without a window manager an X11 window is never activated; the user's first key or click
    // in the window stands in for the activation, before it changes anything.
    if (!activatedOnce_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) &&
        isVisible()) {
        FirstActivation();
    }
    if (watched == client_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        LayoutMainWindow();
    }
    // The edit box would claim Ctrl+Z, Ctrl+C and the like for itself; the window's shortcuts
    // run first.
    if (event->type() == QEvent::ShortcutOverride && watched == editBox_.widget() &&
        IsWindowShortcut(static_cast<const QKeyEvent&>(*event))) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

int MainWindow::MenuBarBottom() const {
    const QWidget* menu = menuWidget();
    return menu != nullptr && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0;
}

QPoint MainWindow::CentralOffset() const {
    return client_->pos() - QPoint(0, MenuBarBottom());
}

int MainWindow::ClientWidth() const {
    return width();
}

int MainWindow::ClientHeight() const {
    return height() - MenuBarBottom();
}

void MainWindow::ApplyLayout() {
    const QPoint offset = CentralOffset();
    SetGeometry(*editBox_.widget(), layout_.editBox, offset);
    SetGeometry(*splitter_, layout_.splitter, offset);
    SetGeometry(*tree_.widget(), layout_.tree, offset);
}

void MainWindow::LayoutMainWindow() {
    layout_ = app::LayoutMainWindow(layout_, ClientWidth(), ClientHeight());
    ApplyLayout();
}

void MainWindow::FollowSplitter(int splitterLeft) {
    const int width = ClientWidth();
    layout_ = app::FollowSplitter(layout_, ClampSplitterLeft(layout_, splitterLeft, width), width);
    ApplyLayout();
}

void MainWindow::UpdateClock() {
    statusBar_.WritePane(2, FormatClock(options_.clock()));
}

} // namespace quorvel::app
