/*
 * Implements the edit box's small commands over an edit box and a status bar, both lent to it.
 * Most commands forward straight to EditBox. Cut copies the selection, then posts Delete key
 * events to whichever control has focus. Case conversion works on the selection if there is one,
 * else on the whole text. The caret position is worked out from the full selection start.
 */
#include "editor/EditCommands.h"

#include "text/TextOps.h"
#include "text/Words.h"
#include "ui/EditBox.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdint>
#include <string>

namespace quorvel::editor {
namespace {

// The status bar pane that receives the caret's line and column.
constexpr int kCaretPane = 1;

// The key arrives through the event queue, as a key the user pressed would, once the command
// that posted it has returned.
void PostKeyPress(QWidget& target, Qt::Key key) {
    // Qt's event queue takes ownership of posted events; the press is queued before the release,
    // as a real keystroke arrives.
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

} // namespace

EditCommands::EditCommands(ui::EditBox& editBox, ui::StatusBar& statusBar)
    : editBox_(editBox), statusBar_(statusBar) {}

void EditCommands::CopySelection() {
    editBox_.CopySelectionToClipboard();
}

void EditCommands::CutSelection() {
    CopySelection();
    // With no focused widget the copy has still happened, but nothing is deleted.
    if (QWidget* focus = QApplication::focusWidget()) {
        PostKeyPress(*focus, Qt::Key_Delete);
    }
}

void EditCommands::PasteClipboard() {
    editBox_.PasteFromClipboard();
}

void EditCommands::DeleteSelection() {
    editBox_.ReplaceSelection({}, ui::UndoFlag::NotUndoable);
}

void EditCommands::SelectAll() {
    editBox_.SelectRange(0, -1);
}

void EditCommands::SelectAllAndCopy() {
    SelectAll();
    CopySelection();
}

void EditCommands::ToUpperCase() {
    ConvertCase(Case::Upper);
}

void EditCommands::ToLowerCase() {
    ConvertCase(Case::Lower);
}

void EditCommands::ConvertCase(Case target) {
    const auto convert = [target](const Text& value) {
        return target == Case::Upper ? text::ToAsciiUpper(value) : text::ToAsciiLower(value);
    };
    const Text selected = editBox_.SelectedText();
    // An empty selection falls through to converting the whole text.
    if (!selected.empty()) {
        editBox_.ReplaceSelection(convert(selected), ui::UndoFlag::Undoable);
        return;
    }
    editBox_.WriteText(convert(editBox_.ReadText()));
}

void EditCommands::ShowHorizontalScrollBar() {
    editBox_.ShowHorizontalScrollBar();
}

void EditCommands::ClearEditBox() {
    editBox_.WriteTextWithoutEvent({});
}

// The whole selection start, not the low 16 bits of the packed bounds: beyond 64 KiB of text the
// line and column stay right.
void EditCommands::ShowCaretPosition() {
    const std::int32_t start = editBox_.SelectionStart();
    const std::int32_t line = editBox_.DisplayedLineOf(start);
    const std::int32_t column = start - editBox_.DisplayedLineStart(line);
    statusBar_.WritePane(kCaretPane, text::InterfaceText("行号:") + std::to_string(line) +
                                         text::InterfaceText(" 列号:") + std::to_string(column));
}

} // namespace quorvel::editor
