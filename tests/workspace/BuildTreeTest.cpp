/*
 * Exercises the workspace's BuildTree, which turns the registry of document paths into a tree of
 * document nodes and their labels and then restores the saved current label. Each test writes
 * documents and registry entries through the WorkspaceTest fixture, builds the tree, and compares
 * TreeDump lines. In those lines the first field is 1 for a document and 2 for a label, and the
 * third is the document's number counting from 1. The start-up tests hand BuildTree a
 * DocumentListing made beforehand, which is reused only while the settings match and can be
 * finished later by CompleteStartupListing.
 */
#include "store/Backup.h"
#include "store/FileIo.h"
#include "support/CaseName.h"
#include "workspace/DocumentListing.h"
#include "workspace/WorkspaceFixture.h"

#include <QTreeView>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::CaseName;
using BuildTreeTest = WorkspaceTest;

// Keys are read in order from 1 and reading stops at the first missing key, so gamma under key 5
// never appears. A registered path whose file is missing still gets a document node, with no
// labels.
TEST_F(BuildTreeTest, RegistrySkipsRemovedEntriesAndStopsAtTheFirstGap) {
    const Text alpha = WriteDocument("alpha.txt", {{"a1", "one"}, {"a2", "two"}});
    const Text beta = PathOf("beta.txt"); // registered, but its file is missing
    const Text gamma = WriteDocument("gamma.txt", {{"g", "three"}});
    WriteRegistryKey(1, alpha);
    // This entry counts as removed: it adds no node and takes no document number, so beta below
    // becomes document 2.
    WriteRegistryKey(2, "空");
    WriteRegistryKey(3, beta);
    WriteRegistryKey(5, gamma); // after the gap at key 4

    workspace_.BuildTree();

    const std::vector<Text> expected = {"1|alpha|1|2", "2|a1|1|12", "2|a2|1|12", "1|beta|2|2"};
    EXPECT_EQ(TreeDump(), expected);
    EXPECT_EQ(workspace_.DocumentList(), (std::vector<Text>{alpha, beta}));
    // No current document was set, so nothing is selected, no label is current and no caption is
    // written.
    EXPECT_EQ(tree_.Selection(), ui::kNoNode);
    EXPECT_EQ(workspace_.CurrentLabel(), "");
    EXPECT_TRUE(captions_.empty());
}

// Documents are told apart by full path, not by base name, so both show as x with their own
// document numbers.
TEST_F(BuildTreeTest, SameBaseNameInTwoFoldersGivesTwoDocuments) {
    std::filesystem::create_directory(PathOf("one"));
    std::filesystem::create_directory(PathOf("two"));
    const Text first = WriteDocument("one/x.txt", {{"p", "first text"}});
    const Text second = WriteDocument("two/x.txt", {{"q", "second text"}});
    Register({first, second});

    workspace_.BuildTree();

    // Nodes: 0 first x, 1 p, 2 second x, 3 q.
    const std::vector<Text> expected = {"1|x|1|2", "2|p|1|12", "1|x|2|2", "2|q|2|12"};
    EXPECT_EQ(TreeDump(), expected);
    EXPECT_EQ(workspace_.DocumentPathOf(3), second);

    // Selecting a label switches the current document and loads that label's section into the edit
    // box.
    tree_.Select(3);
    EXPECT_EQ(workspace_.CurrentDocument(), second);
    EXPECT_EQ(editBox_.ReadText(), "second text");
}

// Start-up begins reading the documents before the tree is built; what it read is used only
// while the settings still ask for the same documents, current document and saved label.
enum class InBetween { Nothing, DocumentRegistered, SavedLabelChanged, CurrentDocumentChanged };

// One way the settings can change between starting the listing and building the tree, with the
// tree and the edit text expected afterwards.
struct EarlyListingCase {
    const char* name;
    InBetween change;
    std::vector<Text> tree;
    Text editText;
};

void PrintTo(const EarlyListingCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<Text> kAlphaAndBeta = {"1|alpha|1|2", "2|a1|1|12", "2|a2|1|12", "1|beta|2|2",
                                         "2|b|2|12"};

// Only a newly registered document changes the tree. A changed saved label or current document
// changes only which section the edit box shows: a2's two, or beta's b, bee.
const EarlyListingCase kEarlyListingCases[] = {
    {"NothingChanged", InBetween::Nothing, kAlphaAndBeta, "one"},
    {"ADocumentRegisteredSince",
     InBetween::DocumentRegistered,
     {"1|alpha|1|2", "2|a1|1|12", "2|a2|1|12", "1|beta|2|2", "2|b|2|12", "1|gamma|3|2", "2|g|3|12"},
     "one"},
    {"AnotherSavedLabel", InBetween::SavedLabelChanged, kAlphaAndBeta, "two"},
    {"AnotherCurrentDocument", InBetween::CurrentDocumentChanged, kAlphaAndBeta, "bee"},
};

class EarlyListingTest : public WorkspaceTest,
                         public ::testing::WithParamInterface<EarlyListingCase> {};

TEST_P(EarlyListingTest, IsUsedOnlyWhileTheSettingsAskForTheSame) {
    const EarlyListingCase& c = GetParam();
    const Text alpha = WriteDocument("alpha.txt", {{"a1", "one"}, {"a2", "two"}});
    const Text beta = WriteDocument("beta.txt", {{"b", "bee"}});
    Register({alpha, beta});
    WriteSettingValue(store::kCurrentLabelSetting, "a1");
    workspace_.SetCurrentDocument(alpha);
    // The listing is requested from the settings as they are now, with alpha as current, before
    // the switch below changes them.
    auto early = std::make_unique<DocumentListing>(StartupListingRequest(settings_, alpha));

    switch (c.change) {
    case InBetween::Nothing:
        break;
    case InBetween::DocumentRegistered:
        Register({WriteDocument("gamma.txt", {{"g", "three"}})});
        break;
    case InBetween::SavedLabelChanged:
        WriteSettingValue(store::kCurrentLabelSetting, "a2");
        break;
    case InBetween::CurrentDocumentChanged:
        WriteSettingValue(store::kCurrentLabelSetting, "b");
        workspace_.SetCurrentDocument(beta);
        break;
    }
    // BuildTree takes the early listing and CompleteStartupListing lets it finish, so the checks
    // below see the tree after both.
    workspace_.BuildTree(std::move(early));
    workspace_.CompleteStartupListing();

    EXPECT_EQ(TreeDump(), c.tree);
    EXPECT_EQ(editBox_.ReadText(), c.editText);
    // The start-up backup is copied off the window's thread; waiting lets it end before the test
    // does.
    workspace_.WaitForStartupBackup();
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyListingTest, ::testing::ValuesIn(kEarlyListingCases),
                         CaseName());

// The window shows before start-up has read every document: the current one, last in the
// registry, is restored at once; the others' labels come before anything can use them.
class UnfinishedListingTest : public WorkspaceTest {
protected:
    // Registers alpha last, makes it current with a2 as the saved label, and builds from a listing
    // that has so far read only alpha.
    void BuildFromUnfinishedListing() {
        Register({beta_, gamma_, alpha_});
        WriteSettingValue(store::kCurrentLabelSetting, "a2");
        workspace_.SetCurrentDocument(alpha_);
        // Without a helper nothing but the current document is listed before Finish.
        workspace_.BuildTree(std::make_unique<DocumentListing>(
            StartupListingRequest(settings_, alpha_), store::Path(), store::ListingClock(),
            ListingHelper::None));
    }

    const Text alpha_ = WriteDocument("alpha.txt", {{"a1", "one"}, {"a2", "two"}});
    const Text beta_ = WriteDocument("beta.txt", {{"b", "bee"}});
    const Text gamma_ = WriteDocument("gamma.txt", {{"g", "three"}});
    const std::vector<Text> complete_ = {"1|beta|1|2",  "2|b|1|12",  "1|gamma|2|2", "2|g|2|12",
                                         "1|alpha|3|2", "2|a1|3|12", "2|a2|3|12"};
};

TEST_F(UnfinishedListingTest, ShowsTheCurrentDocumentFirstAndTheRestOnCompletion) {
    BuildFromUnfinishedListing();

    // beta and gamma are present as document nodes with no labels yet; only alpha, the current
    // document, has its labels.
    EXPECT_EQ(TreeDump(), (std::vector<Text>{"1|beta|1|2", "1|gamma|2|2", "1|alpha|3|2",
                                             "2|a1|3|12", "2|a2|3|12"}));
    // Before completion a2 is node 4: beta 0, gamma 1, alpha 2, a1 3.
    EXPECT_EQ(tree_.NodeText(tree_.Selection()), "a2");
    EXPECT_EQ(editBox_.ReadText(), "two");
    EXPECT_EQ(workspace_.DocumentList(), (std::vector<Text>{beta_, gamma_, alpha_}));

    workspace_.CompleteStartupListing();
    // A second call after the listing has finished must leave the tree unchanged.
    workspace_.CompleteStartupListing(); // nothing more to come

    EXPECT_EQ(TreeDump(), complete_);
    EXPECT_EQ(tree_.Selection(), 6); // the restored label, moved down by the labels above it
    EXPECT_EQ(workspace_.CurrentLabel(), "a2");
    workspace_.WaitForStartupBackup();
}

TEST_F(UnfinishedListingTest, ASelectionBeforeCompletionFindsEveryLabel) {
    BuildFromUnfinishedListing();

    // Selecting the node makes the listing complete first, so the tree is whole, the selection
    // moves from 1 to gamma's new index 2, and no label is current.
    tree_.Select(1); // gamma's node, before beta's label comes in above it

    EXPECT_EQ(TreeDump(), complete_);
    EXPECT_EQ(tree_.Selection(), 2);
    EXPECT_EQ(workspace_.CurrentDocument(), gamma_);
    EXPECT_EQ(workspace_.CurrentLabel(), "");
}

TEST_F(UnfinishedListingTest, ARefreshBeforeCompletionListsEachDocumentOnce) {
    BuildFromUnfinishedListing();
    // beta gains a section b2 on disk before the listing has read it.
    WriteDocument("beta.txt", {{"b", "bee"}, {"b2", "more"}});

    workspace_.RefreshFromDisk();
    workspace_.CompleteStartupListing(); // the refresh took it all: nothing comes twice

    EXPECT_EQ(TreeDump(), (std::vector<Text>{"1|beta|1|2", "2|b|1|12", "2|b2|1|12", "1|gamma|2|2",
                                             "2|g|2|12", "1|alpha|3|2", "2|a1|3|12", "2|a2|3|12"}));
    EXPECT_EQ(tree_.NodeText(tree_.Selection()), "a2");
    workspace_.WaitForStartupBackup();
}

// The current document is notes.txt, registered after other.txt, which has a label "b" too.
// Nodes: 0 other, 1 b; 2 notes, 3 a, 4 b, 5 notes.
struct RestoreCase {
    const char* name;
    bool registered;
    bool fileExists;
    Text savedLabel;
    // Whether the saved label becomes current; this also decides whether a caption is written and
    // a start-up backup is made.
    bool restored;
    // The node expected to be selected, or ui::kNoNode.
    int selected;
    Text editText;
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

// A saved b selects notes' b at 4, not other.txt's b at 1. A label named notes selects label node
// 5, not document node 2. zz becomes the current label although no node matches, so nothing is
// selected and the edit box keeps its text.
const RestoreCase kRestoreCases[] = {
    {"SavedLabelSelected", true, true, "b", true, 4, "two"},
    {"LabelNamedLikeItsDocument", true, true, "notes", true, 5, "three"},
    {"SavedLabelNotAmongTheLabels", true, true, "zz", true, ui::kNoNode, "kept"},
    {"NoSavedLabel", true, true, "", false, ui::kNoNode, "kept"},
    {"SavedLabelNoLabelCanHave", true, true, Text("z\x1az"), false, ui::kNoNode, "kept"},
    {"NotRegistered", false, true, "b", false, ui::kNoNode, "kept"},
    {"FileMissing", true, false, "b", false, ui::kNoNode, "kept"},
};

class RestoreTest : public WorkspaceTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, RestoresTheSavedLabelOnlyWhenItCan) {
    const RestoreCase& c = GetParam();
    const Text other = WriteDocument("other.txt", {{"b", "other b"}});
    // The bytes are kept for comparison with the start-up backup, and are written only when the
    // case says the file exists.
    const Text notesBytes = DocumentBytes({{"a", "one"}, {"b", "two"}, {"notes", "three"}});
    const Text notes = PathOf("notes.txt");
    if (c.fileExists) {
        quorvel::testing::WriteBytes(notes, notesBytes);
    }
    // other.txt is registered first, so its b takes node 1 ahead of notes' b.
    Register({other});
    if (c.registered) {
        Register({notes});
    }
    WriteSettingValue(store::kCurrentLabelSetting, c.savedLabel);
    // The edit box text before the build; it stays wherever no label gets loaded.
    editBox_.WriteText("kept");
    workspace_.SetCurrentDocument(notes);

    workspace_.BuildTree();

    EXPECT_EQ(tree_.Selection(), c.selected);
    EXPECT_EQ(editBox_.ReadText(), c.editText);
    EXPECT_EQ(workspace_.CurrentLabel(), c.restored ? c.savedLabel : "");
    // The current document stays notes in every case, even when it is unregistered or its file is
    // missing.
    EXPECT_EQ(workspace_.CurrentDocument(), notes);
    EXPECT_EQ(captions_, c.restored ? std::vector<Text>{kTitle + notes} : std::vector<Text>{});
    workspace_.WaitForStartupBackup(); // copied off the window's thread
    const Text backup = store::BackupPath(notes, store::kStartupBackupPrefix);
    // The backup is made only when the label is restored, and it holds the file's bytes as written
    // above.
    EXPECT_EQ(store::FileExists(backup), c.restored);
    if (c.restored) {
        EXPECT_EQ(quorvel::testing::ReadBytes(backup), notesBytes);
    }
    // Node 2 is notes' document node, which exists only when notes is registered and its file
    // exists.
    if (c.registered && c.fileExists) {
        EXPECT_TRUE(tree_.widget()->isExpanded(
            ItemOf(2))); // the current document opens even without a label
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreTest, ::testing::ValuesIn(kRestoreCases), CaseName());

} // namespace
} // namespace quorvel::workspace::testing
