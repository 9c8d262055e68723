#include "store/FileView.h"

#include "store/FileIo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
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

// A program that ignores the lock may still cut a mapped file shorter; touching a mapped page past
// the new end then raises SIGBUS. The bus error handler below puts a page of zero bytes in place of
// such a page of a mapping made here, and the read goes on: it finds the document ending at a zero
// byte where the file was cut, as any reading of a file changed under it finds something torn,
// and nothing crashes. Other bus errors go on to the handler there was before.
constexpr std::size_t kGuardedMappings = 64;

// One mapping made here, 0 when free. Read in the signal handler, so lock-free atomics only.
struct GuardedRange {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::size_t> length{0};
};

std::array<GuardedRange, kGuardedMappings> guardedRanges;
struct sigaction previousBusHandler {};
std::size_t guardPageSize = 4096;

void PassOnBusError(int signal, siginfo_t* info, void* context) {
    if ((previousBusHandler.sa_flags & SA_SIGINFO) != 0 &&
        previousBusHandler.sa_sigaction != nullptr) {
        previousBusHandler.sa_sigaction(signal, info, context);
        return;
    }
    if (previousBusHandler.sa_handler == SIG_IGN) {
        return;
    }
    if (previousBusHandler.sa_handler != SIG_DFL) {
        previousBusHandler.sa_handler(signal);
        return;
    }
    // The default action: put it back, and the faulting access, retried, ends the process.
    ::signal(signal, SIG_DFL);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const GuardedRange& range : guardedRanges) {
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin ||
            address - begin >= range.length.load(std::memory_order_acquire)) {
            continue;
        }
        void* const page = reinterpret_cast<void*>(address & ~(guardPageSize - 1));
        if (::mmap(page, guardPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) != MAP_FAILED) {
            return; // the access is retried and reads zero bytes
        }
    }
    PassOnBusError(signal, info, context);
}

bool InstallBusErrorHandler() {
    static const bool installed = [] {
        guardPageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        ::sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &previousBusHandler) == 0;
    }();
    return installed;
}

// Whether a mapping's pages are all entered at once (what is read whole) or as they are touched.
enum class Paging { AsTouched, AllAtOnce };

// A mapping of length bytes of the file from offset, guarded against the file being cut; nullptr
// when it cannot be made or guarded (the caller then reads the file instead).
void* MapRange(int fd, std::size_t length, off_t offset, Paging paging) {
    if (!InstallBusErrorHandler()) {
        return nullptr;
    }
    const int populate = paging == Paging::AllAtOnce ? MAP_POPULATE : 0;
    void* const mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | populate, fd, offset);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    for (GuardedRange& range : guardedRanges) {
        std::uintptr_t free = 0;
        if (range.begin.compare_exchange_strong(free, std::uintptr_t{1})) { // claimed
            range.length.store(length, std::memory_order_release);
            range.begin.store(reinterpret_cast<std::uintptr_t>(mapped), std::memory_order_release);
            return mapped;
        }
    }
    ::munmap(mapped, length); // every guard in use: too many mappings at once
    return nullptr;
}

void UnmapRange(void* mapped, std::size_t length) {
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    for (GuardedRange& range : guardedRanges) {
        if (range.begin.load(std::memory_order_acquire) == begin) {
            range.length.store(0, std::memory_order_release);
            range.begin.store(0, std::memory_order_release);
            break;
        }
    }
    ::munmap(mapped, length);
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
        view.mapped_ = MapRange(view.fd_, length, 0, Paging::AsTouched);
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
        UnmapRange(mapped_, length_);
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
        void* const window = MapRange(fd, length, static_cast<off_t>(at), Paging::AllAtOnce);
        if (window == nullptr) {
            // Before the first piece the caller can still read the file another way.
            outcome = at == 0 ? MappedFeedOutcome::Unmappable : MappedFeedOutcome::ReadFailed;
            break;
        }
        if (!feed(std::string_view(static_cast<const char*>(window), length))) {
            outcome = MappedFeedOutcome::Stopped;
        }
        UnmapRange(window, length);
    }
    ::close(fd);
    return outcome;
}

} // namespace quorvel::store
