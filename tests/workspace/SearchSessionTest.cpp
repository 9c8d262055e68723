// 全部查找's session over the real tree and edit box: the rows of every document, the label on
// screen searched in the edit box, cancelling, unreadable documents, and following a row.
#include "workspace/SearchSession.h"

#include "store/Document.h"
#include "support/CaseName.h"
#include "workspace/WorkspaceFixture.h"

#include <QTest>
#include <string>
#include <unistd.h>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::ReadBytes;
using quorvel::testing::WriteBytes;

// alpha.txt: its own text, then labels a and b. beta.txt: label x. Nodes: 0 alpha, 1 a, 2 b;
// 3 beta, 4 x.
class SearchSessionTest : public WorkspaceTest {
protected:
    void SetUp() override {
        alpha_ = PathOf("alpha.txt");
        WriteBytes(alpha_, "Needle on top\r\n[#a]\r\none\r\ntwo needle, NEEDLE\r\n[#b]\r\nnone");
        beta_ = WriteDocument("beta.txt", {{"x", "first\r\nthe needle here"}});
        Register({alpha_, beta_});
    }

    void StartWithLabelA() {
        workspace_.SetCurrentDocument(alpha_);
        WriteSettingValue(store::kCurrentLabelSetting, "a");
        workspace_.BuildTree();
        ASSERT_EQ(tree_.Selection(), 1);
    }

    // Runs a search to its end, events processed as the window's thread would.
    void SearchFor(const Text& needle,
                   text::CaseSensitivity sensitivity = text::CaseSensitivity::IgnoreAsciiCase) {
        session_.Start(needle, sensitivity);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return session_.State() != SearchState::Running; }, 10000));
    }

    // Each row as "document|label|line|excerpt|match starts", the label "-" for the own text.
    std::vector<std::string> Dump() const {
        std::vector<std::string> lines;
        for (const SearchRow& row : session_.Rows()) {
            if (row.kind == SearchRowKind::Unreadable) {
                lines.push_back("unreadable|" + row.document);
                continue;
            }
            std::string line = store::DocumentBaseName(row.document) + "|" +
                               (row.label ? *row.label : "-") + "|" +
                               std::to_string(row.lineNumber) + "|" + row.excerpt + "|";
            for (const std::size_t start : row.matchStarts) {
                line += std::to_string(start) + " ";
            }
            lines.push_back(line);
        }
        return lines;
    }

    int RowOf(std::string_view documentName, std::string_view label) const {
        const std::vector<SearchRow>& rows = session_.Rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (store::DocumentBaseName(rows[i].document) == documentName &&
                rows[i].label.value_or("-") == label) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    Text alpha_;
    Text beta_;
    SearchSession session_{workspace_};
};

TEST_F(SearchSessionTest, FindsEveryMatchingLineOfEveryDocument) {
    workspace_.BuildTree();
    SearchFor("needle");
    EXPECT_EQ(Dump(), (std::vector<std::string>{
                          "alpha|-|1|Needle on top|0 ",
                          "alpha|a|2|two needle, NEEDLE|4 12 ",
                          "beta|x|2|the needle here|4 ",
                      }));
    EXPECT_EQ(session_.State(), SearchState::Finished);
    EXPECT_EQ(session_.MatchCount(), 4u);
    EXPECT_EQ(session_.MatchingDocuments(), 2u);
    EXPECT_EQ(session_.DocumentsDone(), 2u);

    SearchFor("NEEDLE", text::CaseSensitivity::Exact);
    EXPECT_EQ(Dump(), std::vector<std::string>{"alpha|a|2|two needle, NEEDLE|12 "});
}

// The label on screen is searched in the edit box: unsaved typing is found, and the text on disk
// that the typing replaced is not.
TEST_F(SearchSessionTest, SearchesTheEditBoxForTheLabelOnScreen) {
    StartWithLabelA();
    TypeIntoEditBox("typed needle ");
    ASSERT_TRUE(Edited());

    SearchFor("needle");

    EXPECT_EQ(Dump(), (std::vector<std::string>{
                          "alpha|-|1|Needle on top|0 ",
                          "alpha|a|1|typed needle one|6 ",
                          "alpha|a|2|two needle, NEEDLE|4 12 ",
                          "beta|x|2|the needle here|4 ",
                      }));
    // Searching saved nothing.
    EXPECT_EQ(ReadBytes(alpha_),
              "Needle on top\r\n[#a]\r\none\r\ntwo needle, NEEDLE\r\n[#b]\r\nnone");
}

TEST_F(SearchSessionTest, ANewSearchReplacesTheRunningOne) {
    // Enough documents that the first search is still running when the second starts.
    std::vector<Text> paths{alpha_, beta_};
    const Text filler(200 << 10, 'z');
    for (int i = 0; i < 40; ++i) {
        paths.push_back(PathOf("filler" + std::to_string(i) + ".txt"));
        WriteBytes(paths.back(), "[#f]\r\n" + filler + "\r\nold\r\n");
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        WriteRegistryKey(static_cast<int>(i) + 1, paths[i]);
    }
    workspace_.BuildTree();

    session_.Start("old", text::CaseSensitivity::Exact);
    SearchFor("here");

    EXPECT_EQ(Dump(), std::vector<std::string>{"beta|x|2|the needle here|11 "});
    EXPECT_EQ(session_.DocumentsDone(), paths.size());
    // Nothing of the first search arrives later either.
    QTest::qWait(100);
    EXPECT_EQ(session_.Rows().size(), 1u);

    session_.Start("old", text::CaseSensitivity::Exact);
    session_.Cancel();
    const std::size_t kept = session_.Rows().size();
    EXPECT_EQ(session_.State(), SearchState::Cancelled);
    QTest::qWait(100);
    EXPECT_EQ(session_.Rows().size(), kept);
}

// A text on every line lists the first lines up to the limit and counts the others.
TEST_F(SearchSessionTest, ListsNoMoreThanTheRowLimit) {
    Text many = "[#m]";
    for (std::size_t i = 0; i < kRowLimit + 5; ++i) {
        many += "\r\nneedle needle";
    }
    WriteBytes(beta_, many);
    workspace_.BuildTree();

    SearchFor("needle");

    EXPECT_EQ(session_.Rows().size(), kRowLimit);
    EXPECT_EQ(session_.UnlistedLines(), 5u + 2u); // alpha, searched first, took two rows
    EXPECT_EQ(session_.MatchCount(), 2 * (kRowLimit + 5) + 3);
    EXPECT_EQ(session_.MatchingDocuments(), 2u);
}

// A registered document whose file is gone is listed once, after every match.
TEST_F(SearchSessionTest, ListsAnUnreadableDocumentOnceAtTheEnd) {
    const Text missing = PathOf("missing.txt");
    Register({missing, alpha_, beta_});
    workspace_.BuildTree();

    SearchFor("needle");

    const std::vector<std::string> rows = Dump();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back(), "unreadable|" + missing);
    EXPECT_EQ(session_.FollowRow(3).outcome, FollowOutcome::NotAMatch);
}

// Following a row is a click on its label: the label being left is saved first, then the match
// is selected.
TEST_F(SearchSessionTest, FollowingARowSavesTheLabelLeftAndSelectsTheMatch) {
    StartWithLabelA();
    SearchFor("needle");
    TypeIntoEditBox("X");
    const int row = RowOf("beta", "x");
    ASSERT_GE(row, 0);

    const FollowResult result = session_.FollowRow(row);

    EXPECT_EQ(result.outcome, FollowOutcome::Followed);
    EXPECT_EQ(ReadBytes(alpha_),
              "Needle on top\r\n[#a]\r\nXone\r\ntwo needle, NEEDLE\r\n[#b]\r\nnone");
    EXPECT_EQ(tree_.Selection(), 4);
    EXPECT_EQ(workspace_.CurrentDocument(), beta_);
    EXPECT_EQ(workspace_.CurrentLabel(), "x");
    EXPECT_EQ(editBox_.SelectionStart(), 11); // "first\r\nthe " before it
    EXPECT_EQ(editBox_.SelectedText(), "needle");
}

// The text before the first header: the document node is selected and the whole file shown, as
// 显示整个文件 shows it, with the match selected in it.
TEST_F(SearchSessionTest, FollowingTheDocumentsOwnTextShowsTheWholeFile) {
    StartWithLabelA();
    SearchFor("needle");

    EXPECT_EQ(session_.FollowRow(RowOf("alpha", "-")).outcome, FollowOutcome::Followed);

    EXPECT_EQ(tree_.Selection(), 0);
    EXPECT_EQ(workspace_.CurrentLabel(), "");
    EXPECT_EQ(editBox_.ReadText(), ReadBytes(alpha_));
    EXPECT_EQ(editBox_.SelectionStart(), 0);
    EXPECT_EQ(editBox_.SelectedText(), "Needle");
}

// The user keeps the text typed with no label current: nothing moves.
TEST_F(SearchSessionTest, FollowingStopsWhenTheUserStaysWithTheText) {
    workspace_.BuildTree();
    tree_.Select(3); // beta's node: no label current
    TypeIntoEditBox("loose text");
    SearchFor("needle");
    dialogs_.ExpectMessage(ui::MessageAnswer::Cancel);

    EXPECT_EQ(session_.FollowRow(RowOf("alpha", "a")).outcome, FollowOutcome::Stayed);

    EXPECT_EQ(tree_.Selection(), 3);
    EXPECT_EQ(editBox_.ReadText(), "loose text");
}

// Another program changed the document after the search: it is searched again, the row follows
// its line to where it is now, and a match that is gone is reported.
TEST_F(SearchSessionTest, ADocumentChangedSinceTheSearchIsSearchedAgain) {
    workspace_.BuildTree();
    SearchFor("needle");
    const int row = RowOf("beta", "x");
    ASSERT_GE(row, 0);
    WriteBytes(beta_, "[#x]\r\nnew\r\nlines\r\nfirst\r\nthe needle here\r\nand a needle");
    // The size differs, so the stamp does, however coarse the clock.

    const FollowResult result = session_.FollowRow(row);

    EXPECT_EQ(result.outcome, FollowOutcome::Followed);
    ASSERT_GE(result.row, 0);
    EXPECT_EQ(session_.Rows()[static_cast<std::size_t>(result.row)].lineNumber, 4u);
    EXPECT_EQ(Dump(), (std::vector<std::string>{
                          "alpha|-|1|Needle on top|0 ",
                          "alpha|a|2|two needle, NEEDLE|4 12 ",
                          "beta|x|4|the needle here|4 ",
                          "beta|x|5|and a needle|6 ",
                      }));
    EXPECT_EQ(session_.MatchCount(), 5u);
    EXPECT_EQ(editBox_.SelectionStart(), 23);
    EXPECT_EQ(editBox_.SelectedText(), "needle");

    // A document not on screen that lost its match.
    WriteBytes(alpha_, "[#a]\r\nnothing left");
    EXPECT_EQ(session_.FollowRow(RowOf("alpha", "a")).outcome, FollowOutcome::MatchGone);
    EXPECT_EQ(Dump(), (std::vector<std::string>{
                          "beta|x|4|the needle here|4 ",
                          "beta|x|5|and a needle|6 ",
                      }));
    EXPECT_EQ(workspace_.CurrentLabel(), "x");
}

// Typing into the label found after the search moves its matches: the edit box is searched again.
TEST_F(SearchSessionTest, TypingIntoTheLabelOnScreenAfterTheSearchIsSeenWhenFollowing) {
    StartWithLabelA();
    SearchFor("needle");
    const int row = RowOf("alpha", "a");
    TypeIntoEditBox("12345");

    const FollowResult result = session_.FollowRow(row);

    EXPECT_EQ(result.outcome, FollowOutcome::Followed);
    EXPECT_EQ(editBox_.SelectedText(), "needle");
    EXPECT_EQ(editBox_.SelectionStart(), 5 + 5 + 4); // typed, "one\r\n", "two "
}

} // namespace
} // namespace quorvel::workspace::testing
