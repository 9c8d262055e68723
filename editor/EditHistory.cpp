#include "editor/EditHistory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorvel::editor {
namespace {

// What differs between two neighbouring snapshots: both share prefix bytes at the front and the
// same tail after their middles, so either text is rebuilt from the other.
struct Difference {
    std::size_t prefix = 0;
    Text olderMiddle;
    Text newerMiddle;
};

// Length of the common prefix of a and b, compared in blocks with memcmp and then byte by byte
// inside the first block that differs.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    constexpr std::size_t kBlock = 4096;
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t done = 0;
    while (limit - done >= kBlock && std::memcmp(a.data() + done, b.data() + done, kBlock) == 0) {
        done += kBlock;
    }
    while (done < limit && a[done] == b[done]) {
        ++done;
    }
    return done;
}

// Length of the common suffix of a and b, at most limit bytes.
std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    constexpr std::size_t kBlock = 4096;
    std::size_t done = 0;
    while (limit - done >= kBlock &&
           std::memcmp(a.data() + a.size() - done - kBlock, b.data() + b.size() - done - kBlock,
                       kBlock) == 0) {
        done += kBlock;
    }
    while (done < limit && a[a.size() - done - 1] == b[b.size() - done - 1]) {
        ++done;
    }
    return done;
}

Difference Diff(std::string_view older, std::string_view newer) {
    const std::size_t prefix = CommonPrefix(older, newer);
    const std::size_t room = std::min(older.size(), newer.size()) - prefix;
    const std::size_t suffix = CommonSuffix(older, newer, room);
    return Difference{prefix, Text(older.substr(prefix, older.size() - prefix - suffix)),
                      Text(newer.substr(prefix, newer.size() - prefix - suffix))};
}

// Replaces count bytes at pos with middle. A text that has to grow gets a new buffer with a
// little room instead of the standard doubling, so a large text costs about its own size.
void Splice(Text& text, std::size_t pos, std::size_t count, const Text& middle) {
    const std::size_t size = text.size() - count + middle.size();
    if (size <= text.capacity()) {
        text.replace(pos, count, middle);
        return;
    }
    Text grown;
    grown.reserve(size + size / 64 + 64);
    grown.append(text, 0, pos).append(middle).append(text, pos + count);
    text.swap(grown);
}

std::size_t HeapBytes(const Text& text) {
    // Short texts live inside the string object itself.
    return text.capacity() > Text().capacity() ? text.capacity() + 1 : 0;
}

} // namespace

// Entry k (1-based) has caret carets[k - 1]; differences[k - 1] links entries k and k + 1; the
// last entry's text is newest. cache holds the text of one other entry, cacheIndex (0: none).
struct EditHistory::Storage {
    Text newest;
    std::vector<std::int32_t> carets;
    std::vector<Difference> differences;
    Text cache;
    int cacheIndex = 0;

    int Count() const { return static_cast<int>(carets.size()); }

    void DropCache() {
        Text().swap(cache);
        cacheIndex = 0;
    }

    // Rebuilds entry index into cache, starting from whichever of the newest text and the
    // cached entry is nearer.
    void Materialise(int index) {
        const int last = Count();
        if (cacheIndex == 0 || std::abs(last - index) < std::abs(cacheIndex - index)) {
            Assign(cache, newest);
            cacheIndex = last;
        }
        if (cacheIndex == index) {
            return;
        }
        // Every step replaces a middle between a head and a tail it keeps; all the middles lie
        // between the shortest head and the shortest tail. The steps run on that stretch alone
        // and the text is spliced once: several steps of small edits in a large text (a held
        // Ctrl+Z) move its bytes once rather than once per step.
        std::size_t size = cache.size();
        std::size_t head = size;
        std::size_t tail = size;
        ForEachStep(index, [&](std::size_t prefix, const Text& from, const Text& to) {
            head = std::min(head, prefix);
            tail = std::min(tail, size - prefix - from.size());
            size = size - from.size() + to.size();
        });
        Text stretch = cache.substr(head, cache.size() - tail - head);
        ForEachStep(index, [&](std::size_t prefix, const Text& from, const Text& to) {
            stretch.replace(prefix - head, from.size(), to);
        });
        Splice(cache, head, cache.size() - tail - head, stretch);
        cacheIndex = index;
    }

    // Calls step(prefix, from, to) for each difference between the cached entry and entry
    // index, in order: the step turns middle from at prefix into to.
    template <typename Step> void ForEachStep(int index, Step step) const {
        for (int at = cacheIndex; at > index; --at) {
            const Difference& difference = differences[static_cast<std::size_t>(at - 2)];
            step(difference.prefix, difference.newerMiddle, difference.olderMiddle);
        }
        for (int at = cacheIndex; at < index; ++at) {
            const Difference& difference = differences[static_cast<std::size_t>(at - 1)];
            step(difference.prefix, difference.olderMiddle, difference.newerMiddle);
        }
    }

    // Copies value into target. Growing gets a little room rather than the standard doubling;
    // a text that shrank a lot gives its surplus back.
    static void Assign(Text& target, const Text& value) {
        if (value.size() > target.capacity()) {
            Text grown;
            grown.reserve(value.size() + value.size() / 64 + 64);
            grown.append(value);
            target.swap(grown);
            return;
        }
        target.assign(value);
        if (target.capacity() > value.size() + value.size() / 4 + 4096) {
            target.shrink_to_fit();
        }
    }
};

EditHistory::EditHistory() : storage_(std::make_unique<Storage>()) {
    InitHistory();
}

EditHistory::~EditHistory() = default;

void EditHistory::InitHistory() {
    storage_ = std::make_unique<Storage>();
    storage_->carets.push_back(0);
    position_ = 0;
    floor_ = 0;
    recording_ = false;
}

void EditHistory::SeedHistory(const Text& text) {
    Storage& s = *storage_;
    if (s.Count() == 1) {
        Storage::Assign(s.newest, text);
    } else {
        // Only entry 1 changes: its link to entry 2 is made again.
        s.Materialise(2);
        s.differences.front() = Diff(text, s.cache);
    }
    if (s.cacheIndex == 1) {
        s.DropCache();
    }
    position_ = 1;
    floor_ = 1;
    recording_ = true;
}

int EditHistory::Count() const {
    return storage_->Count();
}

void EditHistory::Append(const Text& text, std::int32_t caret) {
    Storage& s = *storage_;
    s.differences.push_back(Diff(s.newest, text));
    Storage::Assign(s.newest, text);
    Appended(caret);
}

void EditHistory::AppendTaking(Text& text, std::int32_t caret) {
    Storage& s = *storage_;
    s.differences.push_back(Diff(s.newest, text));
    // Swapped, text would come back with a buffer too small for the next read of a text this
    // size, and that read would fault in fresh memory: a large text shown after a small one is
    // copied instead, so that both buffers keep room for it.
    if (s.newest.capacity() >= text.size()) {
        s.newest.swap(text);
    } else {
        Storage::Assign(s.newest, text);
    }
    Appended(caret);
}

// The rest of an append once the newest text and its difference are in place.
void EditHistory::Appended(std::int32_t caret) {
    Storage& s = *storage_;
    s.carets.push_back(caret);
    // Stepping starts again from the newest text; the cached copy would only hold memory.
    s.DropCache();
    position_ = s.Count();
    if (s.Count() <= kMaxEntries) {
        return;
    }
    s.carets.erase(s.carets.begin(), s.carets.begin() + kTrimCount);
    s.differences.erase(s.differences.begin(), s.differences.begin() + kTrimCount);
    position_ -= kTrimCount;
    // A shown text among the removed entries leaves the oldest remaining one as the limit.
    floor_ = std::max(floor_ - kTrimCount, 1);
}

void EditHistory::MarkShownText() {
    floor_ = position_;
}

std::optional<HistoryEntry> EditHistory::StepBack() {
    if (position_ <= Floor()) {
        return std::nullopt;
    }
    --position_;
    return Entry(position_);
}

std::optional<HistoryEntry> EditHistory::StepForward() {
    if (position_ >= Count()) {
        return std::nullopt;
    }
    ++position_;
    return Entry(position_);
}

bool EditHistory::MoveBack() {
    if (position_ <= Floor()) {
        return false;
    }
    --position_;
    return true;
}

bool EditHistory::MoveForward() {
    if (position_ >= Count()) {
        return false;
    }
    ++position_;
    return true;
}

std::string_view EditHistory::EntryText(int index) const {
    Storage& s = *storage_;
    if (index < 1 || index > s.Count()) {
        return {};
    }
    if (index == s.Count()) {
        return s.newest;
    }
    s.Materialise(index);
    return s.cache;
}

std::int32_t EditHistory::EntryCaret(int index) const {
    const Storage& s = *storage_;
    return index < 1 || index > s.Count() ? 0 : s.carets[static_cast<std::size_t>(index - 1)];
}

void EditHistory::LendBuffer(Text& spare) {
    Storage& s = *storage_;
    if (s.cacheIndex == 0 && spare.capacity() > s.cache.capacity()) {
        s.cache.swap(spare);
    }
}

void EditHistory::ReclaimBuffer(Text& spare) {
    Storage& s = *storage_;
    if (s.cache.capacity() > spare.capacity()) {
        s.cache.swap(spare);
        s.cacheIndex = 0;
    }
}

HistoryEntry EditHistory::Entry(int index) const {
    Storage& s = *storage_;
    if (index < 1 || index > s.Count()) {
        return {};
    }
    const std::int32_t caret = s.carets[static_cast<std::size_t>(index - 1)];
    if (index == s.Count()) {
        return HistoryEntry{s.newest, caret};
    }
    s.Materialise(index);
    return HistoryEntry{s.cache, caret};
}

std::size_t EditHistory::StoredBytes() const {
    const Storage& s = *storage_;
    std::size_t bytes = sizeof(Storage) + HeapBytes(s.newest) + HeapBytes(s.cache) +
                        s.carets.capacity() * sizeof(std::int32_t) +
                        s.differences.capacity() * sizeof(Difference);
    for (const Difference& difference : s.differences) {
        bytes += HeapBytes(difference.olderMiddle) + HeapBytes(difference.newerMiddle);
    }
    return bytes;
}

} // namespace quorvel::editor
