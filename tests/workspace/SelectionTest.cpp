#include "store/Document.h"
#include "support/CaseName.h"
#include "text/Words.h"
#include "workspace/WorkspaceFixture.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::CaseName;

// alpha.txt with a, b, c and beta.txt with x. Nodes: 0 alpha, 1 a, 2 b, 3 c; 4 beta, 5 x.
class SelectionTest : public WorkspaceTest {
protected:
    void SetUp() override {
        alpha_ = WriteDocument("alpha.txt", {{"a", "one"}, {"b", "two"}, {"c", "three"}});
        beta_ = WriteDocument("beta.txt", {{"x", "ex"}});
        Register({alpha_, beta_});
    }
    // Start-up with alpha current and its label a restored and selected.
    void StartWithLabelA() {
        workspace_.SetCurrentDocument(alpha_);
        WriteSettingValue(store::kCurrentLabelSetting, "a");
        workspace_.BuildTree();
        ASSERT_EQ(tree_.Selection(), 1);
        captions_.clear();
    }
    Text Alpha() const { return quorvel::testing::ReadBytes(alpha_); }

    const Text alphaBytes_ = DocumentBytes({{"a", "one"}, {"b", "two"}, {"c", "three"}});
    Text alpha_;
    Text beta_;
};

TEST_F(SelectionTest, SwitchingLabelsSavesTheEditedOne) {
    workspace_.BuildTree();
    tree_.Select(1);
    EXPECT_EQ(workspace_.CurrentDocument(), alpha_);
    EXPECT_EQ(captions_, std::vector<Text>{kTitle + alpha_});
    EXPECT_EQ(editBox_.ReadText(), "one");
    EXPECT_FALSE(Edited()); // showing a label from the tree is no edit
    TypeIntoEditBox("X");
    ASSERT_TRUE(Edited());

    tree_.Select(2);

    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "Xone"}, {"b", "two"}, {"c", "three"}}));
    EXPECT_FALSE(Edited());
    EXPECT_EQ(workspace_.CurrentLabel(), "b");
    EXPECT_EQ(editBox_.ReadText(), "two");
    EXPECT_EQ(captions_.size(), 1u); // the same document: the caption stays
}

// A line typed into a label without breaks of its own breaks as the label's header line does,
// so a document written with LF alone stays so.
TEST_F(SelectionTest, TypedLinesBreakAsTheirDocumentDoes) {
    const Text lf = dir_.File("lf.txt");
    quorvel::testing::WriteBytes(lf, "[#p]\nP1\n[#q]\nQ1\n");
    Register({alpha_, beta_, lf});
    workspace_.BuildTree();
    ASSERT_EQ(tree_.NodeText(7), "p");
    const auto typeLine = [this](const char* keys) {
        TypeIntoEditBox(keys);
        editBox_.widget()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(editBox_.widget(), Qt::Key_Return);
        FocusTree();
    };

    tree_.Select(7);
    typeLine("X");
    tree_.Select(1); // a of alpha, whose breaks are CR LF
    typeLine("Y");
    tree_.Select(2);

    EXPECT_EQ(quorvel::testing::ReadBytes(lf), "[#p]\nX\nP1\n[#q]\nQ1\n");
    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "Y\r\none"}, {"b", "two"}, {"c", "three"}}));
}

TEST_F(SelectionTest, MovingToAnotherDocumentSavesIntoTheOneLeft) {
    StartWithLabelA();
    TypeIntoEditBox("X");

    tree_.Select(5);

    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "Xone"}, {"b", "two"}, {"c", "three"}}));
    EXPECT_EQ(quorvel::testing::ReadBytes(beta_), DocumentBytes({{"x", "ex"}}));
    EXPECT_EQ(workspace_.CurrentDocument(), beta_);
    EXPECT_EQ(Setting(store::kCurrentDocumentSetting), beta_);
    EXPECT_EQ(captions_, std::vector<Text>{kTitle + beta_});
    EXPECT_EQ(workspace_.CurrentLabel(), "x");
    EXPECT_EQ(editBox_.ReadText(), "ex");
}

// Undo stays within the text on screen: after moving from a to b, Ctrl+Z never brings a's text
// into b's box, where the next auto-save would write it into b's section.
TEST_F(SelectionTest, UndoNeverReachesTheLabelLeft) {
    StartWithLabelA();
    recorder_.SeedHistory();
    TypeIntoEditBox("X");
    tree_.Select(2);
    ASSERT_EQ(editBox_.ReadText(), "two");

    recorder_.UndoEdit();
    EXPECT_EQ(editBox_.ReadText(), "two");

    TypeIntoEditBox("YZ");
    recorder_.UndoEdit();
    recorder_.UndoEdit();
    recorder_.UndoEdit();
    EXPECT_EQ(editBox_.ReadText(), "two");
    recorder_.RedoEdit();
    EXPECT_EQ(editBox_.ReadText(), "Ytwo");

    tree_.Select(3);
    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "Xone"}, {"b", "Ytwo"}, {"c", "three"}}));
}

// A label whose section is missing keeps the text on screen as its own; undo then stays within
// what is done to it from there on.
TEST_F(SelectionTest, UndoStopsWhereALabelWithoutSectionTookOverTheText) {
    quorvel::testing::WriteBytes(alpha_, DocumentBytes({{"a", "one"}}) + "\r\n[#gone]");
    StartWithLabelA();
    recorder_.SeedHistory();
    TypeIntoEditBox("X");
    quorvel::testing::WriteBytes(alpha_, DocumentBytes({{"a", "one"}})); // "gone" went
    tree_.Select(2);
    ASSERT_EQ(workspace_.CurrentLabel(), "gone");
    ASSERT_EQ(editBox_.ReadText(), "Xone");

    recorder_.UndoEdit();
    EXPECT_EQ(editBox_.ReadText(), "Xone");
}

TEST_F(SelectionTest, DocumentNodeEmptiesTheLabelAndKeepsTheText) {
    StartWithLabelA();
    tree_.Select(0);
    EXPECT_EQ(workspace_.CurrentLabel(), "");
    EXPECT_EQ(editBox_.ReadText(), "one");
    TypeIntoEditBox("X");
    // No label was current: the text belongs to none, so leaving it asks. No drops it.
    dialogs_.ExpectMessage(ui::MessageAnswer::No);

    tree_.Select(2);

    EXPECT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(Alpha(), alphaBytes_);
    EXPECT_FALSE(Edited());
    EXPECT_EQ(editBox_.ReadText(), "two");

    tree_.Select(3); // b was loaded, not edited: nothing is written into it
    EXPECT_EQ(Alpha(), alphaBytes_);
}

TEST_F(SelectionTest, EmptiedEditBoxSavesNothingAndClearsTheFlag) {
    StartWithLabelA();
    EmptyEditBox();
    ASSERT_EQ(editBox_.ReadText(), "");
    ASSERT_TRUE(Edited());

    tree_.Select(2);

    EXPECT_EQ(Alpha(), alphaBytes_);
    EXPECT_FALSE(Edited());
}

// With the switch off, leaving an edited label asks whether to save it: nothing typed goes
// without a word.
struct SwitchOffCase {
    const char* name;
    ui::MessageAnswer answer;
    Text alphaAfter;
    Text box;
    Text label;
    int selection;
};

void PrintTo(const SwitchOffCase& c, std::ostream* os) {
    *os << c.name;
}

const SwitchOffCase kSwitchOffCases[] = {
    {"YesSavesAndLoads", ui::MessageAnswer::Yes,
     DocumentBytes({{"a", "Xone"}, {"b", "two"}, {"c", "three"}}), "two", "b", 2},
    {"NoLetsTheEditGoAndLoads", ui::MessageAnswer::No,
     DocumentBytes({{"a", "one"}, {"b", "two"}, {"c", "three"}}), "two", "b", 2},
    {"CancelKeepsTheEditAndTheSelection", ui::MessageAnswer::Cancel,
     DocumentBytes({{"a", "one"}, {"b", "two"}, {"c", "three"}}), "Xone", "a", 1},
};

class SwitchOffTest : public SelectionTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(SwitchOffTest, LeavingAnEditedLabelAsks) {
    const SwitchOffCase& c = GetParam();
    StartWithLabelA();
    workspace_.SetAutoSaveSwitch(false);
    TypeIntoEditBox("X");
    dialogs_.ExpectMessage(c.answer);

    tree_.Select(2);

    EXPECT_EQ(DialogLog(), std::vector<Text>{"message|自动保存已关闭，标签“a”的修改还没有保存。"
                                             "要保存吗？|提示：|35"});
    EXPECT_EQ(Alpha(), c.alphaAfter);
    EXPECT_EQ(editBox_.ReadText(), c.box);
    EXPECT_EQ(workspace_.CurrentLabel(), c.label);
    EXPECT_EQ(tree_.Selection(), c.selection);
    EXPECT_EQ(Edited(), c.selection == 1); // a kept edit is still pending
}

INSTANTIATE_TEST_SUITE_P(Answers, SwitchOffTest, ::testing::ValuesIn(kSwitchOffCases), CaseName());

// Nothing is asked when nothing would be lost, and the switch turned on again saves as before.
TEST_F(SelectionTest, SwitchOffAsksNothingWithoutAnEdit) {
    StartWithLabelA();
    workspace_.SetAutoSaveSwitch(false);

    tree_.Select(2);
    EXPECT_TRUE(DialogLog().empty());

    TypeIntoEditBox("Y");
    workspace_.ToggleAutoSave();
    tree_.Select(3); // the label current when the switch came on is the one saved

    EXPECT_TRUE(DialogLog().empty());
    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "one"}, {"b", "Ytwo"}, {"c", "three"}}));
    EXPECT_FALSE(Edited());
}

TEST_F(SelectionTest, LabelWithoutSectionKeepsTheTextAndGetsItAppended) {
    StartWithLabelA();
    const int added = tree_.AddNode(0, "new", ui::kLabelImage, 1); // as a label command would
    ASSERT_EQ(added, 4);

    tree_.Select(added);
    EXPECT_EQ(workspace_.CurrentLabel(), "new");
    EXPECT_EQ(editBox_.ReadText(), "one");
    TypeIntoEditBox("Z");
    tree_.Select(2);

    EXPECT_EQ(Alpha(), alphaBytes_ + "\r\n[#new]\r\nZone\r\n");
}

// A header line typed into a label opens a section of its own once the label is saved: the tree
// shows the new label at once, and a label still current shows only what its section now holds,
// so that saving it again writes the typed section no second time.
class TypedHeaderLineTest : public SelectionTest {
protected:
    // Types a line "[#d]" and a line "four" after a's text.
    void TypeHeaderLineIntoA() {
        StartWithLabelA();
        ShowWindow();
        editBox_.widget()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(editBox_.widget(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editBox_.widget(), Qt::Key_Return);
        QTest::keyClicks(editBox_.widget(), QStringLiteral("[#d]"));
        QTest::keyClick(editBox_.widget(), Qt::Key_Return);
        QTest::keyClicks(editBox_.widget(), QStringLiteral("four"));
        FocusTree();
    }
    std::vector<Text> LabelsOfAlpha() const {
        std::vector<Text> labels;
        for (int child = 1; child <= tree_.ChildCount(0); ++child) {
            labels.push_back(tree_.NodeText(child));
        }
        return labels;
    }
    const Text split_ = DocumentBytes({{"a", "one"}, {"d", "four"}, {"b", "two"}, {"c", "three"}});
};

TEST_F(TypedHeaderLineTest, LeavingTheLabelShowsTheNewOneInTheTree) {
    TypeHeaderLineIntoA();

    tree_.Select(2); // b
    QCoreApplication::processEvents();

    EXPECT_EQ(Alpha(), split_);
    EXPECT_EQ(LabelsOfAlpha(), (std::vector<Text>{"a", "d", "b", "c"}));
    EXPECT_EQ(workspace_.CurrentLabel(), "b");
    EXPECT_EQ(tree_.NodeText(tree_.Selection()), "b");
    EXPECT_EQ(editBox_.ReadText(), "two");
}

TEST_F(TypedHeaderLineTest, SavingTheLabelShowsWhatItHoldsNow) {
    TypeHeaderLineIntoA();

    ASSERT_EQ(workspace_.SaveCurrentLabel(), SaveResult::Saved);
    QCoreApplication::processEvents();

    EXPECT_EQ(Alpha(), split_);
    EXPECT_EQ(editBox_.ReadText(), "one");
    EXPECT_EQ(LabelsOfAlpha(), (std::vector<Text>{"a", "d", "b", "c"}));
    EXPECT_EQ(workspace_.CurrentLabel(), "a");
    EXPECT_EQ(tree_.NodeText(tree_.Selection()), "a");

    TypeIntoEditBox("X");
    tree_.Select(tree_.Count() - 1); // c
    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "Xone"}, {"d", "four"}, {"b", "two"}, {"c", "three"}}));
    EXPECT_EQ(DialogLog(), std::vector<Text>{}); // no question about another program's change
}

// A current label no section can be written under is never saved as if it were: the text stays,
// the tree stays, and the user is told why.
TEST_F(SelectionTest, ALabelNoSectionCanHaveKeepsTheTextAndSaysWhy) {
    StartWithLabelA();
    workspace_.SetCurrentLabel(Text("z\x1az"));
    TypeIntoEditBox("X");
    dialogs_.ExpectMessage(ui::MessageAnswer::Ok);

    tree_.Select(2);

    EXPECT_EQ(DialogLog(),
              std::vector<Text>{"message|标签不能包含换行符、零字节或 0x1A|错误：|48"});
    EXPECT_EQ(Alpha(), alphaBytes_);
    EXPECT_EQ(editBox_.ReadText(), "Xone");
    EXPECT_EQ(tree_.Selection(), 1);
    EXPECT_TRUE(Edited());
}

TEST_F(SelectionTest, ArrowKeysLoadEachLabelPassedAndSaveBeforeEachMove) {
    StartWithLabelA();
    struct Step {
        Text label;
        Text text;
        Text document;
    };
    const Step steps[] = {{"b", "two", alpha_}, {"c", "three", alpha_}, {"", "kthree", beta_}};
    for (const Step& step : steps) {
        TypeIntoEditBox("k");
        QTest::keyClick(tree_.widget(), Qt::Key_Down);
        EXPECT_EQ(workspace_.CurrentLabel(), step.label);
        EXPECT_EQ(editBox_.ReadText(), step.text);
        EXPECT_EQ(workspace_.CurrentDocument(), step.document);
    }
    EXPECT_EQ(tree_.Selection(), 4);
    EXPECT_EQ(Alpha(), DocumentBytes({{"a", "kone"}, {"b", "ktwo"}, {"c", "kthree"}}));
}

enum class Switch { On, Off };

struct CloseCase {
    const char* name;
    int selected;
    Text recordedLabel;
    Text alphaAfter;
    std::vector<ui::MessageAnswer> answers; // to the question about the typed text
    Switch autoSave = Switch::On;
    CloseOutcome outcome = CloseOutcome::Close;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

const CloseCase kCloseCases[] = {
    {"LabelCurrent", 2, "b", DocumentBytes({{"a", "one"}, {"b", "Xtwo"}, {"c", "three"}}), {}},
    // The typed text belongs to no label: closing asks, and No closes without it.
    {"DocumentNodeSelected",
     0,
     "old",
     DocumentBytes({{"a", "one"}, {"b", "two"}, {"c", "three"}}),
     {ui::MessageAnswer::No}},
    // With auto-save off closing asks about the edited label: Yes saves it, Cancel stays open.
    {"SwitchOffYesSaves",
     2,
     "b",
     DocumentBytes({{"a", "one"}, {"b", "Xtwo"}, {"c", "three"}}),
     {ui::MessageAnswer::Yes},
     Switch::Off},
    {"SwitchOffCancelKeepsTheWindow",
     2,
     "old",
     DocumentBytes({{"a", "one"}, {"b", "two"}, {"c", "three"}}),
     {ui::MessageAnswer::Cancel},
     Switch::Off,
     CloseOutcome::KeepOpen},
};

class SaveOnCloseTest : public SelectionTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SaveOnCloseTest, SavesAndRecordsOnlyACurrentLabel) {
    const CloseCase& c = GetParam();
    workspace_.BuildTree();
    tree_.Select(2);
    tree_.Select(c.selected);
    WriteSettingValue(store::kCurrentLabelSetting, "old");
    workspace_.SetAutoSaveSwitch(c.autoSave == Switch::On);
    TypeIntoEditBox("X");
    for (ui::MessageAnswer answer : c.answers) {
        dialogs_.ExpectMessage(answer);
    }

    EXPECT_EQ(workspace_.SaveOnClose(), c.outcome);

    EXPECT_EQ(Setting(store::kCurrentLabelSetting), c.recordedLabel);
    EXPECT_EQ(Alpha(), c.alphaAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveOnCloseTest, ::testing::ValuesIn(kCloseCases), CaseName());

TEST_F(SelectionTest, SwitchIsWrittenOnlyWhenToggled) {
    std::vector<bool> shown;
    QObject::connect(&workspace_, &Workspace::AutoSaveSwitchChanged,
                     [&shown](bool on) { shown.push_back(on); });

    workspace_.SetAutoSaveSwitch(false);
    EXPECT_EQ(Setting(store::kAutoSaveSetting, "unset"), "unset");
    workspace_.ToggleAutoSave();
    EXPECT_TRUE(workspace_.IsAutoSaveOn());
    EXPECT_EQ(Setting(store::kAutoSaveSetting), text::BoolWord(true));
    workspace_.ToggleAutoSave();
    EXPECT_FALSE(workspace_.IsAutoSaveOn());
    EXPECT_EQ(Setting(store::kAutoSaveSetting), text::BoolWord(false));

    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace quorvel::workspace::testing
