#include "editor/EditRecorder.h"

#include "ui/EditBox.h"

namespace quorvel::editor {

EditRecorder::EditRecorder(ui::EditBox& editBox, EditHistory& history)
    : editBox_(editBox), history_(history) {
    connect(&editBox_, &ui::EditBox::TextChanged, this, &EditRecorder::RecordTextChange);
}

void EditRecorder::SeedHistory() {
    editBox_.ReadTextInto(readBuffer_);
    history_.SeedHistory(readBuffer_);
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
    history_.ReclaimBuffer(readBuffer_);
    editBox_.ReadTextInto(readBuffer_);
    history_.AppendTaking(readBuffer_, caret);
}

void EditRecorder::MarkShownText() {
    history_.MarkShownText();
}

void EditRecorder::UndoEdit(StepWrite write) {
    Step(history_.MoveBack(), write);
}

void EditRecorder::RedoEdit(StepWrite write) {
    Step(history_.MoveForward(), write);
}

void EditRecorder::Step(bool moved, StepWrite write) {
    if (write == StepWrite::Now) {
        if (moved) {
            pendingWrite_ = false;
            PutBack();
        } else {
            FlushPendingWrite(); // no step, but what is on screen must match the position
        }
        return;
    }
    if (!moved || pendingWrite_) {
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
    PutBack();
}

void EditRecorder::PutBack() {
    // The write raises TextChanged inside itself; with recording off it only applies the focus
    // rule and leaves the history, and so the text read in place, as it is.
    const int position = history_.Position();
    history_.SetRecording(false);
    history_.LendBuffer(readBuffer_);
    editBox_.WriteText(history_.EntryText(position));
    // Only the caret comes back: a selection left from an earlier find would be overwritten
    // by the next key.
    editBox_.PlaceCaret(history_.EntryCaret(position));
    history_.SetRecording(true);
}

} // namespace quorvel::editor
