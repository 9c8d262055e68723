#pragma once

#include "store/FileIo.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the tool reads and writes besides the files it is asked about: standard input as bytes,
// standard output byte for byte, messages on standard error, and the exit statuses.
namespace quorvel::cli {

// The exit status of a run, decided by the command that ran.
enum class Status : int {
    Success = 0,
    Negative = 1,  // the operation's own outcome: not found, exists, refused, nothing made
    Usage = 2,     // wrong arguments
    FileError = 3, // a file could not be written or read as asked
};

// Standard output and standard error of the run. main owns the one console and lends it to the
// command through its Invocation; it owns nothing but whether writing the output failed.
class Console {
public:
    // Writes the bytes to standard output unchanged; a failure is remembered for the exit status.
    void Out(std::string_view bytes);
    // Writes the bytes to standard error unchanged.
    void Err(std::string_view bytes) const;
    // Writes one line to standard error, prefixed with the tool's name.
    void Complain(std::string_view message) const;
    void Complain(std::string_view message, std::string_view path) const;

    bool OutputFailed() const { return outputFailed_; }

private:
    bool outputFailed_ = false;
};

// The path, followed by why writing it failed where that can be told (a loop of links, a file
// without any write bit, a lock held by another writer).
std::string PathWithProblem(const store::Path& path);

// All of standard input, zero bytes and line breaks as they are; nothing when it cannot be read.
std::optional<Text> ReadAllInput();

// How a reading of standard input in pieces ended.
enum class InputEnd {
    Finished,   // at its end
    Stopped,    // the taker wanted no more
    ReadFailed, // it could not be read
};

// Hands standard input on in pieces of at most pieceSize bytes, as they come; the taker returns
// false to stop early. Only one piece is held at a time, whatever the input's size.
InputEnd ReadInputInPieces(std::size_t pieceSize,
                           const std::function<bool(std::string_view piece)>& take);

// What the tool finds at a path before it hands the path to the store.
enum class PathState {
    Missing,
    Readable,   // a regular file that can be opened for reading
    Unreadable, // there, but a directory, a device or a file without read permission
};
PathState ProbePath(const store::Path& path);

} // namespace quorvel::cli
