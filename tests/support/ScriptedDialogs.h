#pragma once

#include "ui/Dialogs.h"

#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::ui {

inline const char* ExistingFileName(ExistingFile existing) {
    switch (existing) {
    case ExistingFile::ConfirmReplace:
        return "confirming a replace";
    case ExistingFile::Accept:
        return "taking an existing file";
    }
    return "?";
}

// Names the choice in a failed expectation.
inline void PrintTo(ExistingFile existing, std::ostream* out) {
    *out << ExistingFileName(existing);
}

} // namespace quorvel::ui

// Dialogs for tests: every dialog shown is recorded, and each is answered from a queue of
// expected answers filled beforehand:
//
//     ScriptedDialogs dialogs;
//     dialogs.ExpectMessage(ui::MessageAnswer::Yes);
//     dialogs.ExpectText("new name");
//     dialogs.ExpectCancel();                 // the next input box or file dialog
//     dialogs.ExpectOpenFile("/tmp/a.txt");
//     ... run the command ...
//     EXPECT_EQ(dialogs.Shown().at(0).text, "...");
//
// A dialog with no answer queued, or of another kind than the next answer, fails the test and is
// answered No or Cancel. Answers still queued when the object goes fail the test too.
namespace quorvel::testing {

enum class DialogKind { Message, Text, OpenFile, SaveFile, Font, Colour };

inline const char* DialogKindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::Message:
        return "message box";
    case DialogKind::Text:
        return "input box";
    case DialogKind::OpenFile:
        return "open-file dialog";
    case DialogKind::SaveFile:
        return "save-file dialog";
    case DialogKind::Font:
        return "font dialog";
    case DialogKind::Colour:
        return "colour dialog";
    }
    return "dialog";
}

// One dialog as it was shown. text is the message or the prompt; for file dialogs title is the
// caption and startDirectory where it opened; a save dialog also says what it does with a file
// that exists. The font dialog gives the choice it was filled with and the sample's background,
// the colour dialog its preselected colour.
struct ShownDialog {
    DialogKind kind = DialogKind::Message;
    Text text;
    Text title;
    ui::MessageStyle style = ui::MessageStyle::Plain;
    Text initialText;
    std::string startDirectory;
    std::optional<ui::ExistingFile> existing;
    ui::MessageAnswer defaultAnswer = ui::MessageAnswer::Yes; // a message's answer to Enter
    ui::EntryEcho echo = ui::EntryEcho::Normal;               // what an input box shows as typed
    ui::FontChoice font = {};
    ui::ColourValue colour = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ShownDialog& shown) {
    out << DialogKindName(shown.kind);
    if (shown.kind == DialogKind::Message) {
        out << " \"" << shown.text << "\" titled \"" << shown.title << "\", style "
            << static_cast<int>(shown.style);
    } else if (shown.kind == DialogKind::Text) {
        out << " \"" << shown.text << "\" with \"" << shown.initialText << "\"";
        if (shown.echo == ui::EntryEcho::Masked) {
            out << ", masked";
        }
    } else if (shown.kind == DialogKind::Font) {
        out << " with \"" << shown.font.faceName << "\" " << shown.font.pointSize;
    } else if (shown.kind == DialogKind::Colour) {
        out << " with " << shown.colour;
    } else {
        out << " \"" << shown.title << "\" in \"" << shown.startDirectory << "\"";
        if (shown.existing) {
            out << ", " << ui::ExistingFileName(*shown.existing);
        }
    }
    return out;
}

class ScriptedDialogs final : public ui::Dialogs {
public:
    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ~ScriptedDialogs() override {
        if (!answers_.empty()) {
            ADD_FAILURE() << answers_.size() << " expected dialog(s) never shown, the first: "
                          << DescribeAnswer(answers_.front());
        }
    }

    void ExpectMessage(ui::MessageAnswer answer) {
        answers_.push_back({DialogKind::Message, answer, {}, std::nullopt, 0});
    }
    void ExpectText(const Text& entered) {
        answers_.push_back({DialogKind::Text, {}, entered, std::nullopt, 0});
    }
    void ExpectOpenFile(const std::string& path) {
        answers_.push_back({DialogKind::OpenFile, {}, path, std::nullopt, 0});
    }
    void ExpectSaveFile(const std::string& path) {
        answers_.push_back({DialogKind::SaveFile, {}, path, std::nullopt, 0});
    }
    void ExpectFont(const ui::FontChoice& chosen) {
        answers_.push_back({DialogKind::Font, {}, {}, chosen, 0});
    }
    // The font dialog is confirmed as it was filled.
    void ExpectFontUnchanged() { answers_.push_back({DialogKind::Font, {}, {}, std::nullopt, 0}); }
    void ExpectColour(ui::ColourValue chosen) {
        answers_.push_back({DialogKind::Colour, {}, {}, std::nullopt, chosen});
    }
    // The next input box, file, font or colour dialog, whichever it is, is cancelled.
    void ExpectCancel() { answers_.push_back({std::nullopt, {}, {}, std::nullopt, 0}); }

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    std::size_t PendingAnswers() const { return answers_.size(); }

    using ui::Dialogs::ShowMessage;
    ui::MessageAnswer ShowMessage(const Text& text, const Text& title, ui::MessageStyle style,
                                  ui::MessageAnswer defaultAnswer) override {
        shown_.push_back({DialogKind::Message, text, title, style, {}, {}, std::nullopt});
        shown_.back().defaultAnswer = defaultAnswer;
        const std::optional<Answer> answer = Take(DialogKind::Message);
        return answer ? answer->message : ui::MessageAnswer::No;
    }

    using ui::Dialogs::AskText;
    std::optional<Text> AskText(const Text& prompt, const Text& initialText,
                                ui::EntryEcho echo) override {
        shown_.push_back(
            {DialogKind::Text, prompt, {}, ui::MessageStyle::Plain, initialText, {}, std::nullopt});
        shown_.back().echo = echo;
        return Entered(Take(DialogKind::Text));
    }
    // Shown and answered as any input box; the name and the answer are file-system bytes.
    std::optional<std::string> AskFileName(const Text& prompt,
                                           const std::string& initialName) override {
        return AskText(prompt, initialName);
    }

    std::optional<std::string> AskOpenFile(const Text& title,
                                           const std::string& startDirectory) override {
        shown_.push_back(FileDialog(DialogKind::OpenFile, title, startDirectory, std::nullopt));
        return Entered(Take(DialogKind::OpenFile));
    }

    std::optional<std::string> AskSaveFile(const Text& title, const std::string& startDirectory,
                                           ui::ExistingFile existing) override {
        shown_.push_back(FileDialog(DialogKind::SaveFile, title, startDirectory, existing));
        return Entered(Take(DialogKind::SaveFile));
    }

    std::optional<ui::FontChoice> AskFont(const ui::FontChoice& current,
                                          ui::ColourValue background) override {
        ShownDialog shown;
        shown.kind = DialogKind::Font;
        shown.font = current;
        shown.colour = background;
        shown_.push_back(shown);
        const std::optional<Answer> answer = Take(DialogKind::Font);
        if (!answer || !answer->kind) {
            return std::nullopt;
        }
        return answer->font ? *answer->font : current;
    }

    std::optional<ui::ColourValue> AskColour(ui::ColourValue current) override {
        ShownDialog shown;
        shown.kind = DialogKind::Colour;
        shown.colour = current;
        shown_.push_back(shown);
        const std::optional<Answer> answer = Take(DialogKind::Colour);
        if (!answer || !answer->kind) {
            return std::nullopt;
        }
        return answer->colour;
    }

private:
    // kind nullopt: a Cancel for any dialog but a message box. A font answer without a choice
    // confirms the dialog as it was filled.
    struct Answer {
        std::optional<DialogKind> kind;
        ui::MessageAnswer message = ui::MessageAnswer::No;
        std::string entered;
        std::optional<ui::FontChoice> font;
        ui::ColourValue colour = 0;
    };

    static std::string DescribeAnswer(const Answer& answer) {
        if (!answer.kind) {
            return "cancelled input box, file, font or colour dialog";
        }
        if (*answer.kind == DialogKind::Message) {
            return "message box";
        }
        return std::string(DialogKindName(*answer.kind)) + " answered \"" + answer.entered + "\"";
    }

    static ShownDialog FileDialog(DialogKind kind, const Text& title,
                                  const std::string& startDirectory,
                                  std::optional<ui::ExistingFile> existing) {
        ShownDialog shown;
        shown.kind = kind;
        shown.title = title;
        shown.startDirectory = startDirectory;
        shown.existing = existing;
        return shown;
    }

    static std::optional<std::string> Entered(const std::optional<Answer>& answer) {
        if (!answer || !answer->kind) {
            return std::nullopt;
        }
        return answer->entered;
    }

    // The next answer when it fits the dialog just shown; a test failure otherwise. A queued
    // answer of the wrong kind is used up, so one mistake is reported once.
    std::optional<Answer> Take(DialogKind kind) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected " << shown_.back();
            return std::nullopt;
        }
        Answer answer = answers_.front();
        answers_.pop_front();
        const bool fits = answer.kind ? *answer.kind == kind : kind != DialogKind::Message;
        if (!fits) {
            ADD_FAILURE() << "expected " << DescribeAnswer(answer) << ", shown: " << shown_.back();
            return std::nullopt;
        }
        return answer;
    }

    std::deque<Answer> answers_;
    std::vector<ShownDialog> shown_;
};

} // namespace quorvel::testing
