#pragma once

#include "text/TextOps.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;

namespace quorvel::ui {
class Dialogs;
class EditBox;
} // namespace quorvel::ui

// The find and replace window "查找替换": a modeless window beside the main window that finds
// the text of 查找框 in the edit box, forward from the caret and never round again, and replaces
// one occurrence at a time or all of them.
namespace quorvel::editor {

// Keeps no state beyond its controls: every click reads 查找框, 替换框 and 选择框1 afresh. Owns
// its controls; borrows the edit box and the dialogs, which outlive it. Deletes itself when the
// user closes it.
class FindReplaceWindow final : public QDialog {
    Q_OBJECT
public:
    // Made as the window's created event: the clipboard's text is offered at once.
    FindReplaceWindow(ui::EditBox& editBox, ui::Dialogs& dialogs, QWidget* owner);

    // Clipboard text of 1 to 99 bytes becomes the text to find; anything else leaves it.
    void PrefillFindText();
    // Selects the next occurrence after the selection start, or says "找不到指定文本".
    void FindNext();
    // Writes 替换框 over the selection, whatever it holds, then finds the next occurrence; after
    // the last one the caret stays after the replacement with nothing selected.
    void ReplaceOne();
    // Every occurrence in the whole text replaced, written back even when there was none.
    void ReplaceAll();

signals:
    // A replacement was written into the edit box. The clicks come from this window, so the edit
    // box had no focus and the write is not reported as a typed edit.
    void Replaced();

private:
    // Selects the next occurrence after the selection start from; false, with the selection as
    // it was, when there is none.
    bool SelectNextAfter(std::int32_t from);
    void ShowNotFound();
    Text FindTextBytes() const;
    text::CaseSensitivity Sensitivity() const;

    ui::EditBox& editBox_;
    ui::Dialogs& dialogs_;
    QLineEdit* findBox_ = nullptr;
    QLineEdit* replaceBox_ = nullptr;
    QCheckBox* ignoreCase_ = nullptr;
};

// OpenFindReplace: the first use makes the window over its owner, a later one while it is open
// refills its text to find and neither moves nor raises it. Owns the open window (deleting it with
// itself); the user's close deletes it sooner, and the next open makes a fresh one. Borrows the
// edit box, the dialogs and the owner window, which outlive it. Owned by the main window.
class FindReplace final : public QObject {
    Q_OBJECT
public:
    FindReplace(ui::EditBox& editBox, ui::Dialogs& dialogs, QWidget* owner);
    ~FindReplace() override;
    FindReplace(const FindReplace&) = delete;
    FindReplace& operator=(const FindReplace&) = delete;

    void OpenFindReplace();
    // The open window, or nullptr.
    FindReplaceWindow* Window() const { return window_.data(); }

signals:
    // The open window's report of a replacement.
    void Replaced();

private:
    ui::EditBox& editBox_;
    ui::Dialogs& dialogs_;
    QWidget* owner_ = nullptr;
    QPointer<FindReplaceWindow> window_;
};

} // namespace quorvel::editor
