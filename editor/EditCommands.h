#pragma once

namespace quorvel::ui {
class EditBox;
class StatusBar;
} // namespace quorvel::ui

// The small commands of the edit box: the clipboard, delete and select all, upper and lower
// case, the horizontal scroll bar, emptying the box, and the caret's line and column in the
// status bar. Most hand the work to the edit box itself, which raises TextChanged for what the
// user could undo; emptying the box raises nothing.
namespace quorvel::editor {

// Uses, without owning: the edit box and the status bar, both lent for its whole life. Keeps no
// state of its own.
class EditCommands {
public:
    EditCommands(ui::EditBox& editBox, ui::StatusBar& statusBar);

    void CopySelection();
    // Copies, then posts a press and release of the Delete key to the focused control: it runs
    // after this returns, and does there what that control does with it (in the edit box: the
    // selection, or else the character after the caret, goes).
    void CutSelection();
    void PasteClipboard();
    // The selection goes, outside the control's own undo.
    void DeleteSelection();
    void SelectAll();
    void SelectAllAndCopy();
    // With a selection: the converted selection replaces it (undoable in the control), the
    // caret after it. Without: the whole text converted and written back, the caret at 0. Only
    // the ASCII letters change; no byte of a multi-byte character is touched.
    void ToUpperCase();
    void ToLowerCase();
    void ShowHorizontalScrollBar();
    // Empties the box without a text-changed event: nothing recorded, the edited flag untouched.
    void ClearEditBox();
    // "行号:" line " 列号:" column of the selection start into status pane 1, both from 0: the
    // line as displayed (wrapped pieces count), the column in bytes from that line's start.
    void ShowCaretPosition();

private:
    enum class Case { Upper, Lower };
    void ConvertCase(Case target);

    ui::EditBox& editBox_;
    ui::StatusBar& statusBar_;
};

} // namespace quorvel::editor
