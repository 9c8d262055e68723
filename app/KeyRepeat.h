#pragma once

#include "editor/EditRecorder.h"

#include <QKeySequence>
#include <QObject>
#include <vector>

class QEvent;
class QKeyEvent;

// Holding Ctrl+Z or Ctrl+Y on a large text: the key's repeats arrive faster than the box can take
// a whole text, and each repeat used to queue one more write. A repeat of those keys now only
// steps the history and leaves one write waiting (StepWrite::Merged) until the queued repeats are
// taken; any other input first writes what waits, so whatever it does sees the text the history
// says is on screen.
namespace quorvel::app {

// Uses, without owning: the recorder. Owned by the main window, which installs it on the
// application so that it sees input for every window before the window does.
class KeyRepeatMerger final : public QObject {
    Q_OBJECT
public:
    KeyRepeatMerger(editor::EditRecorder& recorder, std::vector<QKeySequence> mergedKeys,
                    QObject* parent = nullptr);

    // How the undo or redo command now running writes: merged when a repeat of its key runs it.
    editor::StepWrite TakeStepWrite();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsMergedKey(const QKeyEvent& key) const;

    editor::EditRecorder& recorder_;
    std::vector<QKeySequence> mergedKeys_;
    bool repeating_ = false; // the shortcut being dispatched comes from a repeat of a merged key
};

} // namespace quorvel::app
