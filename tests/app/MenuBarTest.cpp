// The menu bar, the toolbar and the window's shortcuts on the real main window.
#include "MainWindowFixture.h"
#include "app/SplitterBar.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <map>

namespace quorvel::app::testing {
namespace {

// One line per menu entry: "menu", then "  caption|shown shortcut|bound key" for an item, "  -"
// for a separator, and a submenu's caption followed by ">" with its items one level deeper.
std::vector<std::string> Describe(const QMenu& menu, const std::string& indent) {
    // Recurses into submenus with two more blanks. The text after a tab is what the menu shows,
    // and shortcut() is the key that is really bound. Example: "背景色(&Y)\tCtrl+Y" with no shortcut
    // gives "背景色(&Y)|Ctrl+Y|". Text with no tab shows the bound key.
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back(indent + "-");
            continue;
        }
        if (action->menu() != nullptr) {
            lines.push_back(indent + action->text().toStdString() + ">");
            for (std::string& line : Describe(*action->menu(), indent + "  ")) {
                lines.push_back(std::move(line));
            }
            continue;
        }
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        const QString caption = tab < 0 ? text : text.left(tab);
        const QString bound = action->shortcut().toString(QKeySequence::PortableText);
        const QString shown = tab < 0 ? bound : text.mid(tab + 1);
        lines.push_back(indent + caption.toStdString() + "|" + shown.toStdString() + "|" +
                        bound.toStdString());
    }
    return lines;
}

// Top-level menu titles stand unindented, because the test pushes them itself; their items come
// from Describe at two blanks.
const std::vector<std::string> kExpectedMenuBar{
    "文件(&F)",
    "  新建文档(&N)|Ctrl+N|Ctrl+N",
    "  打开(&O)|Ctrl+O|Ctrl+O",
    "  另存为...(&L)||",
    "  删除文件(&D)||",
    "  -",
    "  还原备份||",
    "  手动备份||",
    "  还原手动备份||",
    "  -",
    "  刷新(&R)|F5|F5",
    "编辑(&E)",
    "  撤消|Ctrl+Z|Ctrl+Z",
    "  重复|Ctrl+Y|Ctrl+Y",
    "  -",
    "  复制(&C)|Ctrl+C|Ctrl+C",
    "  剪切(&X)|Ctrl+X|Ctrl+X",
    "  粘贴(&V)|Ctrl+V|Ctrl+V",
    "  删除(&L)||",
    "  -",
    "  转为小写|Ctrl+I|Ctrl+I",
    "  转为大写|Ctrl+U|Ctrl+U",
    "  -",
    "  全选(&A)|Ctrl+A|Ctrl+A",
    "  查找替换(&F)|Ctrl+H|Ctrl+H",
    "  全部查找(&S)|Ctrl+Shift+F|Ctrl+Shift+F",
    "标签(&B)",
    "  新建(&J)|Ctrl+J|Ctrl+J",
    "  保存(&S)|Ctrl+S|Ctrl+S",
    "  另存(&L)|Ctrl+L|Ctrl+L",
    "  -",
    "  重命名(&M)|Ctrl+M|Ctrl+M",
    "  删除(&D)|Ctrl+D|Ctrl+D",
    "  -",
    "  显示整个文件(&Q)|Ctrl+Q|Ctrl+Q",
    "格式(&G)",
    "  字体(&T)|Ctrl+T|Ctrl+T",
    "  背景色(&Y)|Ctrl+Y|", // shown beside the caption, the key stays 重复's
    "  -",
    "  标签字体(&U)||",
    "  标签背景色(&I)||",
    "功能(&T)",
    "  加密文本||",
    "  解密文本||",
    "  -",
    "  自动保存(&K)|Ctrl+K|Ctrl+K",
    "  显示横向滚动条(&E)|Ctrl+E|Ctrl+E",
    "  系统工具>",
    "    计算器||",
    "    进程管理器||",
    "    控制面板||",
    "    命令行提示符||",
    "    注册表编辑器||",
    "    磁盘清理程序||",
    "    磁盘检查程序||",
    "帮助(&H)",
    "  使用帮助(&H)||",
    "  关于(&A)||",
};

// The loops over commands take ids from 0 through this one's value, so a command whose id lies
// beyond it is neither spied on nor checked.
constexpr CommandId kLastCommand = CommandId::ClearEditBox;

// Replaces every command's handler with one that records which command ran.
class CommandSpyTest : public MainWindowTest {
protected:
    // Needs Start first. Each id from 0 to kLastCommand gets a handler that appends the id to
    // ran_, so a test can compare ran_ with the single command it expects.
    void SpyOnCommands() {
        for (int id = 0; id <= static_cast<int>(kLastCommand); ++id) {
            const auto command = static_cast<CommandId>(id);
            Window().commands().Connect(command, [this, command] { ran_.push_back(command); });
        }
    }
    std::vector<CommandId> ran_;
};

using MenuBarTest = CommandSpyTest;

// Each top-level entry must carry a menu, since its items are read from that menu.
TEST_F(MenuBarTest, HoldsEveryMenuAndItemInOrder) {
    Start();
    std::vector<std::string> lines;
    for (const QAction* top : Window().menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        lines.push_back(top->text().toStdString());
        for (std::string& line : Describe(*top->menu(), "  ")) {
            lines.push_back(std::move(line));
        }
    }
    EXPECT_EQ(lines, kExpectedMenuBar);
}

// The list grows while it is walked, so it is indexed rather than iterated (push_back would
// invalidate iterators). Submenus are appended and visited after the top menus. Any item with a
// key must use Qt::WindowShortcut.
TEST_F(MenuBarTest, EveryItemIsVisibleAndOnlyAutoSaveCheckableAndChecked) {
    Start(); // no settings file: the window as created
    std::vector<QMenu*> menus;
    for (QAction* top : Window().menuBar()->actions()) {
        menus.push_back(top->menu());
    }
    int checkable = 0;
    for (std::size_t i = 0; i < menus.size(); ++i) {
        for (QAction* item : menus[i]->actions()) {
            if (item->menu() != nullptr) {
                menus.push_back(item->menu());
            }
            EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
            // A first run saves what is typed: only the auto-save item starts checked.
            EXPECT_EQ(item->isChecked(), item == Window().action(CommandId::ToggleAutoSave))
                << item->text().toStdString();
            if (!item->shortcut().isEmpty()) {
                EXPECT_EQ(item->shortcutContext(), Qt::WindowShortcut);
            }
            checkable += item->isCheckable() ? 1 : 0;
        }
    }
    EXPECT_EQ(checkable, 1);
    EXPECT_TRUE(Window().action(CommandId::ToggleAutoSave)->isCheckable());
}

// No item silently does nothing: an item can be chosen exactly when its command is connected.
TEST_F(MenuBarTest, AnItemIsEnabledExactlyWhenItsCommandIsConnected) {
    // The first loops compare enabled with connected for menu items and for toolbar buttons, which
    // carry their command id in data(). The later loops then require everything enabled, so
    // together every command with an item is connected.
    Start();
    CommandRegistry& commands = Window().commands();
    for (int id = 0; id <= static_cast<int>(kLastCommand); ++id) {
        const auto command = static_cast<CommandId>(id);
        if (QAction* item = Window().action(command)) {
            EXPECT_EQ(item->isEnabled(), commands.IsConnected(command)) << id;
        }
    }
    for (QAction* button : Window().toolBar()->actions()) {
        if (!button->isSeparator()) {
            EXPECT_EQ(button->isEnabled(),
                      commands.IsConnected(static_cast<CommandId>(button->data().toInt())))
                << button->toolTip().toStdString();
        }
    }
    // Every item and every toolbar button works.
    std::vector<std::string> greyed;
    for (int id = 0; id <= static_cast<int>(kLastCommand); ++id) {
        const QAction* item = Window().action(static_cast<CommandId>(id));
        if (item != nullptr && !item->isEnabled()) {
            // The part before the tab is the caption alone, without the shown key.
            greyed.push_back(item->text().section(QLatin1Char('\t'), 0, 0).toStdString());
        }
    }
    EXPECT_EQ(greyed, std::vector<std::string>{});
    for (QAction* button : Window().toolBar()->actions()) {
        EXPECT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    }
}

TEST_F(MenuBarTest, EachItemRunsItsCommand) {
    Start();
    SpyOnCommands();
    // Keys are raw action texts, so the background item includes its tab and key. Actions holding
    // a submenu are skipped, and if several actions match, the last one found wins.
    const std::map<std::string, CommandId> expected{
        {"还原备份", CommandId::RestoreAutomaticBackup},
        {"还原手动备份", CommandId::RestoreManualBackup},
        {"背景色(&Y)\tCtrl+Y", CommandId::ChooseEditBoxBackground},
        {"删除(&L)", CommandId::DeleteSelection},
        {"删除(&D)", CommandId::DeleteNode},
        {"磁盘检查程序", CommandId::LaunchDiskCheck},
        {"关于(&A)", CommandId::ShowAbout},
    };
    for (const auto& [caption, command] : expected) {
        ran_.clear();
        const QAction* found = nullptr;
        for (QAction* action : Window().findChildren<QAction*>()) {
            if (action->text().toStdString() == caption && action->menu() == nullptr) {
                found = action;
            }
        }
        ASSERT_NE(found, nullptr) << caption;
        // trigger() is not const, so the const pointer kept by the search is cast back.
        const_cast<QAction*>(found)->trigger();
        EXPECT_EQ(ran_, std::vector<CommandId>{command}) << caption;
    }
}

// Every bound key runs exactly its item's command, with the focus in the edit box (which must
// not keep Ctrl+Z, Ctrl+C and the like for itself) and in the tree.
struct ShortcutCase {
    Qt::Key key;
    CommandId command;
    // Ctrl alone unless a case names more modifiers, as Ctrl+Shift+F does.
    Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
};

// Ctrl+Y maps to RedoEdit here, not to the background item that only shows Ctrl+Y.
const ShortcutCase kShortcuts[] = {
    {Qt::Key_N, CommandId::NewDocument},
    {Qt::Key_O, CommandId::OpenDocument},
    {Qt::Key_Z, CommandId::UndoEdit},
    {Qt::Key_Y, CommandId::RedoEdit},
    {Qt::Key_C, CommandId::CopySelection},
    {Qt::Key_X, CommandId::CutSelection},
    {Qt::Key_V, CommandId::PasteClipboard},
    {Qt::Key_I, CommandId::ToLowerCase},
    {Qt::Key_U, CommandId::ToUpperCase},
    {Qt::Key_A, CommandId::SelectAll},
    {Qt::Key_H, CommandId::OpenFindReplace},
    {Qt::Key_J, CommandId::NewLabel},
    {Qt::Key_S, CommandId::SaveLabel},
    {Qt::Key_L, CommandId::SaveLabelToDocument},
    {Qt::Key_M, CommandId::RenameNode},
    {Qt::Key_D, CommandId::DeleteNode},
    {Qt::Key_Q, CommandId::ShowWholeDocument},
    {Qt::Key_T, CommandId::ChooseEditBoxFont},
    {Qt::Key_K, CommandId::ToggleAutoSave},
    {Qt::Key_E, CommandId::ShowHorizontalScrollBar},
    {Qt::Key_F, CommandId::SearchEveryDocument, Qt::ControlModifier | Qt::ShiftModifier},
};

// The same table runs twice, first with the focus in the edit box and then in the tree; waiting
// for focus keeps a key from landing before focus has moved.
TEST_F(MenuBarTest, EachShortcutRunsOnlyItsCommand) {
    Start();
    ShowActive();
    SpyOnCommands();
    for (QWidget* focus : {static_cast<QWidget*>(Window().editBox().widget()),
                           static_cast<QWidget*>(Window().tree().widget())}) {
        focus->setFocus();
        ASSERT_TRUE(WaitUntil([focus] { return focus->hasFocus(); }));
        for (const ShortcutCase& shortcut : kShortcuts) {
            ran_.clear();
            QTest::keyClick(focus, shortcut.key, shortcut.modifiers);
            EXPECT_EQ(ran_, std::vector<CommandId>{shortcut.command})
                << QKeySequence(shortcut.key | shortcut.modifiers).toString().toStdString()
                << " in " << focus->metaObject()->className();
        }
    }
}

// The clipboard keys pressed in the edit box do their real work one after another, and the
// history takes each change back.
TEST_F(MainWindowTest, ClipboardKeysInTheEditBoxWorkTogether) {
    Start();
    ShowActive();
    ui::EditBox& box = Window().editBox();
    box.WriteText("one");
    QPlainTextEdit* edit = box.widget();
    edit->setFocus();
    ASSERT_TRUE(WaitUntil([&box] { return box.HasInputFocus(); }));
    const auto press = [edit](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(edit, key, modifiers);
        QApplication::processEvents(); // the cut's Delete key
    };
    const auto clipboard = [] { return QApplication::clipboard()->text().toStdString(); };

    press(Qt::Key_A);
    press(Qt::Key_C);
    EXPECT_EQ(clipboard(), "one");
    EXPECT_EQ(box.SelectedText(), "one");
    press(Qt::Key_End, Qt::NoModifier);
    press(Qt::Key_V);
    EXPECT_EQ(box.ReadText(), "oneone");
    press(Qt::Key_U);
    EXPECT_EQ(box.ReadText(), "ONEONE");
    EXPECT_EQ(box.SelectionStart(), 0);
    box.SelectRange(0, 3);
    press(Qt::Key_I);
    EXPECT_EQ(box.ReadText(), "oneONE");
    press(Qt::Key_A);
    press(Qt::Key_X);
    EXPECT_EQ(box.ReadText(), "");
    EXPECT_EQ(clipboard(), "oneONE");

    // Four undos walk back the cut, the lowering, the raising and the paste, in that order.
    for (const char* before : {"oneONE", "ONEONE", "oneone", "one"}) {
        press(Qt::Key_Z);
        EXPECT_EQ(box.ReadText(), before);
    }
}

// A window of its own beside the main window, such as a modeless dialog it owns, keeps the
// clipboard keys for its own controls: the main window's shortcuts never reach into it.
TEST_F(CommandSpyTest, AnotherWindowKeepsItsKeysToItself) {
    // The dialog is parented to the main window but is a window of its own; the window-wide
    // shortcut context is why the main window's keys do not fire in it. Traced: a cut empties the
    // line, and two pastes give "lineline".
    Start();
    ShowActive();
    Window().editBox().WriteText("box text");
    Window().editBox().SelectRange(0, 3);
    SpyOnCommands();
    QDialog dialog(&Window());
    auto* line = new QLineEdit(QStringLiteral("line"), &dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    line->setFocus();
    ASSERT_TRUE(WaitUntil([line] { return line->hasFocus(); }));

    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line"));
    QTest::keyClick(line, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(line->text(), QString());
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();

    EXPECT_EQ(line->text(), QStringLiteral("lineline"));
    EXPECT_TRUE(ran_.empty());
    // Nor does any other key of the main window's items run there.
    for (const ShortcutCase& shortcut : kShortcuts) {
        // Only Ctrl is sent, even for the Ctrl+Shift+F row, so this sends Ctrl+F.
        QTest::keyClick(line, shortcut.key, Qt::ControlModifier);
        EXPECT_TRUE(ran_.empty())
            << QKeySequence(shortcut.key | Qt::ControlModifier).toString().toStdString();
        ran_.clear();
    }
    QApplication::processEvents();
    // The main edit box keeps its text and its "box" selection, so none of those keys reached it.
    EXPECT_EQ(Window().editBox().ReadText(), "box text");
    EXPECT_EQ(Window().editBox().SelectedText(), "box");
}

TEST_F(MenuBarTest, LabelMenuOpensAsTheTreePopupWherePointed) {
    Start();
    ShowActive();
    QMenu* popup = Window().treePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("标签(&B)"));

    // The signal is emitted directly with a global point, standing for a request from the tree;
    // the popup must open exactly there.
    emit Window().workspace().PopupRequested(Window().mapToGlobal(QPoint(300, 200)));
    ASSERT_TRUE(WaitUntil([popup] { return popup->isVisible(); }));
    EXPECT_EQ(popup->pos(), Window().mapToGlobal(QPoint(300, 200)));
    popup->close();
}

struct ToolbarRow {
    // A separator row's command is a placeholder that the test never compares.
    const char* tooltip; // "" for a separator
    CommandId command;
};

const ToolbarRow kExpectedToolbar[] = {
    {"新建文档", CommandId::NewDocument},
    {"打开文档", CommandId::OpenDocument},
    {"", CommandId::NewDocument},
    {"新建标签", CommandId::NewLabel},
    {"保存标签内容", CommandId::SaveLabel},
    {"删除标签", CommandId::DeleteNode},
    {"", CommandId::NewDocument},
    {"复制", CommandId::CopySelection},
    {"剪切", CommandId::CutSelection},
    {"粘贴", CommandId::PasteClipboard},
    {"删除", CommandId::DeleteSelection},
    {"", CommandId::NewDocument},
    {"查找替换", CommandId::OpenFindReplace},
    {"全选复制", CommandId::SelectAllAndCopy},
    {"清空", CommandId::ClearEditBox},
};

using ToolbarTest = CommandSpyTest;

// Triggering a separator must run nothing. Every other entry must be enabled, carry its tooltip
// and an icon, and run its row's command exactly once.
TEST_F(ToolbarTest, HoldsFifteenEntriesWithTooltipsImagesAndCommands) {
    Start();
    SpyOnCommands();
    // The pictures come once the window has been painted.
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    QCoreApplication::processEvents();
    const QList<QAction*> entries = Window().toolBar()->actions();
    // The table's entries, then the search field.
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(std::size(kExpectedToolbar)) + 1);
    EXPECT_EQ(Window().toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (qsizetype i = 0; i < static_cast<qsizetype>(std::size(kExpectedToolbar)); ++i) {
        const ToolbarRow& row = kExpectedToolbar[i];
        QAction* entry = entries[i];
        ran_.clear();
        entry->trigger();
        if (std::string_view(row.tooltip).empty()) {
            EXPECT_TRUE(entry->isSeparator()) << i;
            EXPECT_TRUE(ran_.empty()) << i;
            continue;
        }
        EXPECT_FALSE(entry->isSeparator()) << i;
        EXPECT_TRUE(entry->isEnabled()) << i;
        EXPECT_EQ(entry->toolTip().toStdString(), row.tooltip) << i;
        EXPECT_FALSE(entry->icon().isNull()) << i;
        EXPECT_EQ(ran_, std::vector<CommandId>{row.command}) << i;
    }
}

} // namespace
} // namespace quorvel::app::testing
