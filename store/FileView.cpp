#include "store/FileView.h"

#include "store/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel::store {
namespace {

int OpenForReading(const Path& path) {
    int fd = -1;
    do {
        // Non-blocking so that opening a FIFO cannot hang; it is refused as not a regular file.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool TakeSharedLock(int fd) {
    int result = 0;
    do {
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void* MapRange(int fd, std::size_t length, off_t offset) {
    void* const mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, offset);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

} // namespace

std::optional<FileView> FileView::Open(const Path& path, ViewLock lock) {
    FileView view;
    view.fd_ = OpenForReading(path);
    struct stat info {};
    if (view.fd_ < 0 || ::fstat(view.fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(info.st_size);
    const bool locked = lock == ViewLock::HeldByCaller || TakeSharedLock(view.fd_);
    if (length > 0 && locked) {
        view.mapped_ = MapRange(view.fd_, length, 0);
        view.length_ = length;
    }
    if (view.mapped_ != nullptr) {
        return view;
    }
    // Not mapped: an empty file, a writer at work, or a file that cannot be mapped.
    std::optional<Text> copy = ReadFileDescriptor(view.fd_);
    if (!copy) {
        return std::nullopt;
    }
    view.copy_ = std::move(*copy);
    view.Release();
    return view;
}

ContentPiece FileView::PieceOf(std::string_view part) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped_);
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    const bool inside = mapped_ != nullptr && !part.empty() && at >= begin &&
                        at - begin <= length_ && part.size() <= length_ - (at - begin);
    if (!inside) {
        return ContentPiece{part};
    }
    return ContentPiece{part, fd_, static_cast<off_t>(at - begin)};
}

FileView::FileView(FileView&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), mapped_(std::exchange(other.mapped_, nullptr)),
      length_(std::exchange(other.length_, 0)), copy_(std::move(other.copy_)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        mapped_ = std::exchange(other.mapped_, nullptr);
        length_ = std::exchange(other.length_, 0);
        copy_ = std::move(other.copy_);
    }
    return *this;
}

FileView::~FileView() {
    Release();
}

void FileView::Release() {
    if (mapped_ != nullptr) {
        ::munmap(mapped_, length_);
        mapped_ = nullptr;
        length_ = 0;
    }
    if (fd_ >= 0) {
        ::close(fd_); // the last descriptor of the open file: its shared lock goes with it
        fd_ = -1;
    }
}

MappedFeedOutcome FeedMappedFile(const Path& path,
                                 const std::function<bool(std::string_view)>& feed,
                                 std::size_t pieceSize) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? MappedFeedOutcome::Done
                                                   : MappedFeedOutcome::ReadFailed;
    }
    struct stat info {};
    MappedFeedOutcome outcome = MappedFeedOutcome::Done;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        outcome = MappedFeedOutcome::ReadFailed;
    } else if (!TakeSharedLock(fd)) {
        outcome = MappedFeedOutcome::Unmappable;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    for (std::size_t at = 0; outcome == MappedFeedOutcome::Done && at < size; at += pieceSize) {
        const std::size_t length = std::min(pieceSize, size - at);
        void* const window = MapRange(fd, length, static_cast<off_t>(at));
        if (window == nullptr) {
            // Before the first piece the caller can still read the file another way.
            outcome = at == 0 ? MappedFeedOutcome::Unmappable : MappedFeedOutcome::ReadFailed;
            break;
        }
        if (!feed(std::string_view(static_cast<const char*>(window), length))) {
            outcome = MappedFeedOutcome::Stopped;
        }
        ::munmap(window, length);
    }
    ::close(fd);
    return outcome;
}

} // namespace quorvel::store
