#pragma once

#include "editor/EditHistory.h"

#include <QObject>

namespace quorvel::ui {
class EditBox;
}

// Ties the edit box to the history: every text change runs RecordTextChange, which reports an
// edit (Edited) when the edit box has the focus and, while recording, appends a snapshot. UndoEdit
// and RedoEdit put snapshots back with recording switched off around the write.
namespace quorvel::editor {

// When the text a step of undo or redo reaches goes into the edit box.
enum class StepWrite {
    Now,    // at once, inside the command
    Merged, // once the steps queued behind this one are taken too: a held key whose repeats
            // arrive faster than a large text is written costs one write, not one per repeat
};

// Uses, without owning: the edit box and the history, both lent for its whole life. Its state is
// whether a merged step still waits for its write, and the buffer it reads the text into; what an
// edit means for saving is decided by whoever listens to Edited.
class EditRecorder : public QObject {
    Q_OBJECT
public:
    EditRecorder(ui::EditBox& editBox, EditHistory& history);

    void SeedHistory();
    void RecordTextChange();
    // The program has just shown a new text in the box (a label, a whole file, an emptied box):
    // undo stops there.
    void MarkShownText();
    void UndoEdit(StepWrite write = StepWrite::Now);
    void RedoEdit(StepWrite write = StepWrite::Now);

    bool HasPendingWrite() const { return pendingWrite_; }
    // Writes the entry that merged steps reached, if it is still waiting. Anything that reads or
    // changes the box's text runs after this, so it sees what the history says is on screen.
    void FlushPendingWrite();

signals:
    // The text changed while the edit box had the input focus.
    void Edited();

private:
    void Step(bool moved, StepWrite write);
    // Writes the entry at the history's position into the box, read in place.
    void PutBack();

    ui::EditBox& editBox_;
    EditHistory& history_;
    bool pendingWrite_ = false;
    // Each read of the box's text goes into this buffer, which the history hands back a used one
    // for: a keystroke in a large text copies it without faulting in fresh memory. Lent to the
    // history while undo and redo rebuild entries, and reclaimed at the next read.
    Text readBuffer_;
};

} // namespace quorvel::editor
