// The find and replace window on the real main window: its three routes open it, and what it
// replaces is an edit of the label on screen, saved when the user moves to another label although
// the edit box never had the focus.
#include "MainWindowFixture.h"
#include "editor/FindReplaceWindow.h"
#include "store/Document.h"
#include "support/CaseName.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <functional>

namespace quorvel::app::testing {
namespace {

using quorvel::testing::CaseName;

constexpr std::string_view kDocument = "[#x]\r\none two one\r\n[#y]\r\nother";
constexpr std::string_view kSettings = "[配置]\r\n当前文件={dir}/a.txt\r\n当前标签=x\r\n自动保存=真"
                                       "\r\n[文件]\r\n1={dir}/a.txt\r\n";
constexpr int kLabelY = 2; // node 0 is the document, 1 and 2 its labels

class FindReplaceWindowTest : public MainWindowTest {
protected:
    void StartOnLabelX() {
        document_ = WriteFile("a.txt", kDocument);
        WriteSettings(kSettings);
        Start();
        ShowActive();
        ASSERT_EQ(Window().workspace().CurrentLabel(), "x");
        ASSERT_EQ(Window().editBox().ReadText(), "one two one");
    }

    editor::FindReplaceWindow* FindWindow() { return Window().findReplace().Window(); }

    // Ctrl+H from the edit box, then the focus goes to the find window, as the user's click does.
    void OpenAndFocusTheFindWindow() {
        QTest::keyClick(Window().editBox().widget(), Qt::Key_H, Qt::ControlModifier);
        ASSERT_NE(FindWindow(), nullptr);
        FindWindow()->activateWindow();
        ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == FindWindow(); }));
        ASSERT_FALSE(Window().editBox().HasInputFocus());
    }

    template <typename Control> Control* FindControl(const char* name) {
        auto* control = FindWindow()->findChild<Control*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    std::string document_;
};

struct SaveCase {
    const char* name;
    std::vector<const char*> clicks;
    int notFoundMessages; // shown by the last find
    Text sectionX;
};

class ReplacementSaveTest : public FindReplaceWindowTest,
                            public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ReplacementSaveTest, MovingToAnotherLabelSavesWhatTheWindowReplaced) {
    const SaveCase& c = GetParam();
    StartOnLabelX();
    OpenAndFocusTheFindWindow();
    FindControl<QLineEdit>("查找框")->setText(QStringLiteral("one"));
    FindControl<QLineEdit>("替换框")->setText(QStringLiteral("1"));
    for (int i = 0; i < c.notFoundMessages; ++i) {
        dialogs_.ExpectMessage(ui::MessageAnswer::Ok);
    }
    for (const char* button : c.clicks) {
        QTest::mouseClick(FindControl<QPushButton>(button), Qt::LeftButton);
    }
    ASSERT_FALSE(Window().editBox().HasInputFocus());

    Window().tree().Select(kLabelY);
    EXPECT_EQ(Window().workspace().CurrentLabel(), "y");
    EXPECT_EQ(store::ReadSection(document_, "x").text, c.sectionX);
    EXPECT_EQ(store::ReadSection(document_, "y").text, "other");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementSaveTest,
    ::testing::Values(SaveCase{"ReplaceAll", {"按钮_全换"}, 0, "1 two 1"},
                      // The caret stands at 0: 查找 skips the "one" there and selects the second;
                      // after the replacement there is none left to find.
                      SaveCase{"FindThenReplace", {"按钮_查找", "按钮_替换"}, 1, "one two 1"}),
    CaseName());

// Finding alone changes nothing: the label is left as it is on disk.
TEST_F(FindReplaceWindowTest, FindingAloneSavesNothing) {
    StartOnLabelX();
    OpenAndFocusTheFindWindow();
    FindControl<QLineEdit>("查找框")->setText(QStringLiteral("two"));
    QTest::mouseClick(FindControl<QPushButton>("按钮_查找"), Qt::LeftButton);
    ASSERT_EQ(Window().editBox().SelectedText(), "two");
    EXPECT_FALSE(Window().workspace().Current().edited);
}

TEST_F(FindReplaceWindowTest, MenuItemShortcutAndToolbarButtonOpenTheWindow) {
    StartOnLabelX();
    const std::vector<std::pair<const char*, std::function<void()>>> routes = {
        {"menu item", [this] { Window().action(CommandId::OpenFindReplace)->trigger(); }},
        {"Ctrl+H",
         [this] { QTest::keyClick(Window().tree().widget(), Qt::Key_H, Qt::ControlModifier); }},
        {"toolbar button 12", [this] { Window().toolBar()->actions().at(12)->trigger(); }},
    };
    for (const auto& [route, open] : routes) {
        SCOPED_TRACE(route);
        ASSERT_EQ(FindWindow(), nullptr);
        open();
        ASSERT_NE(FindWindow(), nullptr);
        EXPECT_TRUE(FindWindow()->isVisible());
        EXPECT_EQ(FindWindow()->parentWidget(), &Window());
        FindWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace quorvel::app::testing
