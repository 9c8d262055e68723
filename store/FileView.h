#pragma once

#include "store/FileIo.h"
#include "store/Path.h"
#include "text/CodePage.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// Reading a file's bytes where they already are, in the page cache, instead of copying them into
// a fresh buffer: through a read-only private mapping.
//
// A mapped file that another process cuts shorter raises SIGBUS at the next touch of a page past
// the new end. Every writer of this store holds the file's exclusive lock (FileLock) while it
// could cut the file (a rewrite in place), and one that replaces the file by rename leaves the
// mapped file untouched. So a view is only mapped while its file is locked: by the caller, who
// holds the writer's lock, or by the view itself, which takes a shared lock without waiting. When
// that lock is not free (a writer is at work) or the file cannot be mapped, the view reads the
// bytes into memory of its own instead, which nothing can break. A program that ignores the lock
// and cuts the file while it is mapped is met by a SIGBUS handler (installed on first use, passing
// on every other bus error): the cut part reads as zero bytes, where the document ends.
namespace quorvel::store {

// Who keeps writers of this store away from the file while it is viewed.
enum class ViewLock {
    TakeShared,   // a reader: the view holds a shared lock for as long as it maps the file
    HeldByCaller, // a writer holding the file's FileLock
};

// The whole content of one regular file. It owns its mapping, or the copy it read instead, and
// the descriptor that holds the shared lock; the bytes stay valid until it is destroyed.
class FileView {
public:
    // Nothing when the path is missing, unreadable or not a regular file, as ReadFile.
    static std::optional<FileView> Open(const Path& path, ViewLock lock);

    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    std::string_view bytes() const { return mapped_ != nullptr ? mappedBytes() : copy_; }
    bool isMapped() const { return mapped_ != nullptr; }

    // A piece of new content made of part, a part of bytes(): from a mapped file, a writer copies
    // it from the file inside the kernel instead of faulting it in and writing it out.
    ContentPiece PieceOf(std::string_view part) const;

private:
    FileView() = default;
    std::string_view mappedBytes() const { return {static_cast<const char*>(mapped_), length_}; }
    void Release();

    int fd_ = -1;            // open while mapped, holding the shared lock where the view took it
    void* mapped_ = nullptr; // the mapping, or nullptr when the bytes were copied (or none)
    std::size_t length_ = 0;
    Text copy_;
};

// How FeedMappedFile ended.
enum class MappedFeedOutcome {
    Done,       // every byte went to the feed (none for a missing file)
    Stopped,    // the feed answered false
    Unmappable, // the file is there but was not mapped (locked by a writer, or not mappable):
                // nothing was fed, and the caller reads it another way
    ReadFailed, // not a regular file
};
// Large enough that mapping a piece costs little beside reading it, small enough to keep a
// listing's memory low.
inline constexpr std::size_t kMappedPieceSize = std::size_t{4} << 20;

// Hands a regular file to feed in consecutive pieces of pieceSize bytes (a multiple of the page
// size), each mapped in turn and unmapped after it is fed, so that the memory used stays that of
// one piece whatever the file's size. The file is held under a shared lock, taken without
// waiting, from the first piece to the last.
MappedFeedOutcome FeedMappedFile(const Path& path,
                                 const std::function<bool(std::string_view)>& feed,
                                 std::size_t pieceSize = kMappedPieceSize);

} // namespace quorvel::store
