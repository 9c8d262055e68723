#pragma once

#include "text/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

// The program's own undo and redo of the edit box: a list of whole-text snapshots, addressed from
// 1. It holds at most 100 entries: the append that makes 101 removes the 20 oldest at once. A new
// snapshot always goes to the end, whatever the position.
//
// The list spans every text the box has shown, but a step back never goes past the entry of the
// text now on screen (MarkShownText): another label's text is never undone into this one.
//
// Snapshots are kept compactly: the newest text in full and, between neighbours, only the bytes
// that differ (enough to step either way), plus one rebuilt entry kept while stepping back and
// forth, so a hundred snapshots of a large text cost about two copies of it at most.
namespace quorvel::editor {

// One snapshot, a plain value handed out by the history; the caller owns its copy.
struct HistoryEntry {
    Text text;
    std::int32_t caret = 0; // the selection start when the snapshot was taken
};

// Owns its snapshots (Storage). Owned by the program-wide state for the whole run and lent to the
// edit recorder, which alone appends and steps.
class EditHistory {
public:
    static constexpr int kMaxEntries = 100;
    static constexpr int kTrimCount = 20;

    EditHistory();
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // One entry with text "" and caret 0; position 0; not recording.
    void InitHistory();
    // Entry 1 takes the text (its caret stays 0); position 1; recording on.
    void SeedHistory(const Text& text);

    bool IsRecording() const { return recording_; }
    void SetRecording(bool recording) { recording_ = recording; }

    int Count() const;
    int Position() const { return position_; }

    // Appends at the end, sets the position to the end, trims past the limit.
    void Append(const Text& text, std::int32_t caret);
    // The same, taking text's bytes instead of copying them when it can: text is left holding a
    // buffer with room for a text of its size (its contents unspecified), for the caller's next
    // read.
    void AppendTaking(Text& text, std::int32_t caret);

    // From now on a step back stops at the current entry: it holds a text the program has just
    // shown (a label, a whole file, an emptied box), and what came before belongs to another one.
    void MarkShownText();
    // The entry a step back stops at (1 when no text was marked since the oldest entry).
    int Floor() const { return std::max(floor_, 1); }

    // Moves the position one entry back (forward) and gives that entry, or nothing at the floor
    // (the last entry).
    std::optional<HistoryEntry> StepBack();
    std::optional<HistoryEntry> StepForward();

    // The entry at a 1-based index, rebuilt from the stored differences.
    HistoryEntry Entry(int index) const;

    // StepBack and StepForward without a copy of the entry: true when the position moved. The
    // entry is then read in place with EntryText and EntryCaret.
    bool MoveBack();
    bool MoveForward();
    // The text of the entry at a 1-based index, rebuilt like Entry but not copied out: valid
    // until the history next changes or another entry is read ("" outside the entries).
    std::string_view EntryText(int index) const;
    std::int32_t EntryCaret(int index) const;

    // A caller that reads the box's text into a buffer of its own trades that buffer with the
    // history's rebuilt entry, so that neither is faulted into fresh memory. Before reading an
    // entry in place: an entry about to be rebuilt from nothing takes spare's larger buffer.
    void LendBuffer(Text& spare);
    // Before reading a text for an append, which drops the rebuilt entry anyway: spare takes the
    // entry's buffer when it is the larger (texts read in place before are no longer valid).
    void ReclaimBuffer(Text& spare);

    // Bytes held by the snapshots, for measuring.
    std::size_t StoredBytes() const;

private:
    struct Storage;
    void Appended(std::int32_t caret);
    std::unique_ptr<Storage> storage_;
    int position_ = 0;
    int floor_ = 0; // the entry of the text shown last; 0 or 1 when the oldest entry is the limit
    bool recording_ = false;
};

} // namespace quorvel::editor
