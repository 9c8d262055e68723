/*
 * Checks that a right-button press in the workspace tree changes the selection as any click does,
 * and that the popup is asked for only when the button comes up over the tree. Each case sets
 * where the press lands and where the release happens. The test then compares the selection, the
 * current document and label, alpha's bytes on disk, the edited flag and the popup positions. A
 * last plain selection shows the normal loading still works afterwards.
 */
#include "support/CaseName.h"
#include "workspace/WorkspaceFixture.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::CaseName;

enum class Press { OnNodeOfBeta, OnEmptySpace };
enum class Release { OverTheTree, OverTheEditBox };

// One row per case: `selection`, `betaCurrent` and `label` are the expected state after the click,
// and `popup` says whether one popup at the press point is expected.
struct RightButtonCase {
    const char* name;
    bool startWithSelection;
    Press press;
    Release release;
    int selection;
    bool betaCurrent;
    Text label;
    bool popup;
};

void PrintTo(const RightButtonCase& c, std::ostream* os) {
    *os << c.name;
}

// alpha.txt (a, b) is current with a selected and edited; beta.txt (x) is expanded too.
// Nodes: 0 alpha, 1 a, 2 b; 3 beta, 4 x.
const RightButtonCase kRightButtonCases[] = {
    {"NodeOfAnotherDocumentIsLoaded", true, Press::OnNodeOfBeta, Release::OverTheTree, 4, true, "x",
     true},
    {"EmptySpaceKeepsTheSelection", true, Press::OnEmptySpace, Release::OverTheTree, 1, false, "a",
     true},
    {"NoSelectionNoPopup", false, Press::OnEmptySpace, Release::OverTheTree, ui::kNoNode, false,
     "a", false},
    {"ReleasedOutsideTheTree", true, Press::OnNodeOfBeta, Release::OverTheEditBox, 4, true, "x",
     false},
};

class RightButtonTest : public WorkspaceTest,
                        public ::testing::WithParamInterface<RightButtonCase> {};

TEST_P(RightButtonTest, SelectsLikeAnyClickAndPopsUpOnRelease) {
    const RightButtonCase& c = GetParam();
    const Text alpha = WriteDocument("alpha.txt", {{"a", "one"}, {"b", "two"}});
    const Text beta = WriteDocument("beta.txt", {{"x", "ex"}});
    Register({alpha, beta});
    workspace_.SetCurrentDocument(alpha);
    WriteSettingValue(store::kCurrentLabelSetting, "a");
    workspace_.BuildTree();
    // Expanding beta makes node 4 (x) visible, so a press can land on it.
    tree_.Expand(3);
    if (!c.startWithSelection) {
        // With nothing selected, a press on empty space leaves no node to pop up for.
        tree_.Select(ui::kNoNode);
    }
    ShowWindow();
    // Typing leaves a pending edit on a, so alpha's bytes show whether leaving it saved.
    TypeIntoEditBox("X");

    QWidget* viewport = tree_.widget()->viewport();
    // Five pixels above the viewport's bottom lies below the last node, which the assertion
    // confirms.
    const QPoint at = c.press == Press::OnNodeOfBeta
                          ? NodeCentre(4)
                          : QPoint(viewport->width() / 2, viewport->height() - 5);
    if (c.press == Press::OnEmptySpace) {
        ASSERT_EQ(tree_.NodeAt(at), ui::kNoNode);
    }
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    if (c.release == Release::OverTheTree) {
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    } else {
        // Releasing over the edit box keeps the selection made by the press but expects no popup.
        QTest::mouseRelease(editBox_.widget()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    }

    EXPECT_EQ(tree_.Selection(), c.selection);
    EXPECT_EQ(workspace_.CurrentDocument(), c.betaCurrent ? beta : alpha);
    EXPECT_EQ(workspace_.CurrentLabel(), c.label);
    // Loading beta's label saved alpha's a first; otherwise the edit is still pending.
    const Text savedA = c.betaCurrent ? "Xone" : "one";
    EXPECT_EQ(quorvel::testing::ReadBytes(alpha), DocumentBytes({{"a", savedA}, {"b", "two"}}));
    EXPECT_EQ(Edited(), !c.betaCurrent);
    // The popup is expected at the press point in screen coordinates, hence `mapToGlobal`.
    EXPECT_EQ(popups_,
              c.popup ? std::vector<QPoint>{viewport->mapToGlobal(at)} : std::vector<QPoint>{});

    // Nothing was left guarded: the next selection change loads as usual.
    tree_.Select(2);
    EXPECT_EQ(workspace_.CurrentLabel(), "b");
    EXPECT_EQ(editBox_.ReadText(), "two");
}

INSTANTIATE_TEST_SUITE_P(Cases, RightButtonTest, ::testing::ValuesIn(kRightButtonCases),
                         CaseName());

} // namespace
} // namespace quorvel::workspace::testing
