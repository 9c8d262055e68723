#include "editor/EditRecorder.h"

#include "ui/EditBox.h"

namespace quorvel::editor {

EditRecorder::EditRecorder(ui::EditBox& editBox, EditHistory& history)
    : editBox_(editBox), history_(history) {
    connect(&editBox_, &ui::EditBox::TextChanged, this, &EditRecorder::RecordTextChange);
}

void EditRecorder::SeedHistory() {
    history_.SeedHistory(editBox_.ReadText());
}

void EditRecorder::RecordTextChange() {
    // The focus rule holds whether or not recording is on, so an undo typed into the box counts
    // as an edit of the box.
    if (editBox_.HasInputFocus()) {
        emit Edited();
    }
    if (!history_.IsRecording()) {
        return;
    }
    // A newer text is on screen: the entry a merged step reached is overtaken.
    pendingWrite_ = false;
    const std::int32_t caret = editBox_.SelectionStart();
    history_.Append(editBox_.ReadText(), caret);
}

void EditRecorder::MarkShownText() {
    history_.MarkShownText();
}

void EditRecorder::UndoEdit(StepWrite write) {
    Step(history_.StepBack(), write);
}

void EditRecorder::RedoEdit(StepWrite write) {
    Step(history_.StepForward(), write);
}

void EditRecorder::Step(std::optional<HistoryEntry> entry, StepWrite write) {
    if (write == StepWrite::Now) {
        if (entry) {
            pendingWrite_ = false;
            PutBack(*entry);
        } else {
            FlushPendingWrite(); // no step, but what is on screen must match the position
        }
        return;
    }
    if (!entry || pendingWrite_) {
        return;
    }
    // The write waits for the event loop, behind the input already queued.
    pendingWrite_ = true;
    QMetaObject::invokeMethod(this, &EditRecorder::FlushPendingWrite, Qt::QueuedConnection);
}

void EditRecorder::FlushPendingWrite() {
    if (!pendingWrite_) {
        return;
    }
    pendingWrite_ = false;
    PutBack(history_.Entry(history_.Position()));
}

void EditRecorder::PutBack(const HistoryEntry& entry) {
    // The write raises TextChanged inside itself; with recording off it only applies the focus
    // rule.
    history_.SetRecording(false);
    editBox_.WriteText(entry.text);
    editBox_.SetSelectionStart(entry.caret);
    history_.SetRecording(true);
}

} // namespace quorvel::editor
