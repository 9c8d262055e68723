/*
 * Tests the encrypt and decrypt commands over the recording edit box. Each command asks once for a
 * masked password that starts empty, replaces the box's text in one write that the history records
 * and one undo takes back, and keeps the entry as the shared password. Scripted dialogs supply or
 * cancel the entry and record every prompt, so a test can check both what was shown and what
 * changed. An empty box shows no prompt and a cancel changes nothing. The text is read after the
 * prompt returns, the write counts as an edit only when the box holds the focus, and the prompts
 * follow the active code page.
 */
#include "editor/TextCipher.h"

#include "RecordingBoxFixture.h"
#include "editor/EditRecorder.h"
#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "support/ScriptedDialogs.h"
#include "ui/EditBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quorvel::editor {
namespace {

using testing::DialogKind;
using testing::ScriptedDialogs;

// The prompt texts the two commands must show, compared with the text each scripted dialog
// records.
const Text kEncryptPrompt = "请输入加密密码：";
const Text kDecryptPrompt = "请输入解密密码：";

// Picks which command a parameterised case or a loop runs through Run.
enum class Command { Encrypt, Decrypt };

// The recording edit box with its history set up; the commands over scripted dialogs and a
// password that starts as the program's does.
class TextCipherTest : public RecordingBoxFixture {
protected:
    // The base shows and activates the window first; InitHistory then readies the history before
    // Show seeds it.
    void SetUp() override {
        RecordingBoxFixture::SetUp();
        history_.InitHistory();
    }

    // The box shows the text, as a label shown by the program, with the focus on the other control.
    void Show(const Text& text) {
        // The focus moves away first, so the command's later write is not reported as an edit
        // unless a test gives the box the focus again.
        other_->setFocus();
        box_.WriteText(text);
        // Records the shown text as the first history entry, the state one undo must return to.
        recorder_.SeedHistory();
        // Clears any report made during setup, so the flag reflects only the command under test.
        edited_ = false;
    }

    void Run(Command command) {
        if (command == Command::Encrypt) {
            cipher_.EncryptText();
        } else {
            cipher_.DecryptText();
        }
    }

    // Declared before cipher_, so both exist when the cipher is built from them, since members are
    // initialised in declaration order.
    ScriptedDialogs dialogs_;
    // Starts empty, as the program's password does, and each prompt's entry replaces it.
    text::SecretText password_;
    TextCipher cipher_{box_, dialogs_, password_};
};

// One run of a command: the text shown, the password entered at the prompt, and the text the box
// must then hold.
struct CipherCase {
    const char* name;
    Command command;
    Text shown;
    Text entered;
    Text result;
};

class TextCipherCommandTest : public TextCipherTest,
                              public ::testing::WithParamInterface<CipherCase> {};

TEST_P(TextCipherCommandTest, ReplacesTheTextInOneWriteThatUndoTakesBack) {
    const CipherCase& c = GetParam();
    Show(c.shown);
    dialogs_.ExpectText(c.entered);
    Run(c.command);

    // Exactly one prompt per command; its text, empty starting entry and masked echo are checked
    // next.
    ASSERT_EQ(dialogs_.Shown().size(), 1U);
    const testing::ShownDialog& prompt = dialogs_.Shown()[0];
    EXPECT_EQ(prompt.kind, DialogKind::Text);
    EXPECT_EQ(prompt.text, c.command == Command::Encrypt ? kEncryptPrompt : kDecryptPrompt);
    EXPECT_EQ(prompt.initialText, "");
    EXPECT_EQ(prompt.echo, ui::EntryEcho::Masked);

    EXPECT_EQ(box_.ReadText(), c.result);
    // The entry becomes the stored password, even when it is empty.
    EXPECT_EQ(password_.View(), c.entered);
    // The seeded entry plus the command's single write; a replacement made in several writes would
    // add more entries.
    EXPECT_EQ(history_.Count(), 2);
    EXPECT_EQ(history_.Entry(2).text, c.result);
    EXPECT_FALSE(edited_); // the focus was on the other control

    // One undo restores the shown text, so the whole replacement is one history step.
    recorder_.UndoEdit();
    EXPECT_EQ(box_.ReadText(), c.shown);
}

// The expected results fit each byte written as two uppercase hex digits after subtracting the
// next key digit, repeating the digits: with 1100001, 'a' 0x61 becomes 60, the line break bytes
// meet zeros and stay, and the last byte AD meets the seventh digit 1 and becomes AC. Decrypting
// adds the digits back, so the \x01 key turns 61 62 63 into bcd, and lowercase hex digits are read
// too.
INSTANTIATE_TEST_SUITE_P(
    Commands, TextCipherCommandTest,
    ::testing::Values(
        CipherCase{"EncryptWithAnEmptyPassword", Command::Encrypt, "abc", "", "616263"},
        // "a" gives the key digits 1100001.
        CipherCase{"EncryptLineBreaksAndCharacters", Command::Encrypt, "ab\r\n中", "a",
                   "60610D0AE4B8AC"},
        CipherCase{"Decrypt", Command::Decrypt, "60610D0AE4B8AC", "a", "ab\r\n中"},
        CipherCase{"DecryptLowercaseDigits", Command::Decrypt, "6a6b", "", "jk"},
        // A first group that decrypts to a zero byte empties the box.
        CipherCase{"DecryptNoCipherText", Command::Decrypt, "hello", "", ""},
        CipherCase{"DecryptWithAWrongPassword", Command::Decrypt, "616263", "\x01", "bcd"}),
    testing::CaseName());

// With no text to convert, neither command prompts, and the password and history stay as they
// were.
TEST_F(TextCipherTest, AnEmptyBoxShowsNoPromptAndKeepsThePassword) {
    password_.Replace("kept");
    Show("");
    cipher_.EncryptText();
    cipher_.DecryptText();
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(password_.View(), "kept");
    EXPECT_EQ(history_.Count(), 1);
}

// Each cancel still counts as a shown prompt, hence two, but it leaves the box, password and
// history alone.
TEST_F(TextCipherTest, CancellingThePromptChangesNothing) {
    password_.Replace("kept");
    Show("plain text");
    for (const Command command : {Command::Encrypt, Command::Decrypt}) {
        dialogs_.ExpectCancel();
        Run(command);
    }
    EXPECT_EQ(dialogs_.Shown().size(), 2U);
    EXPECT_EQ(box_.ReadText(), "plain text");
    EXPECT_EQ(password_.View(), "kept");
    EXPECT_EQ(history_.Count(), 1);
}

TEST_F(TextCipherTest, ThePasswordStaysForTheRunAndEachPromptReplacesIt) {
    Show("note");
    dialogs_.ExpectText("key");
    cipher_.EncryptText();
    // The first ciphertext, checked at the end as the second history entry.
    const Text digits = box_.ReadText();
    EXPECT_EQ(password_.View(), "key");

    // The prompt never offers the password again, and an empty entry replaces it too.
    dialogs_.ExpectText("key");
    cipher_.DecryptText();
    EXPECT_EQ(box_.ReadText(), "note");
    dialogs_.ExpectText("");
    cipher_.EncryptText();
    // With an empty password the bytes are only written as hex: n, o, t, e are 6E, 6F, 74, 65.
    EXPECT_EQ(box_.ReadText(), "6E6F7465");
    EXPECT_EQ(password_.View(), "");
    for (const testing::ShownDialog& shown : dialogs_.Shown()) {
        EXPECT_EQ(shown.initialText, "");
    }
    // The seed plus three writes, one per command.
    EXPECT_EQ(history_.Count(), 4);
    EXPECT_EQ(history_.Entry(2).text, digits);
}

TEST_F(TextCipherTest, TheWriteIsAnEditWhenTheBoxHasTheFocus) {
    Show("abc");
    // With the box holding the focus, the recorder reports the command's write as an edit.
    box_.widget()->setFocus();
    ASSERT_TRUE(box_.HasInputFocus());
    dialogs_.ExpectText("");
    cipher_.EncryptText();
    EXPECT_EQ(box_.ReadText(), "616263");
    EXPECT_TRUE(edited_);
}

// Input boxes that change the edit box while they are open, as a user could through another
// window, and answer with a password.
class ChangingDialogs final : public ui::Dialogs {
public:
    // Holds a reference to the box, so the box must outlive these dialogs.
    ChangingDialogs(ui::EditBox& box, Text replacement)
        : box_(box), replacement_(std::move(replacement)) {}

    using ui::Dialogs::AskText;
    using ui::Dialogs::ShowMessage;
    // Changes the box while the prompt is open and answers with an empty password, ignoring the
    // prompt's arguments; the using declarations keep the base's other overloads of these names
    // visible.
    std::optional<Text> AskText(const Text&, const Text&, ui::EntryEcho) override {
        box_.WriteText(replacement_);
        return Text();
    }
    ui::MessageAnswer ShowMessage(const Text&, const Text&, ui::MessageStyle,
                                  ui::MessageAnswer) override {
        // Any other dialog fails the test as soon as it is shown.
        ADD_FAILURE() << "no message box expected";
        return ui::MessageAnswer::No;
    }
    std::optional<std::string> AskFileName(const Text&, const std::string&) override {
        ADD_FAILURE() << "no file name expected";
        return std::nullopt;
    }
    std::optional<std::string> AskOpenFile(const Text&, const std::string&) override {
        ADD_FAILURE() << "no file dialog expected";
        return std::nullopt;
    }
    std::optional<std::string> AskSaveFile(const Text&, const std::string&,
                                           ui::ExistingFile) override {
        ADD_FAILURE() << "no file dialog expected";
        return std::nullopt;
    }
    std::optional<ui::FontChoice> AskFont(const ui::FontChoice&, ui::ColourValue) override {
        ADD_FAILURE() << "no font dialog expected";
        return std::nullopt;
    }
    std::optional<ui::ColourValue> AskColour(ui::ColourValue) override {
        ADD_FAILURE() << "no colour dialog expected";
        return std::nullopt;
    }

private:
    ui::EditBox& box_;
    Text replacement_;
};

TEST_F(TextCipherTest, TheTextIsReadAgainAfterThePrompt) {
    Show("before");
    ChangingDialogs changing(box_, "after");
    // A separate cipher over the changing dialogs, sharing the fixture's box and password.
    TextCipher cipher(box_, changing, password_);
    cipher.EncryptText();
    // The hex of "after" (61 66 74 65 72), not of "before", so the text is read once the prompt
    // has returned.
    EXPECT_EQ(box_.ReadText(), "6166746572");
}

TEST_F(TextCipherTest, ThePromptsAreInTheCodePage) {
    // Under code page 936 both prompts reach the dialog as that code page's bytes, compared here
    // as raw strings.
    const testing::CodePageScope scope(CodePage::Gbk);
    Show("x");
    dialogs_.ExpectCancel();
    cipher_.EncryptText();
    dialogs_.ExpectCancel();
    cipher_.DecryptText();
    ASSERT_EQ(dialogs_.Shown().size(), 2U);
    EXPECT_EQ(dialogs_.Shown()[0].text,
              "\xC7\xEB\xCA\xE4\xC8\xEB\xBC\xD3\xC3\xDC\xC3\xDC\xC2\xEB\xA3\xBA");
    EXPECT_EQ(dialogs_.Shown()[1].text,
              "\xC7\xEB\xCA\xE4\xC8\xEB\xBD\xE2\xC3\xDC\xC3\xDC\xC2\xEB\xA3\xBA");
}

} // namespace
} // namespace quorvel::editor
