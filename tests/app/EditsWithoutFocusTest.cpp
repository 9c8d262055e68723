// Commands that write into the edit box change the label on screen wherever the focus is: run by
// their key or toolbar button right after a click on the tree, their change is saved when the
// user moves to another label, as typing is.
#include "MainWindowFixture.h"
#include "store/Document.h"
#include "support/CaseName.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <functional>

namespace quorvel::app::testing {
namespace {

using quorvel::testing::CaseName;

constexpr std::string_view kDocument = "[#x]\r\none two\r\n[#y]\r\nother";
constexpr std::string_view kSettings = "[配置]\r\n当前文件={dir}/a.txt\r\n当前标签=x\r\n自动保存=真"
                                       "\r\n[文件]\r\n1={dir}/a.txt\r\n";
constexpr int kLabelY = 2; // node 0 is the document, 1 and 2 its labels

enum class Route { Key, ToolbarButton, MenuItem };

struct EditCase {
    const char* name;
    CommandId command;
    Route route;
    Qt::Key key;      // with Ctrl, for Route::Key
    int button;       // for Route::ToolbarButton
    bool selectFirst; // "two" selected before the command
    Text sectionX;    // on disk after moving to label y
};

class EditsWithoutFocusTest : public MainWindowTest,
                              public ::testing::WithParamInterface<EditCase> {
protected:
    void Run(const EditCase& c) {
        switch (c.route) {
        case Route::Key:
            QTest::keyClick(Window().tree().widget(), c.key, Qt::ControlModifier);
            break;
        case Route::ToolbarButton:
            Window().toolBar()->actions().at(c.button)->trigger();
            break;
        case Route::MenuItem:
            Window().action(c.command)->trigger();
            break;
        }
    }
};

TEST_P(EditsWithoutFocusTest, MovingOnSavesWhatTheCommandChanged) {
    const EditCase& c = GetParam();
    const std::string document = WriteFile("a.txt", kDocument);
    WriteSettings(kSettings);
    Start();
    ShowActive();
    ASSERT_EQ(Window().editBox().ReadText(), "one two");
    if (c.selectFirst) {
        Window().editBox().SelectRange(4, 7);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    if (c.command == CommandId::EncryptText) {
        dialogs_.ExpectText(""); // the password; the other commands ask nothing
    }
    Window().tree().widget()->setFocus();
    ASSERT_TRUE(WaitUntil([this] { return Window().tree().widget()->hasFocus(); }));

    Run(c);
    ASSERT_FALSE(Window().editBox().HasInputFocus());

    Window().tree().Select(kLabelY);
    ASSERT_EQ(Window().workspace().CurrentLabel(), "y");
    EXPECT_EQ(store::ReadSection(document, "x").text, c.sectionX);
    EXPECT_EQ(store::ReadSection(document, "y").text, "other");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EditsWithoutFocusTest,
    ::testing::Values(EditCase{"PasteByKey", CommandId::PasteClipboard, Route::Key, Qt::Key_V, -1,
                               true, "one P"},
                      EditCase{"PasteByButton", CommandId::PasteClipboard, Route::ToolbarButton,
                               Qt::Key_unknown, 9, false, "Pone two"},
                      EditCase{"DeleteByButton", CommandId::DeleteSelection, Route::ToolbarButton,
                               Qt::Key_unknown, 10, true, "one "},
                      EditCase{"UpperCaseByKey", CommandId::ToUpperCase, Route::Key, Qt::Key_U, -1,
                               false, "ONE TWO"},
                      EditCase{"EncryptByMenu", CommandId::EncryptText, Route::MenuItem,
                               Qt::Key_unknown, -1, false, "6F6E652074776F"},
                      // Selecting and copying change nothing: the label stays as it was on disk.
                      EditCase{"SelectAllAndCopyChangesNothing", CommandId::SelectAllAndCopy,
                               Route::ToolbarButton, Qt::Key_unknown, 13, false, "one two"}),
    CaseName());

} // namespace
} // namespace quorvel::app::testing
