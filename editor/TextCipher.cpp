/*
 * Encrypts or decrypts the edit box's whole text. Run picks the prompt and transform for the
 * direction, returns on an empty text or a cancelled prompt, stores the entered password in the
 * lent secret, then writes the transformed text back.
 */
#include "editor/TextCipher.h"

#include "text/Cipher.h"
#include "text/Words.h"
#include "ui/Dialogs.h"
#include "ui/EditBox.h"

#include <optional>
#include <string_view>

namespace quorvel::editor {
namespace {

struct CipherStep {
    std::string_view prompt; // UTF-8; shown in the code page
    Text (*transform)(std::string_view text, std::string_view password);
};

constexpr CipherStep kEncrypt{"请输入加密密码：", text::EncryptBytes};
constexpr CipherStep kDecrypt{"请输入解密密码：", text::DecryptDigits};

} // namespace

void TextCipher::EncryptText() {
    Run(Direction::Encrypt);
}

void TextCipher::DecryptText() {
    Run(Direction::Decrypt);
}

void TextCipher::Run(Direction direction) {
    const CipherStep& step = direction == Direction::Encrypt ? kEncrypt : kDecrypt;
    // An empty box returns before any prompt, so no password is asked for and the stored one stays
    // as it was.
    if (editBox_.ReadText().empty()) {
        return;
    }
    std::optional<Text> entered =
        dialogs_.AskText(text::InterfaceText(step.prompt), Text(), ui::EntryEcho::Masked);
    if (!entered) {
        return;
    }
    password_.Replace(std::move(*entered));
    // Read again: the prompt ran the event loop.
    editBox_.WriteText(step.transform(editBox_.ReadText(), password_.View()));
}

} // namespace quorvel::editor
