#pragma once

#include "store/FileIo.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The labels each registered document had when it was last listed, kept between runs so that a
// start-up reads again only the documents that changed since. An entry holds the labels
// ListLabels gave for a file with the stamp the file had when it was opened, and is taken only
// while the file still has that stamp.
//
// The index is a cache and nothing more: a missing, unreadable, damaged, foreign or older index
// reads as empty, and nothing in it is ever written into a document.
namespace quorvel::store {

// A file changed within one tick of the file system's clock keeps its stamp with other bytes, and
// the coarsest clocks (FAT's) tick every 2 s. An entry is therefore made only from a stamp whose
// times both lie at least this long before the listing began.
inline constexpr std::chrono::seconds kSettledAge{2};

// The wall-clock time a listing begins, as the file system stamps files.
std::timespec ListingClock();

// True when the stamp is of an existing file whose times lie kSettledAge or more before listedAt.
bool IsSettled(const FileStamp& stamp, std::timespec listedAt);

// One entry in the index's file format: the document's path, its stamp and its labels; "" when
// they are too long for it.
std::string IndexEntry(const Path& document, const FileStamp& stamp,
                       const std::vector<Text>& labels);

// An index as it was read from its file. Read-only once made, so several threads may look
// documents up at once. Entries point into the bytes it holds, so it is neither copied nor moved.
class LabelIndex {
public:
    // The index kept in the file; empty when the file is missing or not a whole index of this
    // program's format.
    explicit LabelIndex(const Path& file);
    LabelIndex(const LabelIndex&) = delete;
    LabelIndex& operator=(const LabelIndex&) = delete;

    std::size_t size() const { return entries_.size(); }

    // The labels recorded for the document while its file has the stamp still; nothing otherwise.
    std::optional<std::vector<Text>> Find(const Path& document, const FileStamp& stamp) const;

    // The document's entry as IndexEntry made it, to carry into the next index; "" for none.
    std::string_view EntryOf(const Path& document) const;

private:
    struct Entry {
        FileStamp stamp;
        std::size_t labelCount = 0;
        std::string_view labels; // the labels' part of the entry
        std::string_view whole;  // the entry as IndexEntry made it
    };
    bool Parse();

    std::string bytes_;
    std::unordered_map<std::string_view, Entry> entries_; // by document path
};

// Replaces the index file with one of the entries (each from IndexEntry or EntryOf). A new file
// and the folders made for it are this user's alone.
IoOutcome SaveLabelIndex(const Path& file, const std::vector<std::string_view>& entries);

} // namespace quorvel::store
