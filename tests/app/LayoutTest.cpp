// The pixel rules of the three side-by-side controls, as numbers and on the real window.
#include "app/Layout.h"

#include "MainWindowFixture.h"
#include "app/SplitterBar.h"
#include "support/CaseName.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeView>
#include <ostream>

namespace quorvel::app {

// Writes a geometry as "(left, top, width x height)", so a failed EXPECT_EQ on layouts prints
// readable numbers; it sits in quorvel::app beside the types so that argument-dependent lookup
// finds it from the test macros.
std::ostream& operator<<(std::ostream& out, const ControlGeometry& g) {
    return out << "(" << g.left << ", " << g.top << ", " << g.width << " x " << g.height << ")";
}
// Prints the three controls in the order edit box, splitter, tree, the same order the expected
// layouts in the case table use.
std::ostream& operator<<(std::ostream& out, const MainLayout& layout) {
    return out << "edit " << layout.editBox << " splitter " << layout.splitter << " tree "
               << layout.tree;
}

namespace testing {
namespace {

using quorvel::testing::CaseName;

// A window resize to the client size, or a splitter drag to a left edge in a client this wide.
struct LayoutStep {
    // For Resize, a and b are the client width and height; for Drag, a is the splitter's new left
    // edge and b the client width it is dragged in.
    enum Kind { Resize, Drag } kind;
    int a;
    int b;
};

// A named case: its steps are applied in order to a default-built layout, and the result must
// equal expected.
struct LayoutCase {
    const char* name;
    std::vector<LayoutStep> steps;
    MainLayout expected;
};

// The first case traces the rule: 672 wide leaves the tree its 160 at 512 (672 - 160), the 5-pixel
// bar at 506 and the edit box 0..505, with one blank pixel on each side of the bar. Dragging to
// 400 gives the edit box 399 and the tree 672 - 406 = 266; a later resize to 800 keeps those 266
// and moves the tree to 534. A drag alone keeps the default heights, 544 and 552.
const LayoutCase kLayoutCases[] = {
    {"ResizeGivesTheChangeToTheEditBox",
     {{LayoutStep::Resize, 672, 600}},
     {{0, 32, 505, 550}, {506, 32, 5, 550}, {512, 31, 160, 550}}},
    {"SplitterDragMovesBothNeighbours",
     {{LayoutStep::Resize, 672, 600}, {LayoutStep::Drag, 400, 672}},
     {{0, 32, 399, 550}, {400, 32, 5, 550}, {406, 31, 266, 550}}},
    {"TreeKeepsItsDraggedWidthOnResize",
     {{LayoutStep::Resize, 672, 600}, {LayoutStep::Drag, 400, 672}, {LayoutStep::Resize, 800, 700}},
     {{0, 32, 527, 650}, {528, 32, 5, 650}, {534, 31, 266, 650}}},
    {"DragKeepsHeights",
     {{LayoutStep::Drag, 300, 680}},
     {{0, 32, 299, 544}, {300, 32, 5, 544}, {306, 31, 374, 552}}},
    {"TooSmallWindowClampsAtZero",
     {{LayoutStep::Resize, 100, 30}},
     {{0, 32, 0, 0}, {1, 32, 5, 0}, {7, 31, 160, 0}}},
    {"DragPastTheRightEdgeClampsTheTree",
     {{LayoutStep::Drag, 700, 672}},
     {{0, 32, 699, 544}, {700, 32, 5, 544}, {706, 31, 0, 552}}},
};

class LayoutRuleTest : public ::testing::TestWithParam<LayoutCase> {};

// The steps are folded: each step's result is the input of the next, starting from a default
// MainLayout.
TEST_P(LayoutRuleTest, FollowsThePixelRules) {
    MainLayout layout;
    for (const LayoutStep& step : GetParam().steps) {
        layout = step.kind == LayoutStep::Resize ? LayoutMainWindow(layout, step.a, step.b)
                                                 : FollowSplitter(layout, step.a, step.b);
    }
    EXPECT_EQ(layout, GetParam().expected);
}

// CaseName() is the name generator, so each instance gets a name of its own instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutRuleTest, ::testing::ValuesIn(kLayoutCases), CaseName());

// Traced from the numbers: 400 is in range and stays; -20 becomes 1, which leaves the edit box 0
// wide; 900 becomes 666, and 666 + 5 + 1 = 672 leaves the tree 0 wide at the client's right edge.
TEST(SplitterRangeTest, KeepsBothNeighboursAtZeroOrMore) {
    const MainLayout layout;
    EXPECT_EQ(ClampSplitterLeft(layout, 400, 672), 400);
    EXPECT_EQ(ClampSplitterLeft(layout, -20, 672), 1);
    EXPECT_EQ(ClampSplitterLeft(layout, 900, 672), 666);
}

using WindowLayoutTest = MainWindowTest;

TEST_F(WindowLayoutTest, ResizeAndSplitterDragPlaceTheControls) {
    Start();
    ShowActive();
    // The menu bar's height is added to the window height, so the client below it is 600 tall,
    // matching the rule table's 672 x 600 case.
    const int menuHeight = Window().menuBar()->geometry().bottom() + 1;
    Window().resize(672, 600 + menuHeight);
    // A real window resizes through the window system, so the test waits for the edit box to reach
    // its size; on failure, the width it did reach is printed.
    ASSERT_TRUE(WaitUntil([this] {
        return ClientRect(*Window().editBox().widget()).size() == QSize(505, 550);
    })) << ClientRect(*Window().editBox().widget()).width();
    EXPECT_EQ(ClientRect(*Window().editBox().widget()), QRect(0, 32, 505, 550));
    EXPECT_EQ(ClientRect(Window().splitterBar()), QRect(506, 32, 5, 550));
    EXPECT_EQ(ClientRect(*Window().tree().widget()), QRect(512, 31, 160, 550));

    // Grab the bar 2 pixels into it and let go 400 pixels from the left edge of the client.
    SplitterBar& bar = Window().splitterBar();
    // The bar is grabbed 2 pixels into it, and the release point is 402 in the parent's
    // coordinates, so the bar's left edge lands at 402 - 2 = 400.
    const QPointF grab(2, 10);
    const QPointF release(bar.mapFromParent(QPoint(402, bar.y() + 10)));
    QMouseEvent press(QEvent::MouseButtonPress, grab, bar.mapToGlobal(grab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &press);
    QMouseEvent move(QEvent::MouseMove, release, bar.mapToGlobal(release), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    // The release point is mapped again because the bar has moved since the move event, which
    // changes where 402 lies in the bar's own coordinates.
    const QPointF after(bar.mapFromParent(QPoint(402, bar.y() + 10)));
    QMouseEvent up(QEvent::MouseButtonRelease, after, bar.mapToGlobal(after), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &up);

    // The same rectangles as the rule table's SplitterDragMovesBothNeighbours case, now placed on
    // the real window.
    EXPECT_EQ(ClientRect(*Window().editBox().widget()), QRect(0, 32, 399, 550));
    EXPECT_EQ(ClientRect(bar), QRect(400, 32, 5, 550));
    EXPECT_EQ(ClientRect(*Window().tree().widget()), QRect(406, 31, 266, 550));
    EXPECT_EQ(bar.cursor().shape(), Qt::SplitHCursor);
}

} // namespace
} // namespace testing
} // namespace quorvel::app
