/*
 * Carries the tool's standard streams as raw bytes: Console writes output and messages through
 * store::WriteAll, and standard input is read either whole or in filled pieces, each read retried
 * on EINTR. Two helpers describe paths, one for failure messages and one for the check done before
 * a path reaches the store. The only state is Console's flag for a failed output write, which
 * later output checks.
 */
#include "cli/Console.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cli {
namespace {

constexpr std::string_view kToolName = "quorvel-notes: ";

} // namespace

void Console::Out(std::string_view bytes) {
    // After the first failed write no more output is attempted, and commands read the flag through
    // OutputFailed to stop early.
    if (!outputFailed_ && !store::WriteAll(STDOUT_FILENO, bytes)) {
        outputFailed_ = true;
    }
}

void Console::Err(std::string_view bytes) const {
    // The result is dropped: a failure of standard error has nowhere left to be reported.
    store::WriteAll(STDERR_FILENO, bytes);
}

void Console::Complain(std::string_view message) const {
    std::string line(kToolName);
    line.append(message);
    line.push_back('\n');
    Err(line);
}

void Console::Complain(std::string_view message, std::string_view path) const {
    std::string line(message);
    line.append(": ");
    line.append(path);
    Complain(line);
}

std::string PathWithProblem(const store::Path& path) {
    std::string text(path);
    switch (store::DiagnoseWriteFailure(path)) {
    case store::WriteProblem::LinkLoop:
        return text + ": too many levels of symbolic links";
    case store::WriteProblem::NameTooLong:
        return text + ": file name too long";
    case store::WriteProblem::ReadOnly:
        return text + ": read-only file";
    case store::WriteProblem::Locked:
        return text + ": another program is writing it";
    case store::WriteProblem::FolderMissing:
        return text + ": its folder does not exist";
    case store::WriteProblem::ReadOnlyFileSystem:
        return text + ": read-only file system";
    case store::WriteProblem::DiskFull:
        return text + ": no space left on the disk";
    case store::WriteProblem::NotPermitted:
        return text + ": permission denied";
    case store::WriteProblem::Unknown:
        break;
    }
    return text;
}

std::optional<Text> ReadAllInput() {
    Text input;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // A read error discards whatever was already read; the caller gets nothing rather than
            // part of the input.
            return std::nullopt;
        }
        if (got == 0) {
            return input;
        }
        input.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

InputEnd ReadInputInPieces(std::size_t pieceSize,
                           const std::function<bool(std::string_view piece)>& take) {
    std::string buffer(pieceSize, '\0');
    // Each piece is filled before it is handed on (a pipe gives 64 KiB at a time), so the taker's
    // writes are few and large.
    for (bool atEnd = false; !atEnd;) {
        std::size_t filled = 0;
        // Reads repeat until the piece is full or input ends, so every piece but the last holds
        // exactly pieceSize bytes.
        while (filled < buffer.size()) {
            const ssize_t got =
                ::read(STDIN_FILENO, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                // Bytes already gathered into the current piece are not handed on when a read
                // fails.
                return InputEnd::ReadFailed;
            }
            if (got == 0) {
                atEnd = true;
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        // An empty input, or one ending exactly on a piece boundary, makes no further call to take
        // and still ends Finished.
        if (filled > 0 && !take(std::string_view(buffer.data(), filled))) {
            return InputEnd::Stopped;
        }
    }
    return InputEnd::Finished;
}

PathState ProbePath(const store::Path& path) {
    struct stat info {};
    if (path.empty()) {
        return PathState::Missing;
    }
    // stat follows symbolic links, so a link is judged by its target and a dangling link counts as
    // missing.
    if (::stat(path.c_str(), &info) != 0) {
        // A loop of links is there but can be neither read nor written.
        return errno == ELOOP ? PathState::Unreadable : PathState::Missing;
    }
    if (!S_ISREG(info.st_mode)) {
        return PathState::Unreadable;
    }
    // Non-blocking, so that a file swapped for a FIFO cannot hang the probe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return PathState::Unreadable;
    }
    ::close(fd);
    // The descriptor only proved that the file opens for reading, and it is closed before
    // returning.
    return PathState::Readable;
}

} // namespace quorvel::cli
