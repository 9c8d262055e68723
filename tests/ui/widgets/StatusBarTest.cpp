/*
 * Checks StatusBar, a bar of three labels of fixed widths laid out left to right. Text is written
 * to a pane and read back as the same bytes under either code page, and any pane number outside 0
 * to 2 is ignored. Its widget may be destroyed together with a window it was moved under, after
 * which the bar reports no widget.
 */
#include "ui/StatusBar.h"

#include "support/CodePageScope.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// The pane labels in pane order, wherever inside the bar they sit.
std::vector<QLabel*> Panes(const StatusBar& bar) {
    // Collects the QLabel children of the bar's widget in the order findChildren returns them.
    std::vector<QLabel*> panes;
    for (QLabel* pane : bar.widget()->findChildren<QLabel*>()) {
        panes.push_back(pane);
    }
    return panes;
}

TEST(StatusBar, ThreePanesOfFixedWidths) {
    QWidget window;
    StatusBar bar(&window);
    // The bar is given the full 900-pixel width, so the fixed panes have room.
    bar.widget()->setGeometry(0, 0, 900, 24);
    window.resize(900, 24);
    window.show();
    // Pane positions and widths are read only after the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(bar.widget()->objectName(), QStringLiteral("状态条1"));
    const std::vector<QLabel*> panes = Panes(bar);
    ASSERT_EQ(panes.size(), 3U);
    for (std::size_t pane = 0; pane < panes.size(); ++pane) {
        EXPECT_EQ(panes[pane]->width(), StatusBar::kPaneWidths[pane]);
    }
    // Left to right in pane order.
    EXPECT_LT(panes[0]->x(), panes[1]->x());
    EXPECT_LT(panes[1]->x(), panes[2]->x());
    // A long text does not widen its pane.
    bar.WritePane(0, Text(500, 'w'));
    // Pending events run first, so any relayout the long text caused is done before the width is
    // read. 274 is the width kPaneWidths[0] was compared with above.
    QCoreApplication::processEvents();
    EXPECT_EQ(panes[0]->width(), 274);
}

TEST(StatusBar, APaneGivesBackExactlyTheBytesWritten) {
    QWidget window;
    StatusBar bar(&window);
    const std::vector<Text> texts{
        "", "标签", "\xff\x80 broken", "<b>not rich</b>", "a\r\nb", "\xd6\xd0\xce\xc4"};
    // Each text is written and read back under both code pages. The pane number appended to each
    // text makes a pane that returns a neighbour's text fail.
    for (CodePage codePage : {CodePage::Utf8, CodePage::Gbk}) {
        testing::CodePageScope scope(codePage);
        for (const Text& text : texts) {
            for (int pane = 0; pane < 3; ++pane) {
                bar.WritePane(pane, text + std::to_string(pane));
            }
            for (int pane = 0; pane < 3; ++pane) {
                EXPECT_EQ(bar.ReadPane(pane), text + std::to_string(pane));
            }
        }
    }
    testing::CodePageScope utf8(CodePage::Utf8);
    // The label holds the decoded characters with the tags as written.
    bar.WritePane(1, "<b>行号:</b>");
    EXPECT_EQ(Panes(bar)[1]->text(), QStringLiteral("<b>行号:</b>"));
}

TEST(StatusBar, PanesOutsideZeroToTwoAreIgnored) {
    QWidget window;
    StatusBar bar(&window);
    for (int pane = 0; pane < 3; ++pane) {
        bar.WritePane(pane, "kept");
    }
    // Writes to -1 and 3 change none of the three panes.
    bar.WritePane(-1, "lost");
    bar.WritePane(3, "lost");
    // Reading a pane outside the range gives an empty text.
    EXPECT_EQ(bar.ReadPane(-1), "");
    EXPECT_EQ(bar.ReadPane(3), "");
    for (int pane = 0; pane < 3; ++pane) {
        EXPECT_EQ(bar.ReadPane(pane), "kept");
        EXPECT_EQ(Panes(bar)[static_cast<std::size_t>(pane)]->text(), QStringLiteral("kept"));
    }
}

TEST(StatusBar, TheBarMayGoWithItsWindowFirst) {
    auto window = std::make_unique<QWidget>();
    // The bar is built with no parent and its widget then moved under the window. Deleting the
    // window deletes the widget with it.
    StatusBar bar(nullptr);
    bar.widget()->setParent(window.get());
    window.reset();
    // After that, widget() returns null rather than the deleted widget.
    EXPECT_EQ(bar.widget(), nullptr);
}

} // namespace
} // namespace quorvel::ui
