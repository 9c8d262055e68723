#pragma once

#include "text/Secret.h"

namespace quorvel::ui {
class Dialogs;
class EditBox;
} // namespace quorvel::ui

// 加密文本 and 解密文本 of the menu 功能(&T): the whole text of the edit box becomes hexadecimal
// digits under a password, or such digits become text again (text/Cipher.h). Each asks for the
// password every time, in a masked entry line that starts empty; the result replaces the text in
// one write, so the history records it as one entry and Ctrl+Z brings the text back.
namespace quorvel::editor {

// Uses, without owning: the edit box, the dialogs and the cipher password, all lent for its whole
// life. The password belongs to the program-wide state: a confirmed prompt replaces it, and it is
// wiped when replaced and at exit.
class TextCipher {
public:
    TextCipher(ui::EditBox& editBox, ui::Dialogs& dialogs, text::SecretText& password)
        : editBox_(editBox), dialogs_(dialogs), password_(password) {}

    void EncryptText();
    void DecryptText();

private:
    enum class Direction { Encrypt, Decrypt };
    void Run(Direction direction);

    ui::EditBox& editBox_;
    ui::Dialogs& dialogs_;
    text::SecretText& password_;
};

} // namespace quorvel::editor
