/*
 * Decides whether the next undo or redo may merge its write. A ShortcutOverride that auto-repeats
 * a merged key sets repeating_, and TakeStepWrite reads it when the command runs. Any other key
 * press, mouse press or input-method event clears the flag and flushes the recorder's pending
 * write.
 */
#include "app/KeyRepeat.h"

#include <QKeyEvent>
#include <algorithm>
#include <utility>

namespace quorvel::app {

KeyRepeatMerger::KeyRepeatMerger(editor::EditRecorder& recorder,
                                 std::vector<QKeySequence> mergedKeys, QObject* parent)
    : QObject(parent), recorder_(recorder), mergedKeys_(std::move(mergedKeys)) {}

editor::StepWrite KeyRepeatMerger::TakeStepWrite() {
    // exchange clears the flag as it reads it, so one repeat merges at most one command.
    const bool repeating = std::exchange(repeating_, false);
    return repeating ? editor::StepWrite::Merged : editor::StepWrite::Now;
}

bool KeyRepeatMerger::IsMergedKey(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    return std::find(mergedKeys_.begin(), mergedKeys_.end(), pressed) != mergedKeys_.end();
}

bool KeyRepeatMerger::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Every key press meets the focused control as this event before a shortcut runs.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        repeating_ = key.isAutoRepeat() && IsMergedKey(key);
        if (!repeating_) {
            recorder_.FlushPendingWrite();
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
        repeating_ = false;
        recorder_.FlushPendingWrite();
        break;
    default:
        break;
    }
    // The base result is always returned, so no event is ever consumed here.
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel::app
