#pragma once

#include "ui/Dialogs.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace quorvel::ui {

// Where a window of this size goes so that its top-left corner lies at the anchor, moved back
// just as far as it takes to stay on the screen.
QPoint TopLeftAtAnchor(QPoint anchor, QSize size, const QRect& screen);

// The dialogs on Qt's message box, input dialog, file dialogs and colour dialog, and the program's
// own font dialog. Owns nothing: each dialog lives
// for one call, over the parent window it only uses. Owned by the main window.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    using Dialogs::ShowMessage;
    MessageAnswer ShowMessage(const Text& text, const Text& title, MessageStyle style,
                              MessageAnswer defaultAnswer) override;
    using Dialogs::AskText;
    std::optional<std::string> AskFileName(const Text& prompt,
                                           const std::string& initialName) override;
    std::optional<Text> AskText(const Text& prompt, const Text& initialText,
                                EntryEcho echo) override;
    std::optional<std::string> AskOpenFile(const Text& title,
                                           const std::string& startDirectory) override;
    std::optional<std::string> AskSaveFile(const Text& title, const std::string& startDirectory,
                                           ExistingFile existing) override;

    std::optional<FontChoice> AskFont(const FontChoice& current, ColourValue background) override;
    std::optional<ColourValue> AskColour(ColourValue current) override;

private:
    // The input box: the line as the user left it, or nothing on Cancel.
    std::optional<QString> AskLine(const Text& prompt, const QString& initial, EntryEcho echo);

    QWidget* parent_ = nullptr;
};

} // namespace quorvel::ui
