/*
 * Checks ScriptedDialogs, which answers each dialog call from a queue filled beforehand by the
 * Expect methods and records every dialog it is asked to show as a ShownDialog. Answers are used
 * in the order they were queued, one for each dialog shown. A dialog with nothing queued, or with
 * a queued answer of another kind, raises a non-fatal test failure and still gets a negative
 * answer: No or nullopt. Answers still queued when the object goes out of scope fail too, so a
 * test must show as many dialogs as it queued.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using ui::ColourValue;
using ui::FontChoice;
using ui::MessageAnswer;
using ui::MessageStyle;

// Six answers are queued for six dialogs of mixed kinds. The first ExpectCancel answers the masked
// input box and the second answers the last save-file dialog, so both of those calls return
// nullopt.
TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsWhatWasShown) {
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(MessageAnswer::Yes);
    dialogs.ExpectText("new name");
    dialogs.ExpectCancel();
    dialogs.ExpectOpenFile("/tmp/a.txt");
    dialogs.ExpectSaveFile("/tmp/b.txt");
    dialogs.ExpectCancel();

    EXPECT_EQ(dialogs.ShowMessage("delete?", "title", MessageStyle::YesNoQuestion),
              MessageAnswer::Yes);
    EXPECT_EQ(dialogs.AskText("name:", "old"), std::optional<Text>("new name"));
    EXPECT_EQ(dialogs.AskText("again:", "", ui::EntryEcho::Masked), std::nullopt);
    EXPECT_EQ(dialogs.AskOpenFile("open", "/home"), std::optional<std::string>("/tmp/a.txt"));
    EXPECT_EQ(dialogs.AskSaveFile("save", "", ui::ExistingFile::ConfirmReplace),
              std::optional<std::string>("/tmp/b.txt"));
    EXPECT_EQ(dialogs.AskSaveFile("save", "/srv", ui::ExistingFile::Accept), std::nullopt);
    // Every queued answer was used, so leaving the test raises no failure for unused answers.
    EXPECT_EQ(dialogs.PendingAnswers(), 0U);

    const std::vector<ShownDialog>& shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 6U);
    EXPECT_EQ(shown[0].kind, DialogKind::Message);
    EXPECT_EQ(shown[0].text, "delete?");
    EXPECT_EQ(shown[0].title, "title");
    EXPECT_EQ(shown[0].style, MessageStyle::YesNoQuestion);
    // Only save-file dialogs carry an existing-file choice, so a message box records none.
    EXPECT_EQ(shown[0].existing, std::nullopt);
    EXPECT_EQ(shown[1].kind, DialogKind::Text);
    EXPECT_EQ(shown[1].text, "name:");
    EXPECT_EQ(shown[1].initialText, "old");
    // AskText called without an echo argument is recorded as Normal.
    EXPECT_EQ(shown[1].echo, ui::EntryEcho::Normal);
    EXPECT_EQ(shown[2].echo, ui::EntryEcho::Masked);
    EXPECT_EQ(shown[3].kind, DialogKind::OpenFile);
    EXPECT_EQ(shown[3].title, "open");
    EXPECT_EQ(shown[3].startDirectory, "/home");
    EXPECT_EQ(shown[4].existing, ui::ExistingFile::ConfirmReplace);
    EXPECT_EQ(shown[5].kind, DialogKind::SaveFile);
    EXPECT_EQ(shown[5].startDirectory, "/srv");
    EXPECT_EQ(shown[5].existing, ui::ExistingFile::Accept);
}

TEST(ScriptedDialogs, ADialogWithNoAnswerQueuedFailsAndIsAnsweredNo) {
    // EXPECT_NONFATAL_FAILURE passes only if the block reports a failure whose message contains
    // the given text. The EXPECT_EQ inside the block checks the negative answer given back in
    // place of a queued one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(dialogs.ShowMessage("surprise", "t", MessageStyle::YesNoQuestion),
                      MessageAnswer::No);
        },
        "unexpected message box \"surprise\"");
    // An input box with no answer queued gives nullopt, not its initial text.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(dialogs.AskText("prompt", "x"), std::nullopt);
        },
        "unexpected input box \"prompt\"");
}

// A queued answer of one kind meets a dialog of another kind. The failure names both, and the
// dialog still gets the negative answer.
TEST(ScriptedDialogs, ADialogOfAnotherKindFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectText("name");
            EXPECT_EQ(dialogs.ShowMessage("oops", "t", MessageStyle::Warning), MessageAnswer::No);
        },
        "expected input box answered \"name\", shown: message box \"oops\"");
    // A cancel fits any input box or file dialog, but not a message box.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectCancel();
            dialogs.ShowMessage("oops", "t", MessageStyle::Plain);
        },
        "expected cancelled input box, file, font or colour dialog");
    // Only the tail of the message is matched here: it names the kind that was actually shown.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectOpenFile("/a.txt");
            EXPECT_EQ(dialogs.AskSaveFile("save", "", ui::ExistingFile::ConfirmReplace),
                      std::nullopt);
        },
        "shown: save-file dialog");
}

// The font and colour dialogs are recorded with what they were filled with, and answered: a font
// confirmed as it was or changed, a colour, or a cancel.
TEST(ScriptedDialogs, FontAndColourDialogsAreRecordedAndAnswered) {
    ScriptedDialogs dialogs;
    FontChoice current;
    current.faceName = "DejaVu Serif";
    current.pointSize = 11;
    FontChoice bold = current;
    bold.bold = true;
    // ExpectFontUnchanged gives back the font the dialog was opened with, so the first AskFont
    // returns current itself.
    dialogs.ExpectFontUnchanged();
    dialogs.ExpectFont(bold);
    dialogs.ExpectColour(0x00FF00);
    dialogs.ExpectCancel();
    dialogs.ExpectCancel();

    // The second answer replaces the font with bold, whatever font was passed in.
    EXPECT_EQ(dialogs.AskFont(current, 0xFFFFFF), current);
    EXPECT_EQ(dialogs.AskFont(current, 0xFFFFFF), bold);
    EXPECT_EQ(dialogs.AskColour(0x123456), std::optional<ColourValue>(0x00FF00));
    EXPECT_EQ(dialogs.AskFont(current, 0), std::nullopt);
    EXPECT_EQ(dialogs.AskColour(0), std::nullopt);

    // Cancelled dialogs are recorded too, so five answers make five entries.
    ASSERT_EQ(dialogs.Shown().size(), 5U);
    EXPECT_EQ(dialogs.Shown()[0].kind, DialogKind::Font);
    EXPECT_EQ(dialogs.Shown()[0].font, current);
    // The colour passed along with the font is recorded in the colour field of the same entry.
    EXPECT_EQ(dialogs.Shown()[0].colour, 0xFFFFFF);
    EXPECT_EQ(dialogs.Shown()[2].kind, DialogKind::Colour);
    EXPECT_EQ(dialogs.Shown()[2].colour, 0x123456);

    // A colour dialog with nothing queued fails like any other kind.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs unexpected;
            EXPECT_EQ(unexpected.AskColour(0), std::nullopt);
        },
        "unexpected colour dialog");
    // A queued colour does not fit a font dialog, and the font dialog gets nullopt.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs wrongKind;
            wrongKind.ExpectColour(0);
            EXPECT_EQ(wrongKind.AskFont(current, 0), std::nullopt);
        },
        "shown: font dialog");
}

TEST(ScriptedDialogs, AnAnswerNeverUsedFails) {
    // Neither answer is used before dialogs leaves the block. The failure counts them and names
    // the first one still queued.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectMessage(MessageAnswer::Yes);
            dialogs.ExpectCancel();
        },
        "2 expected dialog(s) never shown, the first: message box");
}

} // namespace
} // namespace quorvel::testing
