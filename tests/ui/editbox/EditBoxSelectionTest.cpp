/*
 * Checks how EditBox turns Qt's character-based caret, selection and layout into byte offsets of
 * the active code page. Parameterized caret cases press Right and compare each reported start with
 * an expected byte offset, then write those offsets back and expect the same values. Fixed tests
 * cover offsets that fall inside a character or a CRLF, the remembered selection length, clamping,
 * bounds packed into two 16-bit halves, displayed line numbers with and without wrapping, and the
 * highlight colour without focus. Each case holds a CodePageScope until it returns, so every
 * conversion it makes uses that case's code page.
 */
#include "EditBoxFixture.h"
#include "support/CaseName.h"
#include "support/CodePageScope.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::ui::testing {
namespace {

using quorvel::testing::CaseName;
using quorvel::testing::CodePageScope;

struct CaretCase {
    const char* name;
    CodePage codePage;
    std::string text;
    std::vector<std::int32_t> offsets; // after each press of Right, from 0
};

// gtest uses this overload to print a case by its name instead of dumping its byte string.
void PrintTo(const CaretCase& c, std::ostream* out) {
    *out << c.name;
}

class CaretOffsetTest : public EditBoxFixture, public ::testing::WithParamInterface<CaretCase> {};

// Qt moves the caret by characters; the offsets read back count bytes of the code page.
TEST_P(CaretOffsetTest, SelectionStartCountsBytes) {
    const CaretCase& c = GetParam();
    // The scope object is named so that it lives to the end of the test, covering both the key
    // presses and the written offsets below.
    const CodePageScope scope(c.codePage);
    Start(c.text);
    EXPECT_EQ(box_.SelectionStart(), 0);
    for (const std::int32_t offset : c.offsets) {
        Key(Qt::Key_Right);
        EXPECT_EQ(box_.SelectionStart(), offset);
    }
    // And written offsets land on the same characters.
    for (const std::int32_t offset : c.offsets) {
        // Every offset in the list is a character boundary, so nothing may be moved to an earlier
        // start on the way back.
        box_.SetSelectionStart(offset);
        EXPECT_EQ(box_.SelectionStart(), offset);
    }
}

// Worked offsets: in "a\r\nb\nc" one Right press crosses the two-byte CRLF (1 to 3) but only one
// byte for the lone LF (4 to 5); in UTF-8 the three-, two- and four-byte characters give 3, 7 and
// 11. In the invalid case each byte of the truncated sequence is stepped over on its own, and in
// the GBK case the final pair is too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaretOffsetTest,
    ::testing::Values(CaretCase{"CrLfCountsTwo", CodePage::Utf8, "a\r\nb\nc", {1, 3, 4, 5, 6}},
                      CaretCase{"Utf8Characters",
                                CodePage::Utf8,
                                "\xE4\xB8\xAD\r\n\xC3\xA9\xF0\x9F\x98\x80z",
                                {3, 5, 7, 11, 12}},
                      CaretCase{
                          "InvalidBytesCountOne", CodePage::Utf8, "\xE4\xB8|\x80", {1, 2, 3, 4}},
                      CaretCase{"GbkCharacters",
                                CodePage::Gbk,
                                "\xD6\xD0"
                                "a\r\n\xA1\xA0",
                                {2, 3, 5, 6, 7}}),
    CaseName());

using EditBoxSelectionTest = EditBoxFixture;

// In "a\r\n中b" byte 2 lies between CR and LF and goes to 1; bytes 3 to 5 hold 中, so 5 goes to 3. A
// range 4..6 becomes 3..6 and selects 中, while 3..5 becomes 3..3 and selects nothing.
TEST_F(EditBoxSelectionTest, OffsetsInsideACharacterOrABreakGoToItsStart) {
    Start("a\r\n\xE4\xB8\xAD"
          "b");
    box_.SetSelectionStart(2);
    EXPECT_EQ(box_.SelectionStart(), 1);
    box_.SetSelectionStart(5);
    EXPECT_EQ(box_.SelectionStart(), 3);
    box_.SelectRange(4, 6);
    EXPECT_EQ(box_.SelectedText(), "\xE4\xB8\xAD");
    box_.SelectRange(3, 5);
    EXPECT_EQ(box_.SelectedText(), "");
}

// SetSelectionStart reuses the last written length: start 4 with length 3 gives "456", and start
// 10 then gives "abc". The caret is then moved to 0, yet the next length counts from 10.
TEST_F(EditBoxSelectionTest, WrittenStartSelectsTheLastWrittenLength) {
    Start("0123456789abcdefghij");
    box_.SetSelectionStart(4);
    EXPECT_EQ(box_.SelectedText(), "") << "no length written yet";
    box_.SetSelectionLength(3);
    EXPECT_EQ(box_.SelectedText(), "456");
    box_.SetSelectionStart(10);
    EXPECT_EQ(box_.SelectionStart(), 10);
    EXPECT_EQ(box_.SelectedText(), "abc");
    // The length counts from the start last written, wherever the caret went since.
    PlaceCaret(0);
    box_.SetSelectionLength(2);
    EXPECT_EQ(box_.SelectedText(), "ab");
    // A whole-text write keeps both.
    box_.WriteText("ABCDEFGHIJKLMNOPQRST");
    box_.SetSelectionStart(1);
    EXPECT_EQ(box_.SelectedText(), "BC");
}

// Starts are clamped to 0..size and the end to the text's end, so start 5 with length 2 selects
// only "f".
TEST_F(EditBoxSelectionTest, WrittenStartIsClampedToTheText) {
    Start("abcdef");
    box_.SetSelectionLength(2);
    box_.SetSelectionStart(-5);
    EXPECT_EQ(box_.SelectionStart(), 0);
    EXPECT_EQ(box_.SelectedText(), "ab");
    box_.SetSelectionStart(5);
    EXPECT_EQ(box_.SelectedText(), "f");
    box_.SetSelectionStart(100);
    EXPECT_EQ(box_.SelectionStart(), 6);
    EXPECT_EQ(box_.SelectedText(), "");
}

// A packed value of 0 means both the start and the end are at byte 0.
TEST_F(EditBoxSelectionTest, WriteLeavesTheCaretAtZeroWithNothingSelected) {
    Start("abc\r\ndef");
    box_.SelectRange(2, 7);
    box_.WriteText("xyz\r\nuvw");
    EXPECT_EQ(box_.SelectionStart(), 0);
    EXPECT_EQ(box_.SelectedText(), "");
    EXPECT_EQ(box_.PackedSelectionBounds(), 0u);
}

TEST_F(EditBoxSelectionTest, SelectRangeToMinusOneSelectsToTheEnd) {
    Start("ab\r\ncd");
    box_.SelectRange(0, -1);
    EXPECT_EQ(box_.SelectedText(), "ab\r\ncd");
    box_.SelectRange(-1, 0);
    EXPECT_EQ(box_.SelectedText(), "");
}

// The low half holds start % 65536 and the high half end % 65536: 65540 becomes 4, 65600 becomes
// 64, and 65536 becomes 0 in both halves. Bytes 65536 and 65537 are the CRLF, so the y's start at
// 65538.
TEST_F(EditBoxSelectionTest, PackedSelectionBoundsHoldStartAndEndModulo65536) {
    struct Case {
        std::int32_t start;
        std::int32_t end;
        std::uint32_t packed;
    };
    Start(std::string(65536, 'x') + "\r\n" + std::string(100, 'y'));
    for (const Case c : {Case{3, 9, 3u | 9u << 16}, Case{65530, 65540, 65530u | 4u << 16},
                         Case{65536, 65536, 0u}, Case{65538, 65600, 2u | 64u << 16}}) {
        box_.SelectRange(c.start, c.end);
        EXPECT_EQ(box_.PackedSelectionBounds(), c.packed) << c.start << ".." << c.end;
    }
    // A caret at byte 65536 is reported as line 0, column 0.
    box_.SelectRange(65536, 65536);
    const std::int32_t p = static_cast<std::int32_t>(box_.PackedSelectionBounds() & 0xFFFF);
    EXPECT_EQ(box_.DisplayedLineOf(p), 0);
    EXPECT_EQ(p - box_.DisplayedLineStart(box_.DisplayedLineOf(p)), 0);
}

TEST_F(EditBoxSelectionTest, PackedSelectionBoundsCountBytes) {
    Start("\xE4\xB8\xAD\r\nab");
    box_.SelectRange(5, 7);
    EXPECT_EQ(box_.PackedSelectionBounds(), 5u | 7u << 16);
}

// Worked offset: "one\r\n" is 5 bytes and 中文 plus its CRLF is 8 more, so the third line starts at
// byte 13.
TEST_F(EditBoxSelectionTest, ClickOnTheThirdLineShowsLineTwoColumnZero) {
    int releases = 0;
    QObject::connect(&box_, &EditBox::LeftButtonReleased, [&] { ++releases; });
    Start("one\r\n\xE4\xB8\xAD\xE6\x96\x87\r\nthree");
    QTextCursor third(Edit()->document()->findBlockByNumber(2));
    const QPoint at = Edit()->cursorRect(third).center() + QPoint(1, 0);
    QTest::mouseClick(Edit()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(releases, 1);
    const auto p = static_cast<std::int32_t>(box_.PackedSelectionBounds() & 0xFFFF);
    EXPECT_EQ(p, 13);
    const std::int32_t line = box_.DisplayedLineOf(p);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(p - box_.DisplayedLineStart(line), 0);
    EXPECT_EQ(box_.DisplayedLineStart(1), 5);
    EXPECT_EQ(box_.DisplayedLineOf(12), 1) << "the break belongs to the line it ends";
    EXPECT_EQ(box_.DisplayedLineStart(3), -1);
}

// While wrapping, each wrapped piece of a long line is a line of its own; the start of every
// displayed line is the byte offset of the first character Qt put on it.
TEST_F(EditBoxSelectionTest, WrappedPiecesAreLines) {
    // Every word is "w中rd ": 7 bytes in 5 characters.
    std::string longLine;
    for (int i = 0; i < 60; ++i) {
        longLine += "w\xE4\xB8\xAD"
                    "rd ";
    }
    Start("first\r\n" + longLine + "\r\nlast");
    const QTextBlock block = Edit()->document()->findBlockByNumber(1);
    // The bounding-rect query makes Qt lay out the block, so lineCount and textStart below are
    // filled in.
    Edit()->document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    ASSERT_GT(layout->lineCount(), 2) << "the test line must wrap";

    // "first\r\n" takes 7 bytes, so the long line starts at byte 7.
    const std::int32_t lineStart = 7;
    for (int i = 0; i < layout->lineCount(); ++i) {
        // Each word is "w中rd " (7 bytes, 5 characters), so character n is byte n / 5 * 7 + ...
        const int character = layout->lineAt(i).textStart();
        // Within a word, characters from 'r' onwards sit two bytes later because 中 takes three
        // bytes; character 12 gives 2 * 7 + 4 = byte 18.
        const std::int32_t bytes =
            character / 5 * 7 + (character % 5 >= 2 ? character % 5 + 2 : character % 5);
        EXPECT_EQ(box_.DisplayedLineStart(1 + i), lineStart + bytes);
        EXPECT_EQ(box_.DisplayedLineOf(lineStart + bytes), 1 + i);
    }
    const std::int32_t lastLine = 1 + layout->lineCount();
    // Two bytes past the long line, after its CRLF, lies "last", which is the line after all the
    // wrapped pieces.
    EXPECT_EQ(box_.DisplayedLineOf(lineStart + static_cast<std::int32_t>(longLine.size()) + 2),
              lastLine);

    box_.ShowHorizontalScrollBar();
    EXPECT_EQ(Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Edit()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(box_.DisplayedLineOf(lineStart + 200), 1);
    EXPECT_EQ(box_.DisplayedLineStart(2),
              lineStart + static_cast<std::int32_t>(longLine.size()) + 2);
    EXPECT_EQ(box_.ReadText(), "first\r\n" + longLine + "\r\nlast");
}

// The caret's line counts short lines without laying them out; the count must be the one Qt's
// layout gives, for lines on both sides of the wrapping width, tabs and characters of other
// scripts included.
TEST_F(EditBoxSelectionTest, DisplayedLinesAgreeWithTheLayout) {
    Text text;
    const std::string pieces[] = {"W", "i", "\t", " ", "\xE4\xB8\xAD", "mm"};
    // Line n holds n % 80 pieces chosen by a fixed formula, so lengths run from empty to beyond
    // the wrapping width.
    for (int line = 0; line < 240; ++line) {
        for (int i = 0; i < line % 80; ++i) {
            text += pieces[static_cast<std::size_t>((line * 7 + i * (line % 5 + 1)) % 6)];
        }
        text += "\r\n";
    }
    Start(text);
    int expected = 0;
    std::int32_t offset = 0;
    for (QTextBlock block = Edit()->document()->begin(); block.isValid(); block = block.next()) {
        ASSERT_EQ(box_.DisplayedLineOf(offset), expected) << "block " << block.blockNumber();
        // Forces Qt to lay out this block so that its line count is real.
        Edit()->document()->documentLayout()->blockBoundingRect(block);
        // Counts at least one line even when the layout reports none for a block.
        expected += std::max(1, block.layout()->lineCount());
        // The next block starts two bytes after this block's CRLF.
        offset = static_cast<std::int32_t>(text.find("\r\n", static_cast<std::size_t>(offset))) + 2;
    }
    EXPECT_GT(expected, 240) << "some lines must wrap";
}

TEST_F(EditBoxSelectionTest, SelectionStaysVisibleWithoutFocus) {
    // The inactive highlight must equal the active one, or a selection would fade once the box
    // loses focus.
    const QPalette colours = Edit()->palette();
    EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::Highlight),
              colours.color(QPalette::Active, QPalette::Highlight));
    // Also after the program gives the box other colours.
    QPalette other = colours;
    other.setColor(QPalette::Active, QPalette::Highlight, Qt::darkGreen);
    Edit()->setPalette(other);
    EXPECT_EQ(Edit()->palette().color(QPalette::Inactive, QPalette::Highlight), Qt::darkGreen);
}

} // namespace
} // namespace quorvel::ui::testing
