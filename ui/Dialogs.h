#pragma once

#include "text/CodePage.h"

#include <cstdint>
#include <optional>
#include <string>

// Every dialog the program shows goes through this interface, so that tests can replace it with a
// scripted one that records what was shown and answers from a queue. Texts are bytes in the
// active code page; paths are file-system bytes.
namespace quorvel::ui {

enum class MessageStyle {
    Plain = 0, // OK button, no icon
    Warning = 48,
    Information = 64,
    YesNoCancelQuestion = 35,
    YesNoQuestion = 36,
};

enum class MessageAnswer { Ok, Yes, No, Cancel };

// What the save dialog does when the user picks a file that exists.
enum class ExistingFile {
    ConfirmReplace, // the command replaces the file: the dialog asks first
    Accept,         // the command only adds to the file: it is taken without a question
};

// What the input box's entry line shows of the typed text.
enum class EntryEcho {
    Normal,
    Masked, // a password: a mark for each character
};

// A colour as a 32-bit value: red in the low byte, then green, then blue, 0 in the top byte.
using ColourValue = std::int32_t;

// What the font dialog shows and gives back: a face, a size in whole points, the four styles and
// the text colour.
struct FontChoice {
    Text faceName;
    int pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool underline = false;
    ColourValue textColour = 0;

    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// The title of a message box that has none of its own: "信息：".
const Text& DefaultMessageTitle();

// An interface; it owns nothing. The main window owns the Qt implementation (or borrows a
// test's scripted one), and the commands only use it.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A question's default answer is the one Enter gives: the safe one where the other would lose
    // something the user has (Yes for the rest).
    virtual MessageAnswer ShowMessage(const Text& text, const Text& title, MessageStyle style,
                                      MessageAnswer defaultAnswer) = 0;
    MessageAnswer ShowMessage(const Text& text, const Text& title, MessageStyle style) {
        return ShowMessage(text, title, style, MessageAnswer::Yes);
    }
    // The entered line, or nothing on Cancel. The box carries the program's name as its title,
    // none of its own.
    virtual std::optional<Text> AskText(const Text& prompt, const Text& initialText,
                                        EntryEcho echo) = 0;
    std::optional<Text> AskText(const Text& prompt, const Text& initialText) {
        return AskText(prompt, initialText, EntryEcho::Normal);
    }
    // The same input box for a file name: the name goes in and comes back as the file system's
    // bytes, shown as the file system spells them (UTF-8) whatever the code page of the texts,
    // so that what the user leaves as it was keeps its bytes, a name the code page cannot hold
    // among them.
    virtual std::optional<std::string> AskFileName(const Text& prompt,
                                                   const std::string& initialName) = 0;
    // File dialogs with the filter "文本文件(*.txt)" and the default suffix "txt", opened in
    // startDirectory when it is not empty; the chosen path, or nothing on Cancel.
    virtual std::optional<std::string> AskOpenFile(const Text& title,
                                                   const std::string& startDirectory) = 0;
    virtual std::optional<std::string>
    AskSaveFile(const Text& title, const std::string& startDirectory, ExistingFile existing) = 0;
    // The font dialog, filled with the current choice, its sample over the control's background;
    // the confirmed choice (also when nothing was changed), or nothing on Cancel.
    virtual std::optional<FontChoice> AskFont(const FontChoice& current,
                                              ColourValue background) = 0;
    // The colour dialog with the current colour selected; the chosen colour, or nothing on
    // Cancel. Custom colours defined in one use are gone in the next.
    virtual std::optional<ColourValue> AskColour(ColourValue current) = 0;
};

} // namespace quorvel::ui
