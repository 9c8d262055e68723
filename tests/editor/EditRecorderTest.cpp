#include "editor/EditRecorder.h"

#include "RecordingBoxFixture.h"
#include "ui/EditBox.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorvel::editor {
namespace {

class EditRecorderTest : public RecordingBoxFixture {
protected:
    void FocusBox() {
        box_.widget()->setFocus();
        ASSERT_TRUE(box_.HasInputFocus());
    }

    void FocusOther() {
        other_->setFocus();
        ASSERT_TRUE(other_->hasFocus());
        ASSERT_FALSE(box_.HasInputFocus());
    }

    void Type(const char* keys) { QTest::keyClicks(box_.widget(), QString::fromUtf8(keys)); }
};

TEST_F(EditRecorderTest, NothingIsRecordedBeforeTheSeedButTheFocusRuleHolds) {
    FocusBox();
    Type("ab");
    EXPECT_TRUE(edited_);
    EXPECT_EQ(history_.Count(), 1);
    EXPECT_EQ(history_.Position(), 0);

    recorder_.SeedHistory();
    EXPECT_EQ(history_.Count(), 1);
    EXPECT_EQ(history_.Position(), 1);
    EXPECT_EQ(history_.Entry(1).text, "ab");
    EXPECT_EQ(history_.Entry(1).caret, 0);
}

TEST_F(EditRecorderTest, TypingInTheBoxRecordsEveryKeyAndReportsAnEdit) {
    box_.WriteText("seed");
    recorder_.SeedHistory();
    FocusBox();
    box_.SetSelectionStart(4);
    Type("xyz");

    EXPECT_TRUE(edited_);
    ASSERT_EQ(history_.Count(), 4);
    EXPECT_EQ(history_.Position(), 4);
    EXPECT_EQ(history_.Entry(2).text, "seedx");
    EXPECT_EQ(history_.Entry(2).caret, 5);
    EXPECT_EQ(history_.Entry(4).text, "seedxyz");
    EXPECT_EQ(history_.Entry(4).caret, 7);

    // Three undos bring back the seed with the caret at 0; a fourth does nothing.
    for (int undo = 0; undo < 3; ++undo) {
        recorder_.UndoEdit();
    }
    EXPECT_EQ(box_.ReadText(), "seed");
    EXPECT_EQ(box_.SelectionStart(), 0);
    recorder_.UndoEdit();
    EXPECT_EQ(history_.Position(), 1);
    EXPECT_EQ(history_.Count(), 4);
}

TEST_F(EditRecorderTest, AProgramWriteFromAnotherControlIsRecordedButNoEdit) {
    FocusOther();
    box_.WriteText("first");
    recorder_.SeedHistory();
    box_.WriteText("second");
    box_.WriteText("second");

    EXPECT_FALSE(edited_);
    ASSERT_EQ(history_.Count(), 3);
    EXPECT_EQ(history_.Entry(2).text, "second");
    EXPECT_EQ(history_.Entry(3).text, "second");
}

TEST_F(EditRecorderTest, UndoAndRedoReportAnEditOnlyFromTheBox) {
    recorder_.SeedHistory();
    FocusOther();
    box_.WriteText("one");
    box_.WriteText("two");
    ASSERT_FALSE(edited_);

    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), "one");
    EXPECT_FALSE(edited_);
    recorder_.RedoEdit();
    EXPECT_EQ(box_.ReadText(), "two");
    EXPECT_FALSE(edited_);

    FocusBox();
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), "one");
    EXPECT_TRUE(edited_);
    // The writes of the undo and the redo added nothing.
    EXPECT_EQ(history_.Count(), 3);
    EXPECT_EQ(history_.Position(), 2);
    EXPECT_TRUE(history_.IsRecording());
}

TEST_F(EditRecorderTest, RedoRightAfterAChangeDoesNothing) {
    recorder_.SeedHistory();
    box_.WriteText("changed");
    recorder_.RedoEdit();
    EXPECT_EQ(box_.ReadText(), "changed");
    EXPECT_EQ(history_.Position(), 2);
}

TEST_F(EditRecorderTest, TypingAfterAnUndoAppendsAtTheEnd) {
    recorder_.SeedHistory();
    FocusBox();
    Type("abc");
    recorder_.UndoEdit();
    recorder_.UndoEdit();
    ASSERT_EQ(box_.ReadText(), "a");
    box_.SetSelectionStart(1);
    Type("X");
    EXPECT_EQ(history_.Count(), 5);
    EXPECT_EQ(history_.Position(), 5);
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), "abc");
}

// A find left a selection length written; the caret put back selects nothing, so the next key
// goes in beside the text rather than over it.
TEST_F(EditRecorderTest, TheRestoredCaretSelectsNothing) {
    box_.WriteText("0123456789");
    recorder_.SeedHistory();
    FocusBox();
    box_.SetSelectionStart(3);
    Type("XY"); // entries "012X3456789" caret 4 and "012XY3456789" caret 5

    // As a successful find does: the program writes a selection length.
    box_.SetSelectionLength(3);
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), "012X3456789");
    EXPECT_EQ(box_.SelectionStart(), 4);
    EXPECT_EQ(box_.SelectedText(), "");
    recorder_.RedoEdit();
    EXPECT_EQ(box_.SelectedText(), "");
    Type("Q");
    EXPECT_EQ(box_.ReadText(), "012XYQ3456789");
}

// Merged steps leave one write waiting; a plain step, a flush or a newer text settles it, and a
// newer text is never overwritten by the entry the merged steps had reached.
TEST_F(EditRecorderTest, MergedStepsWriteOnceAndNeverOverANewerText) {
    recorder_.SeedHistory();
    for (const char* text : {"one", "two", "three", "four"}) {
        box_.WriteText(text);
    }
    recorder_.UndoEdit(StepWrite::Merged);
    recorder_.UndoEdit(StepWrite::Merged);
    EXPECT_EQ(box_.ReadText(), "four");
    EXPECT_TRUE(recorder_.HasPendingWrite());
    recorder_.FlushPendingWrite();
    EXPECT_EQ(box_.ReadText(), "two");

    recorder_.UndoEdit(StepWrite::Merged);
    recorder_.UndoEdit(StepWrite::Now);
    EXPECT_EQ(box_.ReadText(), "");
    EXPECT_FALSE(recorder_.HasPendingWrite());

    recorder_.RedoEdit(StepWrite::Merged);
    box_.WriteText("another label"); // the program shows another text before the loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(box_.ReadText(), "another label");
    EXPECT_EQ(history_.Entry(history_.Position()).text, "another label");
}

} // namespace
} // namespace quorvel::editor
