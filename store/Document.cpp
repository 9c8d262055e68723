#include "store/Document.h"

#include "store/FileView.h"
#include "store/SectionScan.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::store {
namespace {

using text::CaseSensitivity;

// Small enough to stay in the processor's cache between the read and the scans that follow it.
constexpr std::size_t kStreamChunkSize = std::size_t{1} << 17;
constexpr std::size_t kPageSize = 4096;

using Feed = std::function<bool(std::string_view)>;

StreamOutcome FeedChunksThrough(int fd, const Feed& feed, char* buffer) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, kStreamChunkSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return StreamOutcome::ReadFailed;
        }
        if (got == 0) {
            return StreamOutcome::Done;
        }
        if (!feed(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            return StreamOutcome::Stopped;
        }
    }
}

using ChunkBuffer = std::unique_ptr<char, decltype(&std::free)>;

// Page-aligned: the kernel's copy into an aligned buffer is the fast one.
ChunkBuffer NewChunkBuffer() {
    return {static_cast<char*>(std::aligned_alloc(kPageSize, kStreamChunkSize)), &std::free};
}

StreamOutcome FeedChunks(int fd, const Feed& feed) {
    // Each thread keeps a buffer for its life: a fresh one per file would be mapped, faulted in
    // and unmapped again for every small file of a start-up. A feed that streams another file
    // meanwhile gets one of its own.
    thread_local const ChunkBuffer kept = NewChunkBuffer();
    thread_local bool keptInUse = false;
    if (keptInUse || !kept) {
        const ChunkBuffer own = NewChunkBuffer();
        return own ? FeedChunksThrough(fd, feed, own.get()) : StreamOutcome::ReadFailed;
    }
    struct InUse {
        InUse() { keptInUse = true; }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;
        ~InUse() { keptInUse = false; }
    } const inUse;
    return FeedChunksThrough(fd, feed, kept.get());
}

// Files from this size are mapped rather than read: below it, mapping, entering and unmapping
// the pages costs more than copying them, and threads that list files side by side would
// contend for the process's address space with every mapping.
constexpr std::size_t kMapFrom = kMappedPieceSize;

// Feeds a regular file in chunks, so that any size of file and any length of line is handled
// with a fixed buffer. A missing file feeds nothing.
StreamOutcome StreamFile(const Path& path, const Feed& feed) {
    // Non-blocking so that opening a FIFO cannot hang; it is refused as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? StreamOutcome::Done
                                                   : StreamOutcome::ReadFailed;
    }
    struct stat info {};
    const StreamOutcome outcome = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                                      ? FeedChunks(fd, feed)
                                      : StreamOutcome::ReadFailed;
    ::close(fd);
    return outcome;
}

// Where the first header line of a label lies, found in two steps: first ignoring case, then
// exactly from that line on. No header in any case leaves caseMatch at npos; a header present
// only in another case leaves exact at npos.
struct TwoStepMatch {
    std::size_t caseMatch = scan::npos;
    std::size_t exact = scan::npos;
};

TwoStepMatch FindTwoStep(std::string_view content, std::string_view header) {
    TwoStepMatch match;
    match.caseMatch = scan::FindHeaderLine(content, header, 0, CaseSensitivity::IgnoreAsciiCase);
    if (match.caseMatch != scan::npos) {
        match.exact =
            scan::FindHeaderLine(content, header, match.caseMatch, CaseSensitivity::Exact);
    }
    return match;
}

// What a rename looks for: the old label in two steps, and whether the new one is there already
// (left at npos when the labels are the same).
struct RenameMatch {
    TwoStepMatch old;
    std::size_t newHeader = scan::npos;
};

// The same as FindTwoStep for the old header and FindHeaderLine for the new one, in one pass over
// the header lines: the new label's absence takes a scan of the whole file, which then finds the
// old one on the way.
RenameMatch FindForRename(std::string_view content, std::string_view oldHeader,
                          std::string_view newHeader) {
    RenameMatch match;
    const bool sameHeader = oldHeader == newHeader;
    for (std::size_t pos = scan::FindHeaderishLine(content, 0); pos != scan::npos;
         pos = scan::FindHeaderishLine(content, pos + 1)) {
        const std::string_view line = content.substr(pos, scan::LineContentEnd(content, pos) - pos);
        if (match.old.caseMatch == scan::npos &&
            text::EqualText(line, oldHeader, CaseSensitivity::IgnoreAsciiCase)) {
            match.old.caseMatch = pos;
        }
        if (match.old.exact == scan::npos && line == oldHeader) {
            match.old.exact = pos; // an exact match is also the case match or after it
        }
        if (!sameHeader && match.newHeader == scan::npos && line == newHeader) {
            match.newHeader = pos;
        }
        const bool newSettled = sameHeader || match.newHeader != scan::npos;
        if (match.old.exact != scan::npos && newSettled) {
            break;
        }
    }
    return match;
}

SaveOutcome CreateDocument(FileLock& lock, std::string_view header, SaveMode mode,
                           std::string_view text) {
    constexpr std::string_view newFileBreak = "\r\n";
    const IoOutcome written = mode == SaveMode::Create
                                  ? WriteFileAtomic(lock, {header})
                                  : WriteFileAtomic(lock, {header, newFileBreak, text});
    return written == IoOutcome::Done ? SaveOutcome::CreatedFile : SaveOutcome::WriteFailed;
}

// Adds the section at the end of the file, on a line of its own and followed by a break.
// After a last line ending in a lone CR the break is CR LF whatever the file's style: an LF
// would join that CR into a break, cutting it from the line and perhaps turning the line into a
// header that hides the new section.
SaveOutcome AppendSection(FileLock& lock, std::string_view content, std::string_view header,
                          SaveMode mode, std::string_view text) {
    const std::string_view lineBreak = scan::BreakStyleOf(content);
    Text added;
    if (content.ends_with('\r')) {
        added.append("\r\n");
    } else if (!content.ends_with('\n')) {
        added.append(lineBreak);
    }
    added.append(header);
    if (mode == SaveMode::Save) {
        added.append(lineBreak).append(text);
    }
    added.append(lineBreak);
    return AppendToFile(lock, added) == IoOutcome::Done ? SaveOutcome::Appended
                                                        : SaveOutcome::WriteFailed;
}

// The text of a located section, before any zero byte is cut.
std::string_view SectionText(std::string_view content, const scan::SectionSpan& span) {
    return span.textEnd > span.textBegin
               ? content.substr(span.textBegin, span.textEnd - span.textBegin)
               : std::string_view();
}

// A section that no longer matches the print its writer expected, and does not hold the new text
// either, was changed by someone else since.
bool IsChangedElsewhere(const std::optional<SectionPrint>& expected, const SectionPrint& now,
                        std::string_view text) {
    return expected && now != *expected && now != PrintOfText(text);
}

} // namespace

bool IsValidLabel(std::string_view label) {
    return label.find_first_of(std::string_view("\r\n\0\x1a", 4)) == std::string_view::npos;
}

bool HoldsHeaderLine(std::string_view text) {
    scan::LabelCollector collector;
    collector.Feed(text);
    return !collector.Finish().empty();
}

namespace {

// Feeds the collector in parts that stay in the processor's cache across its scans of each.
Feed CollectorFeed(scan::LabelCollector& collector) {
    return [&collector](std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += kStreamChunkSize) {
            if (!collector.Feed(bytes.substr(at, kStreamChunkSize))) {
                return false;
            }
        }
        return true;
    };
}

} // namespace

std::optional<StampedLabels> ListSmallFileLabels(const Path& path) {
    // Non-blocking so that opening a FIFO cannot hang; it is left to ListLabels.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    const bool small = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       static_cast<std::size_t>(info.st_size) < kMapFrom;
    std::optional<StampedLabels> listed;
    if (small) {
        scan::LabelCollector collector;
        if (FeedChunks(fd, CollectorFeed(collector)) != StreamOutcome::ReadFailed) {
            listed = StampedLabels{StampOf(info), collector.Finish()};
        }
    }
    ::close(fd);
    return listed;
}

std::vector<Text> ListLabels(const Path& path) {
    if (std::optional<StampedLabels> listed = ListSmallFileLabels(path)) {
        return std::move(listed->labels);
    }
    scan::LabelCollector collector;
    const Feed feed = CollectorFeed(collector);
    // A read error ends the listing like the end of the file.
    if (FeedMappedFile(path, feed) == MappedFeedOutcome::Unmappable) {
        StreamFile(path, feed);
    }
    return collector.Finish();
}

SectionRead ReadSection(const Path& path, const Text& label) {
    const std::optional<FileView> file = FileView::Open(path, ViewLock::TakeShared);
    if (!file) {
        return {};
    }
    const std::string_view content = file->bytes();
    const Text header = scan::HeaderOf(label);
    const std::size_t at = scan::FindHeaderLine(content, header, 0, CaseSensitivity::Exact);
    if (at == scan::npos) {
        return {};
    }
    const scan::SectionSpan span = scan::LocateSection(content, at, header.size());
    SectionRead read;
    read.found = true;
    read.lineBreak = scan::HeaderBreakOf(content, at + header.size());
    // The only copy made: the file's bytes stay where the system keeps them.
    read.text = scan::UpToZeroByte(SectionText(content, span));
    return read;
}

SectionPrint PrintOfText(std::string_view text) {
    std::string_view kept = scan::UpToZeroByte(text);
    // The last section reads with the file's final line break, which comes and goes as sections
    // after it are added or deleted: a final break is no change of the text.
    if (kept.ends_with("\r\n")) {
        kept.remove_suffix(2);
    } else if (kept.ends_with('\n')) {
        kept.remove_suffix(1);
    }
    return SectionPrint{true, std::hash<std::string_view>{}(kept)};
}

SectionPrint PrintOf(const SectionRead& read) {
    return read.found ? PrintOfText(read.text) : SectionPrint{};
}

SaveOutcome SaveSection(const Path& path, const Text& label, SaveMode mode, const Text& text,
                        const std::optional<SectionPrint>& expected) {
    if (mode == SaveMode::Save && text.empty()) {
        return SaveOutcome::NothingToSave;
    }
    if (!IsValidLabel(label)) {
        return SaveOutcome::InvalidLabel;
    }
    const Text header = scan::HeaderOf(label);
    // Held from the read to the rename, so that a concurrent writer's change is not lost.
    FileLock lock(path, LinkRule::FollowLinks);
    if (lock.outcome() != IoOutcome::Done) {
        return SaveOutcome::WriteFailed;
    }
    // A file that went away takes its section with it: that too is another program's change.
    if (!FileExists(lock.target())) {
        return IsChangedElsewhere(expected, SectionPrint{}, text)
                   ? SaveOutcome::ChangedElsewhere
                   : CreateDocument(lock, header, mode, text);
    }
    // An existing file that cannot be read is left alone: appending to it blindly could add a
    // second section for a label it already holds.
    const std::optional<FileView> file = FileView::Open(lock.target(), ViewLock::HeldByCaller);
    if (!file) {
        return SaveOutcome::WriteFailed;
    }
    const std::string_view content = file->bytes();
    const std::size_t at = scan::FindHeaderLine(content, header, 0, CaseSensitivity::Exact);
    if (at == scan::npos) {
        return IsChangedElsewhere(expected, SectionPrint{}, text)
                   ? SaveOutcome::ChangedElsewhere
                   : AppendSection(lock, content, header, mode, text);
    }
    if (mode == SaveMode::Create) {
        return SaveOutcome::LabelExists;
    }
    // The header line and the text up to the break before the next header line are replaced;
    // that break and everything after it stay as they were.
    const scan::SectionSpan span = scan::LocateSection(content, at, header.size());
    if (IsChangedElsewhere(expected, PrintOfText(SectionText(content, span)), text)) {
        return SaveOutcome::ChangedElsewhere;
    }
    // A section's text is read up to its first zero byte. What no reader was shown is not the
    // writer's to drop: the bytes from that zero byte on stay after the new text.
    const std::size_t zero = SectionText(content, span).find('\0');
    const std::size_t keptFrom =
        zero == std::string_view::npos ? span.textEnd : span.textBegin + zero;
    const IoOutcome written = WritePiecesAtomic(lock, {file->PieceOf(content.substr(0, at)),
                                                       {header},
                                                       {scan::BreakStyleOf(content)},
                                                       {text},
                                                       file->PieceOf(content.substr(keptFrom))});
    return written == IoOutcome::Done ? SaveOutcome::Replaced : SaveOutcome::WriteFailed;
}

bool IsAdded(SaveOutcome outcome) {
    return outcome == SaveOutcome::CreatedFile || outcome == SaveOutcome::Appended;
}

RenameOutcome RenameLabel(const Path& path, const Text& oldLabel, const Text& newLabel) {
    if (!IsValidLabel(newLabel)) {
        return RenameOutcome::InvalidLabel;
    }
    FileLock lock(path, LinkRule::FollowLinks);
    if (lock.outcome() != IoOutcome::Done) {
        return lock.outcome() == IoOutcome::Busy ? RenameOutcome::WriteFailed
                                                 : RenameOutcome::NotFound;
    }
    const std::optional<FileView> file = FileView::Open(lock.target(), ViewLock::HeldByCaller);
    if (!file) {
        return RenameOutcome::NotFound;
    }
    const std::string_view content = file->bytes();
    const Text oldHeader = scan::HeaderOf(oldLabel);
    const RenameMatch found = FindForRename(content, oldHeader, scan::HeaderOf(newLabel));
    const TwoStepMatch& match = found.old;
    if (match.caseMatch == scan::npos) {
        return RenameOutcome::NotFound;
    }
    // A second header of the same name would leave one of the two sections out of reach.
    if (found.newHeader != scan::npos) {
        return RenameOutcome::LabelExists;
    }
    // Written back even when only a header in another case was there and nothing changes.
    const IoOutcome written =
        match.exact == scan::npos
            ? WritePiecesAtomic(lock, {file->PieceOf(content)})
            : WritePiecesAtomic(lock,
                                {file->PieceOf(content.substr(0, match.exact)),
                                 {scan::HeaderOf(newLabel)},
                                 file->PieceOf(content.substr(match.exact + oldHeader.size()))});
    return written == IoOutcome::Done ? RenameOutcome::Renamed : RenameOutcome::WriteFailed;
}

DeleteOutcome DeleteSection(const Path& path, const Text& label) {
    FileLock lock(path, LinkRule::FollowLinks);
    if (lock.outcome() != IoOutcome::Done) {
        return lock.outcome() == IoOutcome::Busy ? DeleteOutcome::WriteFailed
                                                 : DeleteOutcome::NotFound;
    }
    const std::optional<FileView> file = FileView::Open(lock.target(), ViewLock::HeldByCaller);
    if (!file) {
        return DeleteOutcome::NotFound;
    }
    const std::string_view content = file->bytes();
    const Text header = scan::HeaderOf(label);
    const TwoStepMatch match = FindTwoStep(content, header);
    if (match.caseMatch == scan::npos) {
        return DeleteOutcome::NotFound;
    }
    // The header line, the text and the break that ended it go; the next header line stays.
    IoOutcome written = IoOutcome::Failed;
    if (match.exact == scan::npos) {
        written = WritePiecesAtomic(lock, {file->PieceOf(content)});
    } else {
        const scan::SectionSpan span = scan::LocateSection(content, match.exact, header.size());
        written = WritePiecesAtomic(lock, {file->PieceOf(content.substr(0, match.exact)),
                                           file->PieceOf(content.substr(span.next))});
    }
    return written == IoOutcome::Done ? DeleteOutcome::Deleted : DeleteOutcome::WriteFailed;
}

Text ReadWholeDocument(const Path& path) {
    std::optional<Text> file = ReadFile(path);
    if (!file) {
        return {};
    }
    file->resize(scan::UpToZeroByte(*file).size()); // in place: the text is held once
    return std::move(*file);
}

StreamOutcome StreamWholeDocument(const Path& path,
                                  const std::function<bool(std::string_view)>& sink) {
    bool refused = false;
    const StreamOutcome outcome = StreamFile(path, [&](std::string_view bytes) {
        const std::string_view kept = scan::UpToZeroByte(bytes);
        refused = !sink(kept);
        return !refused && kept.size() == bytes.size();
    });
    // Stopping at a zero byte is the end of the document, not a refusal.
    return outcome == StreamOutcome::Stopped && !refused ? StreamOutcome::Done : outcome;
}

} // namespace quorvel::store
