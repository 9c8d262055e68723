#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "ui/EditBox.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>

// A write of the whole text over a text it shares lines with changes only what differs; it must
// leave the box exactly as a write over an empty box does. Two boxes of the same size side by
// side: one is written over its old text, the other emptied first so that it takes the new text
// whole.
namespace quorvel::ui::testing {
namespace {

using quorvel::testing::CaseName;
using quorvel::testing::CodePageScope;

constexpr int kUntouched = 7;

class RewriteFixture : public ::testing::Test {
public:
    RewriteFixture() {
        window_.resize(600, 300);
        auto* layout = new QHBoxLayout(&window_);
        layout->addWidget(rewritten_.widget());
        layout->addWidget(whole_.widget());
        QObject::connect(&rewritten_, &EditBox::TextChanged, [this] { ++rewrittenEvents_; });
        QObject::connect(&whole_, &EditBox::TextChanged, [this] { ++wholeEvents_; });
        window_.show();
    }

    // Both boxes show before with the caret at its end, then take after.
    void Write(const Text& before, const Text& after) {
        rewritten_.WriteText(before);
        const auto end = static_cast<std::int32_t>(before.size());
        rewritten_.SelectRange(end, end);
        MarkBlocks(rewritten_);
        rewrittenEvents_ = 0;
        whole_.WriteText(before);
        whole_.WriteText({});
        wholeEvents_ = 0;

        rewritten_.WriteText(after);
        whole_.WriteText(after);
    }

    // Blocks the document kept through a write still carry the mark.
    static void MarkBlocks(EditBox& box) {
        for (QTextBlock b = box.widget()->document()->begin(); b.isValid(); b = b.next()) {
            b.setUserState(kUntouched);
        }
    }
    static bool KeptABlock(EditBox& box) {
        for (QTextBlock b = box.widget()->document()->begin(); b.isValid(); b = b.next()) {
            if (b.userState() == kUntouched) {
                return true;
            }
        }
        return false;
    }

    // Everything a reader of either box can see is the same, and stays the same through a
    // typed line break and letter.
    void ExpectSameBoxes(const Text& expected) {
        ASSERT_EQ(rewritten_.ReadText(), expected);
        ASSERT_EQ(whole_.ReadText(), expected);
        EXPECT_EQ(rewrittenEvents_, 1);
        EXPECT_EQ(wholeEvents_, 1);
        QPlainTextEdit* a = rewritten_.widget();
        QPlainTextEdit* b = whole_.widget();
        EXPECT_EQ(a->document()->toPlainText(), b->document()->toPlainText());
        EXPECT_EQ(a->document()->blockCount(), b->document()->blockCount());
        EXPECT_EQ(a->textCursor().position(), b->textCursor().position());
        EXPECT_EQ(a->textCursor().anchor(), b->textCursor().anchor());
        EXPECT_EQ(a->document()->isUndoAvailable(), b->document()->isUndoAvailable());
        EXPECT_EQ(a->document()->isRedoAvailable(), b->document()->isRedoAvailable());
        EXPECT_EQ(a->document()->isModified(), b->document()->isModified());
        QCoreApplication::processEvents();
        EXPECT_EQ(a->verticalScrollBar()->value(), b->verticalScrollBar()->value());

        // Every byte offset maps to the same place and reads the same bytes after it.
        const auto end = static_cast<std::int32_t>(expected.size());
        for (std::int32_t offset = 0; offset <= end; ++offset) {
            rewritten_.SelectRange(offset, end);
            whole_.SelectRange(offset, end);
            ASSERT_EQ(rewritten_.SelectionStart(), whole_.SelectionStart()) << "offset " << offset;
            ASSERT_EQ(rewritten_.SelectedText(), whole_.SelectedText()) << "offset " << offset;
            ASSERT_EQ(rewritten_.DisplayedLineOf(offset), whole_.DisplayedLineOf(offset));
        }

        // The break a user types depends on the breaks the box holds.
        for (EditBox* box : {&rewritten_, &whole_}) {
            box->SelectRange(end / 2, end / 2);
            QTest::keyClick(box->widget(), Qt::Key_Return);
            QTest::keyClick(box->widget(), Qt::Key_Q);
        }
        EXPECT_EQ(rewritten_.ReadText(), whole_.ReadText());
    }

    QWidget window_;
    EditBox rewritten_{&window_};
    EditBox whole_{&window_};
    int rewrittenEvents_ = 0;
    int wholeEvents_ = 0;
};

struct RewriteCase {
    const char* name;
    CodePage codePage;
    std::string before;
    std::string after;
};

void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.name;
}

// Lines around the cases, so that what differs is a small part of the text.
std::string Lines(const char* word, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += word + std::to_string(i) + "\r\n";
    }
    return lines;
}
const std::string kHead = Lines("head ", 30);
const std::string kTail = "\r\n" + Lines("tail ", 30) + "end";

class RewriteTest : public RewriteFixture, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(RewriteTest, BareTextEndsAsAWholeWrite) {
    const RewriteCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    Write(c.before, c.after);
    ExpectSameBoxes(c.after);
}

// Between shared lines the write keeps the document's untouched blocks.
TEST_P(RewriteTest, TextAmongSharedLinesChangesOnlyTheMiddle) {
    const RewriteCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    Write(kHead + c.before + kTail, kHead + c.after + kTail);
    EXPECT_TRUE(KeptABlock(rewritten_));
    EXPECT_FALSE(KeptABlock(whole_));
    ExpectSameBoxes(kHead + c.after + kTail);
}

// U+1F600 and U+1F601 share their high surrogate, U+1F600 and U+1F200 their low one; GBK's
// second byte may be ASCII; U+2029 is shown as its bytes' glyphs.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(
        RewriteCase{"SameText", CodePage::Utf8, "ab\r\ncd", "ab\r\ncd"},
        RewriteCase{"FirstCharacter", CodePage::Utf8, "abc\r\ndef\r\nghi", "xbc\r\ndef\r\nghi"},
        RewriteCase{"MiddleCharacter", CodePage::Utf8, "abc\r\ndef\r\nghi", "abc\r\ndXf\r\nghi"},
        RewriteCase{"LastCharacter", CodePage::Utf8, "abc\r\ndef\r\nghi", "abc\r\ndef\r\nghX"},
        RewriteCase{"CharacterAdded", CodePage::Utf8, "abc\r\ndef", "abc\r\ndeef"},
        RewriteCase{"CharacterRemoved", CodePage::Utf8, "abc\r\ndef", "ac\r\ndef"},
        RewriteCase{"LineAdded", CodePage::Utf8, "abc\r\ndef", "abc\r\nnew\r\ndef"},
        RewriteCase{"LineRemoved", CodePage::Utf8, "abc\r\nold\r\ndef", "abc\r\ndef"},
        RewriteCase{"BreakRemoved", CodePage::Utf8, "abc\r\ndef", "abcdef"},
        RewriteCase{"WholeText", CodePage::Utf8, "abc", "xyz"},
        RewriteCase{"EmptyToText", CodePage::Utf8, "", "abc\r\n"},
        RewriteCase{"TextToEmpty", CodePage::Utf8, "abc\r\n", ""},
        RewriteCase{"LfBecomesCrLf", CodePage::Utf8, "a\nb\nc", "a\r\nb\nc"},
        RewriteCase{"CrLfBecomesLf", CodePage::Utf8, "a\r\nb\r\nc", "a\nb\r\nc"},
        RewriteCase{"CrBecomesCrLf", CodePage::Utf8, "a\rb", "a\r\nb"},
        RewriteCase{"CrGetsAnLfLine", CodePage::Utf8, "a\r\rb", "a\r\n\rb"},
        RewriteCase{"CrLfBecomesCr", CodePage::Utf8, "a\r\n\nb", "a\r\r\nb"},
        RewriteCase{"LfOnlyTextGainsCrLf", CodePage::Utf8, "a\nb", "a\nb\r\n"},
        RewriteCase{"Utf8SharedLeadBytes", CodePage::Utf8, "\xE4\xB8\xAD\xE6\x96\x87",
                    "\xE4\xB8\x88\xE6\x96\x87"},
        RewriteCase{"SharedHighSurrogate", CodePage::Utf8, "x\xF0\x9F\x98\x80y",
                    "x\xF0\x9F\x98\x81y"},
        RewriteCase{"SharedLowSurrogate", CodePage::Utf8, "x\xF0\x9F\x98\x80y",
                    "x\xF0\x9F\x88\x80y"},
        RewriteCase{"InvalidByteChanged", CodePage::Utf8, "a\x80z\r\nb", "a\x81z\r\nb"},
        RewriteCase{"TruncatedCharacterCompleted", CodePage::Utf8, "a\xE4\xB8\r\nb",
                    "a\xE4\xB8\xAD\r\nb"},
        RewriteCase{"ParagraphMarkBytes", CodePage::Utf8, "a\xE2\x80\xA9z", "a\xE2\x80\xAAz"},
        RewriteCase{"Gbk", CodePage::Gbk, "\xD6\xD0\xCE\xC4\r\nx", "\xD6\xD0\xCE\xC5\r\nx"},
        RewriteCase{"GbkAsciiTrailByte", CodePage::Gbk, "\x81\x41\x41", "\x82\x41\x41"},
        RewriteCase{"GbkLeadBeforeBreak", CodePage::Gbk, "a\x81\r\nb", "a\x81\x41\r\nb"}),
    CaseName());

// A text that mostly differs goes in whole: a cursor edit removing most of a document costs more
// than a new one.
TEST_F(RewriteFixture, MostlyDifferentTextIsWrittenWhole) {
    Write(kHead + kTail, Lines("other ", 60));
    EXPECT_FALSE(KeptABlock(rewritten_));
    ExpectSameBoxes(Lines("other ", 60));
}

// Random texts and random changes of them, in both code pages, over pieces chosen to meet at
// awkward places: breaks of every kind, surrogate pairs, invalid and truncated bytes.
TEST_F(RewriteFixture, RandomChangesEndAsWholeWrites) {
    const std::string pieces[] = {"\r",       "\n",       "\r\n",     "a",
                                  "b",        "\x80",     "\xE4\xB8", "\xE4\xB8\xAD",
                                  "\xF0\x9F", "\x98\x80", "\xD6\xD0", "\x41"};
    std::mt19937 random(12);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    const auto piecesOf = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += pieces[pick(random)];
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        const CodePageScope scope(round % 2 == 0 ? CodePage::Utf8 : CodePage::Gbk);
        const std::string before = piecesOf(std::uniform_int_distribution<int>(0, 40)(random));
        const std::size_t from =
            std::uniform_int_distribution<std::size_t>(0, before.size())(random);
        const std::size_t to =
            std::uniform_int_distribution<std::size_t>(from, before.size())(random);
        const std::string after = before.substr(0, from) +
                                  piecesOf(std::uniform_int_distribution<int>(0, 3)(random)) +
                                  before.substr(to);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        Write(kHead + before, kHead + after);
        ExpectSameBoxes(kHead + after);
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
} // namespace quorvel::ui::testing
