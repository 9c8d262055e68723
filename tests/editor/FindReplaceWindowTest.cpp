#include "editor/FindReplaceWindow.h"

#include "editor/EditHistory.h"
#include "editor/EditRecorder.h"
#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "support/ScriptedDialogs.h"
#include "ui/ByteCodec.h"
#include "ui/EditBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::editor {
namespace {

using quorvel::testing::CaseName;
using quorvel::testing::CodePageScope;
using quorvel::testing::DialogKind;
using quorvel::testing::ScriptedDialogs;

// The selection of the edit box: its start and the selected bytes.
using Selection = std::pair<std::int32_t, Text>;

// A main window holding the edit box with its history recording, and the find window opened
// over it with the focus in it, as the user works with it.
class FindReplaceTest : public ::testing::Test {
protected:
    FindReplaceTest() {
        auto* layout = new QVBoxLayout(&main_);
        layout->addWidget(box_.widget());
        main_.resize(400, 300);
        QObject::connect(&recorder_, &EditRecorder::Edited, [this] { ++edited_; });
        QObject::connect(&findReplace_, &FindReplace::Replaced, [this] { ++replaced_; });
    }

    void SetUp() override {
        QApplication::clipboard()->clear();
        main_.show();
    }

    // The text in the box, the history seeded with it, and the window open and active.
    void Open(const Text& text) {
        box_.WriteText(text);
        recorder_.SeedHistory();
        findReplace_.OpenFindReplace();
        ASSERT_NE(Window(), nullptr);
        Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Window(); }));
        ASSERT_FALSE(box_.HasInputFocus());
    }

    FindReplaceWindow* Window() const { return findReplace_.Window(); }

    template <typename Control> Control* Find(const char* name) const {
        auto* control = Window()->findChild<Control*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* FindBox() const { return Find<QLineEdit>("查找框"); }
    QLineEdit* ReplaceBox() const { return Find<QLineEdit>("替换框"); }
    QCheckBox* IgnoreCase() const { return Find<QCheckBox>("选择框1"); }

    void SetFind(const Text& bytes) { FindBox()->setText(ui::DecodeForDisplay(bytes)); }
    void SetReplace(const Text& bytes) { ReplaceBox()->setText(ui::DecodeForDisplay(bytes)); }

    // A click on one of the window's buttons, by its name.
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    void ClickFind() { Click("按钮_查找"); }
    void ClickReplace() { Click("按钮_替换"); }
    void ClickReplaceAll() { Click("按钮_全换"); }

    // The next click is expected to say that nothing was found.
    void ExpectNotFound() { dialogs_.ExpectMessage(ui::MessageAnswer::Ok); }
    void CheckNotFoundShown(std::size_t count) {
        ASSERT_EQ(dialogs_.Shown().size(), count);
        for (const testing::ShownDialog& shown : dialogs_.Shown()) {
            EXPECT_EQ(shown.kind, DialogKind::Message);
            EXPECT_EQ(shown.text, "找不到指定文本");
            EXPECT_EQ(shown.title, "提示：");
            EXPECT_EQ(shown.style, ui::MessageStyle::Information);
        }
    }

    Selection Selected() const { return {box_.SelectionStart(), box_.SelectedText()}; }

    QWidget main_;
    ui::EditBox box_{&main_};
    EditHistory history_;
    EditRecorder recorder_{box_, history_};
    ScriptedDialogs dialogs_;
    FindReplace findReplace_{box_, dialogs_, &main_};
    int edited_ = 0;
    int replaced_ = 0;
};

// --- The form --------------------------------------------------------------------------------

struct ControlRow {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* text;
};

TEST_F(FindReplaceTest, TheFormAsDesigned) {
    Open("");
    const ControlRow rows[] = {
        {"标签1", "QLabel", QRect(9, 11, 56, 24), "查找文本："},
        {"查找框", "QLineEdit", QRect(70, 11, 280, 24), ""},
        {"按钮_查找", "QPushButton", QRect(358, 11, 60, 24), "查找"},
        {"标签2", "QLabel", QRect(9, 44, 56, 24), "替换文本："},
        {"替换框", "QLineEdit", QRect(70, 44, 280, 24), ""},
        {"按钮_替换", "QPushButton", QRect(358, 45, 60, 24), "替换"},
        {"选择框1", "QCheckBox", QRect(9, 77, 96, 24), "不区分大小写"},
        {"按钮_全换", "QPushButton", QRect(358, 77, 60, 24), "全部替换"},
    };
    std::vector<std::string> focusOrder;
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QWidget* control = Find<QWidget>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), row.kind);
        EXPECT_EQ(control->parentWidget(), Window());
        EXPECT_EQ(control->geometry(), row.geometry);
        const QVariant text = control->property("text");
        EXPECT_EQ(text.toString(), QString::fromUtf8(row.text));
        if (control->focusPolicy() & Qt::TabFocus) {
            focusOrder.emplace_back(row.name);
        }
    }
    // Tab walks the controls in the order of the form, round to the first.
    std::vector<std::string> tabbed;
    QWidget* control = FindBox();
    do {
        tabbed.push_back(control->objectName().toStdString());
        control = control->nextInFocusChain();
        while (!(control->focusPolicy() & Qt::TabFocus) || control->parentWidget() != Window()) {
            control = control->nextInFocusChain();
        }
    } while (control != FindBox());
    EXPECT_EQ(tabbed, focusOrder);
    EXPECT_EQ(focusOrder.size(), 6u);

    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("查找替换"));
    EXPECT_EQ(Window()->size(), QSize(435, 142));
    EXPECT_EQ(Window()->pos(), QPoint(50, 50));
    EXPECT_EQ(Window()->parentWidget(), &main_);
    EXPECT_TRUE(Window()->isWindow());
    EXPECT_FALSE(Window()->isModal());
    EXPECT_TRUE(IgnoreCase()->isChecked());
}

// --- Finding ---------------------------------------------------------------------------------

// The caret at the very start of a text that begins with the text to find: that occurrence is
// skipped, each click selects the next one, and after the last the message comes and the
// selection stays.
TEST_F(FindReplaceTest, FindWalksThroughTheOccurrencesAndStopsWithoutWrapping) {
    Open("one two one two one");
    SetFind("one");
    ClickFind();
    EXPECT_EQ(Selected(), Selection(8, "one"));
    ClickFind();
    EXPECT_EQ(Selected(), Selection(16, "one"));
    ExpectNotFound();
    ClickFind();
    EXPECT_EQ(Selected(), Selection(16, "one"));
    CheckNotFoundShown(1);
    EXPECT_EQ(history_.Count(), 1);
    EXPECT_EQ(replaced_, 0);
}

TEST_F(FindReplaceTest, TheOnlyOccurrenceAtTheCaretIsNotFound) {
    Open("one two");
    SetFind("one");
    ExpectNotFound();
    ClickFind();
    CheckNotFoundShown(1);
    EXPECT_EQ(Selected(), Selection(0, ""));
}

// An empty text to find selects nothing at the start of the text while a byte follows the
// selection start.
TEST_F(FindReplaceTest, EmptyFindTextGoesToTheStartWhileABytesFollows) {
    Open("abc");
    box_.SelectRange(1, 1);
    ClickFind();
    EXPECT_EQ(Selected(), Selection(0, ""));

    box_.SelectRange(2, 2);
    ExpectNotFound();
    ClickFind();
    EXPECT_EQ(Selected(), Selection(2, ""));
    CheckNotFoundShown(1);
}

TEST_F(FindReplaceTest, FindSelectsTheOccurrenceAfterAManualSelection) {
    Open("ab ab ab");
    box_.SelectRange(3, 8);
    SetFind("ab");
    ClickFind();
    EXPECT_EQ(Selected(), Selection(6, "ab"));
}

// --- Replacing one ---------------------------------------------------------------------------

TEST_F(FindReplaceTest, ReplaceWritesOverAnySelectionThenSelectsTheNextOccurrence) {
    Open("xx abc yy abc");
    box_.SelectRange(0, 2);
    SetFind("abc");
    SetReplace("Q");
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "Q abc yy abc");
    EXPECT_EQ(Selected(), Selection(2, "abc"));
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "Q Q yy abc");
    EXPECT_EQ(Selected(), Selection(7, "abc"));
    // Each replacement is one entry of the history and one report; no typed edit.
    EXPECT_EQ(history_.Count(), 3);
    EXPECT_EQ(history_.Entry(2).text, "Q abc yy abc");
    EXPECT_EQ(replaced_, 2);
    EXPECT_EQ(edited_, 0);
}

// After the last occurrence the message comes and the caret stays after the replacement with
// nothing selected, so that clicking 替换 again (as one does, walking through the text) only
// searches and writes over nothing that was not found. The search went on from right after the
// replacement, past the "bc" written inside it.
TEST_F(FindReplaceTest, ReplaceAfterTheLastOccurrenceLeavesTheCaretAfterIt) {
    Open("a-bc--");
    SetFind("bc");
    SetReplace("XbcZ");
    ClickFind();
    ASSERT_EQ(Selected(), Selection(2, "bc"));
    ExpectNotFound();
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "a-XbcZ--");
    EXPECT_EQ(Selected(), Selection(6, ""));
    CheckNotFoundShown(1);
    ExpectNotFound();
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "a-XbcZ--");
    CheckNotFoundShown(2);
    EXPECT_EQ(history_.Count(), 2);
}

// An empty replacement deletes the selection; at offset 0 the start written back is 0, so the
// next search begins at byte 1.
TEST_F(FindReplaceTest, EmptyReplacementAtTheStartSearchesFromByteOne) {
    Open("abxab");
    box_.SelectRange(0, 2);
    SetFind("ab");
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "xab");
    EXPECT_EQ(Selected(), Selection(1, "ab"));

    box_.SelectRange(0, 1);
    ExpectNotFound(); // "ab" now begins at offset 0, where the search does not look
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "ab");
    CheckNotFoundShown(1);
    EXPECT_EQ(replaced_, 2);
}

TEST_F(FindReplaceTest, ReplaceWithoutASelectionOnlyFinds) {
    Open("abc abc");
    box_.SelectRange(1, 1);
    SetFind("abc");
    SetReplace("Q");
    ClickReplace();
    EXPECT_EQ(box_.ReadText(), "abc abc");
    EXPECT_EQ(Selected(), Selection(4, "abc"));
    EXPECT_EQ(history_.Count(), 1);
    EXPECT_EQ(replaced_, 0);
}

// --- Replacing all ---------------------------------------------------------------------------

struct ReplaceAllCase {
    const char* name;
    Text text;
    Text find;
    Text replacement;
    bool ignoreCase;
    Text expected;
};

class ReplaceAllTest : public FindReplaceTest,
                       public ::testing::WithParamInterface<ReplaceAllCase> {};

// Every ReplaceAll writes the whole text, changed or not: one history entry, one report, the
// caret at 0, no message.
TEST_P(ReplaceAllTest, WritesTheWholeTextOnce) {
    const ReplaceAllCase& c = GetParam();
    Open(c.text);
    box_.SelectRange(2, 3);
    IgnoreCase()->setChecked(c.ignoreCase);
    SetFind(c.find);
    SetReplace(c.replacement);
    ClickReplaceAll();
    EXPECT_EQ(box_.ReadText(), c.expected);
    EXPECT_EQ(Selected(), Selection(0, ""));
    EXPECT_EQ(history_.Count(), 2);
    EXPECT_EQ(history_.Entry(2).text, c.expected);
    EXPECT_EQ(replaced_, 1);
    EXPECT_EQ(edited_, 0);
    EXPECT_TRUE(dialogs_.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    ::testing::Values(
        ReplaceAllCase{"NoOverlap", "aaa", "aa", "b", true, "ba"},
        ReplaceAllCase{"ReplacementNotSearchedAgain", "a a", "a", "aa", true, "aa aa"},
        ReplaceAllCase{"EmptyFindTextWritesTheTextBack", "abc", "", "x", true, "abc"},
        ReplaceAllCase{"NothingFound", "abc", "z", "x", true, "abc"},
        ReplaceAllCase{"IgnoringCase", "Abc aBC abc", "ABC", "-", true, "- - -"},
        ReplaceAllCase{"ExactCase", "Abc aBC abc", "ABC", "-", false, "Abc aBC abc"},
        ReplaceAllCase{"AcrossLineBreaks", "a\r\nb a\nb", "a\r\nb", "X", true, "X a\nb"},
        // Beyond ASCII, characters match byte for byte.
        ReplaceAllCase{"AccentedLettersDoNotFold", "\xC3\xA9\xC3\x89", "\xC3\x89", "E", true,
                       "\xC3\xA9"
                       "E"},
        ReplaceAllCase{"InnerBytesOfACharacterStay", "中文", "\xB8\xAD", "x", true, "中文"}),
    CaseName());

// --- The case option and characters ------------------------------------------------------------

TEST_F(FindReplaceTest, TheCaseOptionFoldsAsciiLettersOnly) {
    Open("xABCx abc \xC3\x89");
    SetFind("abc");
    ClickFind();
    EXPECT_EQ(Selected(), Selection(1, "ABC"));
    IgnoreCase()->setChecked(false);
    box_.SelectRange(0, 0);
    ClickFind();
    EXPECT_EQ(Selected(), Selection(6, "abc"));

    IgnoreCase()->setChecked(true);
    SetFind("\xC3\xA9");
    ExpectNotFound();
    ClickFind();
    CheckNotFoundShown(1);
}

struct CharacterCase {
    const char* name;
    CodePage codePage;
    Text text;
    Text find;
    Selection found; // from the start of the text
};

class CharacterTest : public FindReplaceTest,
                      public ::testing::WithParamInterface<CharacterCase> {};

// A match never begins or ends inside a character, in either code page: found and replaced alike.
TEST_P(CharacterTest, MatchesOnlyWholeCharacters) {
    const CharacterCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    Open("");
    box_.WriteText("." + c.text);
    SetFind(c.find);
    ASSERT_EQ(ui::EncodeFromDisplay(FindBox()->text()), c.find);
    ClickFind();
    EXPECT_EQ(Selected(), c.found);
    SetReplace("#");
    ClickReplaceAll();
    Text expected = "." + c.text;
    expected.replace(static_cast<std::size_t>(c.found.first), c.find.size(), "#");
    EXPECT_EQ(box_.ReadText(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterTest,
    ::testing::Values(
        // 啊 then an ideographic space: A1 A1 is found first at the trail byte of 啊.
        CharacterCase{
            "GbkStraddle", CodePage::Gbk, "\xB0\xA1\xA1\xA1", "\xA1\xA1", {3, "\xA1\xA1"}},
        CharacterCase{"GbkTrailLetter",
                      CodePage::Gbk,
                      "\x81"
                      "A"
                      "a",
                      "A",
                      {3, "a"}},
        // The inner bytes of 中 are a match only where they stand alone, after it.
        CharacterCase{"Utf8InnerBytes", CodePage::Utf8, "中\xB8\xAD", "\xB8\xAD", {4, "\xB8\xAD"}},
        CharacterCase{"Utf8LeadAndFirstContinuation",
                      CodePage::Utf8,
                      "中x\xE4\xB8",
                      "\xE4\xB8",
                      {5, "\xE4\xB8"}}),
    CaseName());

// --- Opening ---------------------------------------------------------------------------------

struct PrefillCase {
    const char* name;
    CodePage codePage;
    QString clipboard;
    bool offered;
};

class PrefillTest : public FindReplaceTest, public ::testing::WithParamInterface<PrefillCase> {};

// Clipboard text of 1 to 99 bytes, counted in the code page, is offered when the window opens and
// when it is opened again; otherwise the text to find stays.
TEST_P(PrefillTest, OffersShortClipboardText) {
    const PrefillCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    QApplication::clipboard()->setText(c.clipboard);
    Open("");
    EXPECT_EQ(FindBox()->text(), c.offered ? c.clipboard : QString());

    FindBox()->setText(QStringLiteral("kept"));
    findReplace_.OpenFindReplace();
    EXPECT_EQ(FindBox()->text(), c.offered ? c.clipboard : QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefillTest,
    ::testing::Values(PrefillCase{"OneByte", CodePage::Utf8, QStringLiteral("x"), true},
                      PrefillCase{"NinetyNineBytes", CodePage::Utf8, QString(99, u'x'), true},
                      PrefillCase{"HundredBytes", CodePage::Utf8, QString(100, u'x'), false},
                      PrefillCase{"Empty", CodePage::Utf8, QString(), false},
                      // 33 and 34 characters of three bytes each.
                      PrefillCase{"Utf8NinetyNine", CodePage::Utf8, QString(33, u'中'), true},
                      PrefillCase{"Utf8HundredTwo", CodePage::Utf8, QString(34, u'中'), false},
                      // The same characters take two bytes each in code page 936.
                      PrefillCase{"GbkNinetyEight", CodePage::Gbk, QString(49, u'中'), true},
                      PrefillCase{"GbkHundred", CodePage::Gbk, QString(50, u'中'), false},
                      PrefillCase{"LineBreakKept", CodePage::Utf8, QStringLiteral("a\r\nb"), true}),
    CaseName());

// A second open while the window is open only refills the text to find: the window stays where
// the user put it, with its other controls as they were, and is not brought forward.
TEST_F(FindReplaceTest, OpeningAgainOnlyRefillsTheFindText) {
    Open("text");
    FindReplaceWindow* window = Window();
    window->move(200, 300);
    const QPoint moved = window->pos();
    SetReplace("r");
    IgnoreCase()->setChecked(false);
    // Qt counts the owner active while its own window is; the main window itself is meant.
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &main_; }));

    QApplication::clipboard()->setText(QStringLiteral("new"));
    findReplace_.OpenFindReplace();
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(window->pos(), moved);
    EXPECT_EQ(FindBox()->text(), QStringLiteral("new"));
    EXPECT_EQ(ReplaceBox()->text(), QStringLiteral("r"));
    EXPECT_FALSE(IgnoreCase()->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main_);
}

// Closing destroys the window; the next open makes a fresh one, as at the first opening.
TEST_F(FindReplaceTest, ClosingDestroysTheWindowAndTheNextOpenIsFresh) {
    Open("text");
    SetReplace("r");
    IgnoreCase()->setChecked(false);
    const QPointer<FindReplaceWindow> first = Window();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(findReplace_.Window(), nullptr);

    QApplication::clipboard()->setText(QStringLiteral("clip"));
    findReplace_.OpenFindReplace();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(FindBox()->text(), QStringLiteral("clip"));
    EXPECT_EQ(ReplaceBox()->text(), QString());
    EXPECT_TRUE(IgnoreCase()->isChecked());
    EXPECT_EQ(Window()->pos(), QPoint(50, 50));

    // The fresh window still reports its replacements.
    ClickReplaceAll();
    EXPECT_EQ(replaced_, 1);
}

} // namespace
} // namespace quorvel::editor
