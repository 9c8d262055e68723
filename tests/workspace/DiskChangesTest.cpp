// Another program changes the documents while the window is open: the tree follows the files,
// an unedited current label follows its section, and an edit is never written over the other
// program's change without asking.
#include "store/Document.h"
#include "support/CaseName.h"
#include "workspace/LabelCommands.h"
#include "workspace/WorkspaceFixture.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::CaseName;
using ui::MessageAnswer;

const Text kChangedElsewhere =
    "标签“b”已被其他程序修改。\n是：用编辑框中的文本覆盖它\n"
    "否：保留其他程序的修改，放弃编辑框中的修改\n取消：暂不保存，继续编辑";

// alpha.txt with a, b, c and beta.txt with x; b is loaded. Nodes: 0 alpha, 1 a, 2 b, 3 c; 4 beta,
// 5 x.
class DiskChangesTest : public WorkspaceTest {
protected:
    void SetUp() override {
        alpha_ = WriteDocument("alpha.txt", {{"a", "one"}, {"b", "two"}, {"c", "three"}});
        beta_ = WriteDocument("beta.txt", {{"x", "ex"}});
        Register({alpha_, beta_});
        workspace_.BuildTree();
        tree_.Expand(0);
        tree_.Select(2);
        ASSERT_EQ(editBox_.ReadText(), "two");
    }

    // As another program writes: a new file renamed over the old one.
    void WriteElsewhere(const Text& path, std::initializer_list<Section> sections) {
        quorvel::testing::WriteBytes(path + ".new", DocumentBytes(sections));
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    }

    Text Alpha() const { return quorvel::testing::ReadBytes(alpha_); }
    std::vector<Text> Messages() const {
        std::vector<Text> texts;
        for (const quorvel::testing::ShownDialog& shown : dialogs_.Shown()) {
            texts.push_back(shown.text + "|" + shown.title + "|" +
                            std::to_string(static_cast<int>(shown.style)));
        }
        return texts;
    }

    Text alpha_;
    Text beta_;
};

TEST_F(DiskChangesTest, TheTreeFollowsTheFilesAndKeepsTheSelectedLabel) {
    WriteElsewhere(alpha_, {{"new", "0"}, {"a", "one"}, {"b", "two"}});
    workspace_.RefreshFromDisk();

    EXPECT_EQ(TreeDump(), (std::vector<Text>{"1|alpha|1|2", "2|new|1|12", "2|a|1|12", "2|b|1|12",
                                             "1|beta|2|2", "2|x|2|12"}));
    EXPECT_EQ(tree_.Selection(), 3);
    EXPECT_TRUE(tree_.IsExpanded(0));
    EXPECT_EQ(workspace_.CurrentLabel(), "b");
    EXPECT_EQ(editBox_.ReadText(), "two");
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(DiskChangesTest, AnUneditedLabelFollowsItsSection) {
    WriteElsewhere(alpha_, {{"a", "one"}, {"b", "two, changed elsewhere"}, {"c", "three"}});
    workspace_.RefreshFromDisk();
    EXPECT_EQ(editBox_.ReadText(), "two, changed elsewhere");
    EXPECT_FALSE(Edited());

    // What the window now shows is what it expects on disk: typing and leaving saves unasked.
    TypeIntoEditBox("X");
    tree_.Select(3);
    EXPECT_EQ(Alpha(),
              DocumentBytes({{"a", "one"}, {"b", "Xtwo, changed elsewhere"}, {"c", "three"}}));
}

TEST_F(DiskChangesTest, AnUneditedLabelThatWentBelongsToNoLabel) {
    WriteElsewhere(alpha_, {{"a", "one"}, {"c", "three"}});
    workspace_.RefreshFromDisk();

    EXPECT_EQ(TreeDump(),
              (std::vector<Text>{"1|alpha|1|2", "2|a|1|12", "2|c|1|12", "1|beta|2|2", "2|x|2|12"}));
    EXPECT_EQ(tree_.Selection(), 0);
    EXPECT_EQ(workspace_.CurrentLabel(), "");
    EXPECT_EQ(editBox_.ReadText(), "two");
}

TEST_F(DiskChangesTest, AChangeToAnotherLabelIsKeptBesideTheEdit) {
    TypeIntoEditBox("X");
    WriteElsewhere(alpha_, {{"a", "one"}, {"b", "two"}, {"c", "three, changed elsewhere"}});
    workspace_.RefreshFromDisk(); // an edit is pending: the box is not reloaded
    EXPECT_EQ(editBox_.ReadText(), "Xtwo");

    tree_.Select(1);

    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(Alpha(),
              DocumentBytes({{"a", "one"}, {"b", "Xtwo"}, {"c", "three, changed elsewhere"}}));
}

// b is edited here while another program changes b's section; then the user moves to c.
struct ConflictCase {
    const char* name;
    MessageAnswer answer;
    Text sectionB;    // on disk afterwards
    int selection;    // the node selected afterwards
    Text box;         // what the edit box shows afterwards
    bool stillEdited; // the edit is still pending
};

const ConflictCase kConflictCases[] = {
    {"YesWritesTheEdit", MessageAnswer::Yes, "Xtwo", 3, "three", false},
    {"NoKeepsTheOtherChange", MessageAnswer::No, "TWO", 3, "three", false},
    {"CancelKeepsBothAndStays", MessageAnswer::Cancel, "TWO", 2, "Xtwo", true},
};

class ConflictTest : public DiskChangesTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ConflictTest, LeavingAnEditedLabelThatChangedElsewhereAsks) {
    const ConflictCase& c = GetParam();
    TypeIntoEditBox("X");
    WriteElsewhere(alpha_, {{"a", "one"}, {"b", "TWO"}, {"c", "three"}});
    dialogs_.ExpectMessage(c.answer);

    tree_.Select(3);

    EXPECT_EQ(Messages(), std::vector<Text>{kChangedElsewhere + "|提示：|35"});
    EXPECT_EQ(dialogs_.Shown().front().defaultAnswer, MessageAnswer::Cancel); // Enter keeps both
    EXPECT_EQ(store::ReadSection(alpha_, "b").text, c.sectionB);
    EXPECT_EQ(tree_.Selection(), c.selection);
    EXPECT_EQ(editBox_.ReadText(), c.box);
    EXPECT_EQ(Edited(), c.stillEdited);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConflictTest, ::testing::ValuesIn(kConflictCases), CaseName());

// 保存 asks the same; No shows the other program's text in place of the edit.
TEST_F(DiskChangesTest, SaveLabelAsksAndNoShowsTheOtherChange) {
    LabelCommands commands{workspace_, dialogs_};
    TypeIntoEditBox("X");
    WriteElsewhere(alpha_, {{"a", "one"}, {"c", "three"}, {"b", "TWO"}});
    dialogs_.ExpectMessage(MessageAnswer::No);

    commands.SaveLabel();

    EXPECT_EQ(Messages(), std::vector<Text>{kChangedElsewhere + "|提示：|35"});
    EXPECT_EQ(store::ReadSection(alpha_, "b").text, "TWO");
    EXPECT_EQ(editBox_.ReadText(), "TWO");
    EXPECT_FALSE(Edited());
}

// The other program deleted b while it was being edited: saving it would bring it back.
TEST_F(DiskChangesTest, ALabelDeletedElsewhereIsNotWrittenBackUnasked) {
    TypeIntoEditBox("X");
    WriteElsewhere(alpha_, {{"a", "one"}, {"c", "three"}});
    dialogs_.ExpectMessage(MessageAnswer::Yes);

    tree_.Select(1);

    EXPECT_EQ(Messages(), std::vector<Text>{kChangedElsewhere + "|提示：|35"});
    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "one"}, {"c", "three"}}) + "\r\n[#b]\r\nXtwo\r\n");
}

// Another program moved alpha.txt away while b was being edited: the question says the file is
// gone, Yes makes it anew at its place with b alone, and Cancel keeps the edit and changes
// nothing.
TEST_F(DiskChangesTest, ADocumentGoneElsewhereIsSaidToBeGone) {
    const Text moved = PathOf("moved.txt");
    const Text question =
        "文件“" + alpha_ +
        "”已被其他程序删除或移走。\n是：在原处新建这个文件，只保存编辑框中的这个标签\n"
        "否：放弃编辑框中的修改\n取消：暂不保存，继续编辑|提示：|35";
    TypeIntoEditBox("X");
    ASSERT_EQ(std::rename(alpha_.c_str(), moved.c_str()), 0);
    dialogs_.ExpectMessage(MessageAnswer::Cancel);
    dialogs_.ExpectMessage(MessageAnswer::Yes);

    tree_.Select(3);
    EXPECT_FALSE(store::FileExists(alpha_));
    EXPECT_EQ(editBox_.ReadText(), "Xtwo");
    EXPECT_TRUE(Edited());
    tree_.Select(3);

    EXPECT_EQ(Messages(), (std::vector<Text>{question, question}));
    EXPECT_EQ(Alpha(), "[#b]\r\nXtwo");
    EXPECT_EQ(quorvel::testing::ReadBytes(moved),
              DocumentBytes({{"a", "one"}, {"b", "two"}, {"c", "three"}}));
}

// Another program took c from the file while the window stayed active, so its node is still
// there: a click on it finds no section, and the tree follows the file right after.
TEST_F(DiskChangesTest, ALabelTakenElsewhereGoesWhenItIsClicked) {
    WriteElsewhere(alpha_, {{"a", "one"}, {"b", "two"}});
    tree_.Select(3);
    QCoreApplication::processEvents();

    EXPECT_EQ(TreeDump(),
              (std::vector<Text>{"1|alpha|1|2", "2|a|1|12", "2|b|1|12", "1|beta|2|2", "2|x|2|12"}));
    EXPECT_EQ(tree_.Selection(), 0);
    EXPECT_EQ(workspace_.CurrentLabel(), "");
    EXPECT_EQ(editBox_.ReadText(), "two"); // b's text, now belonging to no label
    EXPECT_TRUE(dialogs_.Shown().empty());
}

} // namespace
} // namespace quorvel::workspace::testing
