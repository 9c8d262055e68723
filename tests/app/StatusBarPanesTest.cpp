// The status bar's panes on the real window: their fixed widths, side by side, at the default
// size and in windows narrower than the panes; pane 1 showing the caret's line and column after a
// click in the edit box.
#include "MainWindowFixture.h"
#include "support/CaseName.h"
#include "text/Words.h"
#include "ui/EditBox.h"
#include "ui/StatusBar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <ostream>

namespace quorvel::app::testing {
namespace {

using quorvel::testing::CaseName;

// Each pane's rectangle in the status bar's coordinates, in pane order.
std::vector<QRect> PaneRects(const QStatusBar& bar) {
    std::vector<QRect> rects;
    for (const QLabel* pane : bar.findChildren<QLabel*>()) {
        rects.emplace_back(pane->mapTo(&bar, QPoint(0, 0)), pane->size());
    }
    return rects;
}

struct WindowWidthCase {
    const char* name;
    int width;
};

const WindowWidthCase kWindowWidths[] = {
    {"DefaultWidth", 680},
    {"NarrowerThanThePanes", 400},
    {"NarrowerThanTheFirstPane", 250},
};

class StatusBarPanesTest : public MainWindowTest,
                           public ::testing::WithParamInterface<WindowWidthCase> {};

TEST_P(StatusBarPanesTest, KeepTheirWidthsAndNeverCoverEachOther) {
    const int width = GetParam().width;
    Start();
    ShowActive();
    Window().resize(width, 650);
    // The window may still be made narrower than the panes.
    ASSERT_TRUE(WaitUntil([&] { return Window().width() == width; })) << Window().width();
    QStatusBar& bar = *Window().statusBar().widget();
    ASSERT_TRUE(WaitUntil([&] { return bar.width() == width; })) << bar.width();

    const std::vector<QRect> panes = PaneRects(bar);
    ASSERT_EQ(panes.size(), ui::StatusBar::kPaneWidths.size());
    for (std::size_t pane = 0; pane < panes.size(); ++pane) {
        EXPECT_EQ(panes[pane].width(), ui::StatusBar::kPaneWidths[pane]) << "pane " << pane;
    }
    for (std::size_t pane = 0; pane + 1 < panes.size(); ++pane) {
        EXPECT_LT(panes[pane].right(), panes[pane + 1].left())
            << "pane " << pane << " ends at " << panes[pane].right() << ", pane " << pane + 1
            << " starts at " << panes[pane + 1].left();
    }
    // Whatever a narrow window clips, it clips on the right: the first pane starts at the left.
    EXPECT_GE(panes.front().left(), 0);
    EXPECT_LT(panes.front().left(), 10);
}

INSTANTIATE_TEST_SUITE_P(Widths, StatusBarPanesTest, ::testing::ValuesIn(kWindowWidths),
                         CaseName());

TEST_F(MainWindowTest, TheDefaultWindowShowsTheFirstTwoPanesWhole) {
    Start();
    ShowActive();
    ASSERT_EQ(Window().width(), 680);
    const QStatusBar& bar = *Window().statusBar().widget();
    const std::vector<QRect> panes = PaneRects(bar);
    ASSERT_EQ(panes.size(), 3U);
    EXPECT_TRUE(bar.rect().contains(panes[0])) << panes[0].left() << ".." << panes[0].right();
    EXPECT_TRUE(bar.rect().contains(panes[1])) << panes[1].left() << ".." << panes[1].right();
}

// Where a character of the edit box is on the screen, in its viewport: just right of the caret
// placed before it.
QPoint CharacterPoint(const QPlainTextEdit& edit, int block, int column) {
    QTextCursor cursor(edit.document()->findBlockByNumber(block));
    cursor.setPosition(cursor.position() + column);
    return edit.cursorRect(cursor).center() + QPoint(2, 0);
}

class CaretPaneTest : public MainWindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
        Window().editBox().WriteText("one\r\ntwo\r\nthree");
    }
    QPlainTextEdit& Edit() { return *Window().editBox().widget(); }
    Text Pane() { return Window().statusBar().ReadPane(1); }
};

TEST_F(CaretPaneTest, AClickShowsTheLineAndColumnAndTypingLeavesThem) {
    ASSERT_EQ(Pane().rfind(text::InterfaceText("主页:"), 0), 0U);

    QTest::mouseClick(Edit().viewport(), Qt::LeftButton, {}, CharacterPoint(Edit(), 2, 0));
    EXPECT_EQ(Window().editBox().SelectionStart(), 10);
    EXPECT_EQ(Pane(), "行号:2 列号:0");

    QTest::keyClick(&Edit(), Qt::Key_Right);
    QTest::keyClicks(&Edit(), QStringLiteral("xy"));
    EXPECT_EQ(Pane(), "行号:2 列号:0");

    QTest::mouseClick(Edit().viewport(), Qt::LeftButton, {}, CharacterPoint(Edit(), 1, 2));
    EXPECT_EQ(Pane(), "行号:1 列号:2");
    // Only the left button shows the place.
    QTest::mouseClick(Edit().viewport(), Qt::MiddleButton, {}, CharacterPoint(Edit(), 0, 1));
    EXPECT_EQ(Pane(), "行号:1 列号:2");
}

// A selection dragged with the mouse shows where it starts, not where the button was released.
TEST_F(CaretPaneTest, ADraggedSelectionShowsItsStart) {
    QWidget* viewport = Edit().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, CharacterPoint(Edit(), 0, 1));
    QTest::mouseMove(viewport, CharacterPoint(Edit(), 1, 1));
    QTest::mouseMove(viewport, CharacterPoint(Edit(), 2, 3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, CharacterPoint(Edit(), 2, 3));

    EXPECT_EQ(Window().editBox().SelectedText(), "ne\r\ntwo\r\nthr");
    EXPECT_EQ(Pane(), "行号:0 列号:1");
}

} // namespace
} // namespace quorvel::app::testing
