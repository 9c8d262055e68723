// The status bar's panes on the real window: their fixed widths, side by side, at the default
// size and in windows narrower than the panes.
#include "MainWindowFixture.h"
#include "support/CaseName.h"
#include "ui/StatusBar.h"

#include <QLabel>
#include <QStatusBar>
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

} // namespace
} // namespace quorvel::app::testing
