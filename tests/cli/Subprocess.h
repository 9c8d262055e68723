#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing {

// The child's controlling terminal.
enum class Terminal {
    Inherited, // the test's own, if it has one
    None,      // a session of its own without any
    Pseudo,    // a session of its own on a pseudo-terminal the test types into
};

struct ProcessOptions {
    std::string input{}; // fed to standard input, then closed
    // Environment variables set (value) or removed (nullopt) in the child.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
    // RLIMIT_FSIZE in the child: a write past it fails as on a full disk, even for root.
    std::optional<unsigned long> fileSizeLimit{};
    Terminal terminal = Terminal::Inherited;
    // With Terminal::Pseudo: typed on the terminal once the child first writes to it (a prompt).
    std::string terminalTyping{};
};

struct ProcessResult {
    int status = -1; // the exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
    std::string terminal;   // what the terminal showed, with Terminal::Pseudo
    long peakMemoryKiB = 0; // the child's largest resident set
};

// Runs the program with the arguments, feeding and capturing its standard streams.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

} // namespace quorvel::testing
