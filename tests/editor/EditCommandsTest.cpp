#include "editor/EditCommands.h"

#include "RecordingBoxFixture.h"
#include "editor/EditRecorder.h"
#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "ui/EditBox.h"
#include "ui/StatusBar.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quorvel::editor {
namespace {

using quorvel::testing::CaseName;
using quorvel::testing::CodePageScope;
using Command = void (EditCommands::*)();

// The edit box beside another control and a status bar in a shown, active window; the history
// seeded and recording, as after the main window's first activation. Events of the box and the
// recorder's reports of edits are counted.
class EditCommandsTest : public RecordingBoxFixture {
protected:
    EditCommandsTest() {
        window_.layout()->addWidget(statusBar_.widget());
        QObject::connect(&box_, &ui::EditBox::TextChanged, [this] { ++events_; });
    }

    void SetUp() override {
        RecordingBoxFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    // The text shown and recorded as the only entry, the box focused, nothing counted yet.
    void Start(const Text& text) {
        box_.WriteText(text);
        recorder_.SeedHistory();
        box_.widget()->setFocus();
        ASSERT_TRUE(box_.HasInputFocus());
        events_ = 0;
        edited_ = false;
    }

    static Text Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
    static void SetClipboard(const char* utf8) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8));
    }
    // Delivers what the command posted (the cut's Delete key).
    static void RunEventLoop() { QCoreApplication::processEvents(); }

    ui::StatusBar statusBar_{&window_};
    EditCommands commands_{box_, statusBar_};
    int events_ = 0;
};

// --- What each command does to the text, the clipboard and the history ----------------------

struct CommandCase {
    const char* name;
    Command command;
    const char* text;
    int selectionStart; // the selection, as the user drags it from start to end
    int selectionEnd;
    const char* clipboardBefore;
    const char* textAfter;
    const char* clipboardAfter;
    const char* selectedAfter;
    int entriesAdded; // one per change of the text, none when it stays
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

const CommandCase kCommandCases[] = {
    {"CopyPutsTheSelectionOnTheClipboard", &EditCommands::CopySelection, "one two", 4, 7, "old",
     "one two", "two", "two", 0},
    {"CopyWithNothingSelectedCopiesNothing", &EditCommands::CopySelection, "one two", 2, 2, "old",
     "one two", "old", "", 0},
    {"CutMovesTheSelectionToTheClipboard", &EditCommands::CutSelection, "one two", 3, 7, "old",
     "one", " two", "", 1},
    {"PasteReplacesTheSelection", &EditCommands::PasteClipboard, "one two", 0, 3, "три\r\n",
     "три\r\n two", "три\r\n", "", 1},
    {"PasteWithAnEmptyClipboardInsertsNothing", &EditCommands::PasteClipboard, "one", 1, 1, "",
     "one", "", "", 0},
    {"DeleteRemovesTheSelection", &EditCommands::DeleteSelection, "one two", 3, 7, "old", "one",
     "old", "", 1},
    {"DeleteWithNothingSelectedKeepsTheText", &EditCommands::DeleteSelection, "one", 1, 1, "old",
     "one", "old", "", 0},
    {"SelectAllSelectsTheWholeText", &EditCommands::SelectAll, "a\r\nb中", 1, 1, "old", "a\r\nb中",
     "old", "a\r\nb中", 0},
    {"SelectAllAndCopyLeavesTheWholeTextSelected", &EditCommands::SelectAllAndCopy, "a\r\nb中", 2,
     2, "old", "a\r\nb中", "a\r\nb中", "a\r\nb中", 0},
    {"UpperCaseOfTheSelection", &EditCommands::ToUpperCase, "one two", 4, 7, "old", "one TWO",
     "old", "", 1},
    {"LowerCaseOfTheWholeText", &EditCommands::ToLowerCase, "One TWO", 3, 3, "old", "one two",
     "old", "", 1},
    // Written back even when nothing changes, as every write of the whole text is.
    {"CaseOfAWholeTextWithoutLetters", &EditCommands::ToUpperCase, "12", 0, 0, "old", "12", "old",
     "", 1},
};

class CommandTest : public EditCommandsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, ChangesTheTextAndAddsOneEntryPerChange) {
    const CommandCase& c = GetParam();
    Start(c.text);
    SetClipboard(c.clipboardBefore);
    box_.SelectRange(c.selectionStart, c.selectionEnd);

    (commands_.*c.command)();
    RunEventLoop();

    EXPECT_EQ(box_.ReadText(), c.textAfter);
    EXPECT_EQ(Clipboard(), c.clipboardAfter);
    EXPECT_EQ(box_.SelectedText(), c.selectedAfter);
    EXPECT_EQ(history_.Count(), 1 + c.entriesAdded);
    EXPECT_EQ(events_, c.entriesAdded);
    EXPECT_EQ(edited_, c.entriesAdded > 0);
    EXPECT_EQ(history_.Entry(history_.Count()).text, c.textAfter);
}

INSTANTIATE_TEST_SUITE_P(EachCommand, CommandTest, ::testing::ValuesIn(kCommandCases), CaseName());

// --- Cut: a Delete key that arrives after the command ----------------------------------------

TEST_F(EditCommandsTest, CutCopiesAndItsDeleteKeyRemovesTheSelectionAfterTheCommand) {
    Start("one two");
    box_.SelectRange(3, 7);

    commands_.CutSelection();
    EXPECT_EQ(Clipboard(), " two");
    EXPECT_EQ(box_.ReadText(), "one two"); // the key is still on its way
    EXPECT_EQ(history_.Count(), 1);

    RunEventLoop();
    EXPECT_EQ(box_.ReadText(), "one");
    ASSERT_EQ(history_.Count(), 2);
    EXPECT_EQ(history_.Entry(2).text, "one");
    EXPECT_EQ(history_.Entry(2).caret, 3);
    EXPECT_TRUE(edited_);
}

TEST_F(EditCommandsTest, CutWithNothingSelectedDeletesTheNextCharacter) {
    Start("ab中c");
    SetClipboard("old");
    box_.SelectRange(2, 2);

    commands_.CutSelection();
    RunEventLoop();

    EXPECT_EQ(Clipboard(), "old");
    EXPECT_EQ(box_.ReadText(), "abc");
    EXPECT_EQ(history_.Count(), 2);
}

// The key goes where the focus is: another control does with it what it does with Delete, and the
// edit box keeps its text.
TEST_F(EditCommandsTest, CutFromAnotherControlCopiesTheBoxButDeletesThere) {
    Start("one two");
    box_.SelectRange(4, 7);
    other_->setText(QStringLiteral("xyz"));
    other_->setFocus();
    other_->setCursorPosition(1);
    ASSERT_TRUE(other_->hasFocus());

    commands_.CutSelection();
    RunEventLoop();

    EXPECT_EQ(Clipboard(), "two");
    EXPECT_EQ(box_.ReadText(), "one two");
    EXPECT_EQ(box_.SelectedText(), "two");
    EXPECT_EQ(other_->text(), QStringLiteral("xz"));
    EXPECT_EQ(history_.Count(), 1);
}

// --- Emptying the box ---------------------------------------------------------------------

TEST_F(EditCommandsTest, ClearEmptiesTheBoxWithoutAnEventOrAnEntry) {
    Start("first");
    box_.WriteText("second"); // entry 2; the box has the focus, so this is an edit
    edited_ = false;
    events_ = 0;

    commands_.ClearEditBox();

    EXPECT_EQ(box_.ReadText(), "");
    EXPECT_EQ(events_, 0);
    EXPECT_FALSE(edited_);
    ASSERT_EQ(history_.Count(), 2);
    EXPECT_EQ(history_.Entry(2).text, "second");
    // The last entry still holds the text before: the undo goes to the one before it.
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), "first");
}

// --- Upper and lower case --------------------------------------------------------------------

enum class Target { Upper, Lower };

struct CaseCase {
    const char* name;
    CodePage codePage;
    Target target;
    Text text;
    int selectionStart; // equal to selectionEnd: nothing selected, the whole text converts
    int selectionEnd;
    Text converted;
    int caret; // after the command
};

void PrintTo(const CaseCase& c, std::ostream* out) {
    *out << c.name;
}

// "ab中c" in each code page: 中 is E4 B8 AD in UTF-8 and D6 D0 in code page 936. 0x81 0x61 is one
// character of code page 936 whose second byte is the letter a; it stays.
const CaseCase kCaseCases[] = {
    {"Utf8SelectionToUpper", CodePage::Utf8, Target::Upper,
     "ab\xE4\xB8\xAD"
     "c",
     0, 6,
     "AB\xE4\xB8\xAD"
     "C",
     6},
    {"Utf8WholeTextToUpper", CodePage::Utf8, Target::Upper,
     "ab\xE4\xB8\xAD"
     "c",
     3, 3,
     "AB\xE4\xB8\xAD"
     "C",
     0},
    {"Utf8PartOfTheTextToLower", CodePage::Utf8, Target::Lower,
     "AB\xE4\xB8\xAD"
     "CD",
     1, 6,
     "Ab\xE4\xB8\xAD"
     "cD",
     6},
    {"GbkSelectionToUpper", CodePage::Gbk, Target::Upper,
     "ab\xD6\xD0"
     "c",
     0, 5,
     "AB\xD6\xD0"
     "C",
     5},
    {"GbkWholeTextToUpper", CodePage::Gbk, Target::Upper,
     "ab\xD6\xD0"
     "c",
     5, 5,
     "AB\xD6\xD0"
     "C",
     0},
    {"GbkTrailByteLetterStaysInTheSelection", CodePage::Gbk, Target::Upper,
     "ab\x81"
     "ac",
     1, 5,
     "aB\x81"
     "aC",
     5},
    {"GbkTrailByteLetterStaysInTheWholeText", CodePage::Gbk, Target::Lower,
     "AB\x81"
     "AC",
     0, 0,
     "ab\x81"
     "Ac",
     0},
};

class CaseConversionTest : public EditCommandsTest,
                           public ::testing::WithParamInterface<CaseCase> {};

TEST_P(CaseConversionTest, ConvertsOnlyAsciiLettersAndPlacesTheCaret) {
    const CaseCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    Start(c.text);
    box_.SelectRange(c.selectionStart, c.selectionEnd);

    if (c.target == Target::Upper) {
        commands_.ToUpperCase();
    } else {
        commands_.ToLowerCase();
    }

    EXPECT_EQ(box_.ReadText(), c.converted);
    EXPECT_EQ(box_.SelectionStart(), c.caret);
    EXPECT_EQ(box_.SelectedText(), "");
    ASSERT_EQ(history_.Count(), 2);
    EXPECT_EQ(history_.Entry(2).text, c.converted);
    // Either way the history takes it back.
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(BothCodePages, CaseConversionTest, ::testing::ValuesIn(kCaseCases),
                         CaseName());

// A converted selection enters the control's own undo; a deleted one does not.
TEST_F(EditCommandsTest, AConvertedSelectionCanBeUndoneByTheControlItself) {
    Start("one two");
    QTextDocument& document = *box_.widget()->document();
    ASSERT_FALSE(document.isUndoAvailable());
    box_.SelectRange(0, 3);

    commands_.ToUpperCase();
    ASSERT_EQ(box_.ReadText(), "ONE two");
    ASSERT_TRUE(document.isUndoAvailable());
    box_.widget()->undo();

    EXPECT_EQ(box_.ReadText(), "one two");
    EXPECT_EQ(history_.Count(), 3); // the control's undo is a change like any other
    EXPECT_EQ(history_.Entry(3).text, "one two");
}

TEST_F(EditCommandsTest, ADeletedSelectionIsNotInTheControlsUndo) {
    Start("one two");
    box_.SelectRange(0, 4);

    commands_.DeleteSelection();

    EXPECT_EQ(box_.ReadText(), "two");
    EXPECT_FALSE(box_.widget()->document()->isUndoAvailable());
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), "one two");
}

// --- Line and column in the status bar -------------------------------------------------------

struct CaretCase {
    const char* name;
    Text text;
    int selectionStart;
    int selectionEnd; // a selection reports its start, wherever the drag ended
    const char* shown;
};

void PrintTo(const CaretCase& c, std::ostream* out) {
    *out << c.name;
}

// One line of ten bytes repeated: byte 70005 is in line 7000, column 5, beyond what 16 bits hold.
Text TenByteLines(int count) {
    Text text;
    for (int i = 0; i < count; ++i) {
        text += "abcdefgh\r\n";
    }
    return text;
}

const CaretCase kCaretCases[] = {
    {"FirstCharacterOfTheThirdLine", "one\r\ntwo\r\nthree", 10, 10, "行号:2 列号:0"},
    {"LineFeedLines", "one\ntwo\nthree", 9, 9, "行号:2 列号:1"},
    {"ColumnCountsBytes", "x\r\n中文ab", 9, 9, "行号:1 列号:6"},
    {"StartOfTheText", "one\r\ntwo", 0, 0, "行号:0 列号:0"},
    {"EndOfTheText", "one\r\ntwo", 8, 8, "行号:1 列号:3"},
    {"SelectionDraggedDownReportsItsStart", "one\r\ntwo\r\nthree", 1, 12, "行号:0 列号:1"},
    {"SelectionDraggedUpReportsItsStart", "one\r\ntwo\r\nthree", 12, 6, "行号:1 列号:1"},
    {"BeyondSixtyFourKibibytes", TenByteLines(8000), 70005, 70005, "行号:7000 列号:5"},
    {"SelectionBeyondSixtyFourKibibytes", TenByteLines(8000), 70012, 65540, "行号:6554 列号:0"},
};

class CaretPositionTest : public EditCommandsTest,
                          public ::testing::WithParamInterface<CaretCase> {};

TEST_P(CaretPositionTest, ShowsTheLineAndColumnOfTheSelectionStart) {
    const CaretCase& c = GetParam();
    Start(c.text);
    box_.SelectRange(c.selectionStart, c.selectionEnd);

    commands_.ShowCaretPosition();

    EXPECT_EQ(statusBar_.ReadPane(1), c.shown);
    EXPECT_EQ(history_.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, CaretPositionTest, ::testing::ValuesIn(kCaretCases),
                         CaseName());

// While the box wraps, each wrapped piece of a line is a line; with the horizontal scroll bar the
// text's own lines are the lines again.
TEST_F(EditCommandsTest, WrappedPiecesCountAsLinesUntilTheScrollBarIsShown) {
    Text longLine;
    for (int i = 0; i < 60; ++i) {
        longLine += "word ";
    }
    Start(longLine + "\r\nnext");
    box_.SelectRange(static_cast<int>(longLine.size()) + 2, -1); // "next"
    box_.widget()->document()->documentLayout()->blockBoundingRect(
        box_.widget()->document()->firstBlock());
    const int pieces = box_.widget()->document()->firstBlock().layout()->lineCount();
    ASSERT_GT(pieces, 1);

    commands_.ShowCaretPosition();
    EXPECT_EQ(statusBar_.ReadPane(1), "行号:" + std::to_string(pieces) + " 列号:0");

    commands_.ShowHorizontalScrollBar();
    commands_.ShowCaretPosition();
    EXPECT_EQ(statusBar_.ReadPane(1), "行号:1 列号:0");
    EXPECT_EQ(box_.widget()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box_.ReadText(), longLine + "\r\nnext");
    EXPECT_EQ(history_.Count(), 1);
    EXPECT_EQ(events_, 0);
}

} // namespace
} // namespace quorvel::editor
