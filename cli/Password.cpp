#include "cli/Password.h"

#include "store/FileIo.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::cli {
namespace {

// A read buffer wiped when it goes: it held password bytes.
struct WipedBuffer {
    std::array<char, 4096> bytes{};
    WipedBuffer() = default;
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
    ~WipedBuffer() { text::WipeBytes(bytes); }
};

// Appends the bytes up to the first line break (or the end); false when a read fails. A terminal
// in line mode hands over one line per read.
bool ReadFirstLine(int fd, text::SecretText& password) {
    WipedBuffer buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.bytes.data(), buffer.bytes.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        const std::string_view piece(buffer.bytes.data(), static_cast<std::size_t>(got));
        const std::size_t lineBreak = piece.find_first_of("\r\n");
        password.Append(piece.substr(0, lineBreak));
        if (lineBreak != std::string_view::npos) {
            return true;
        }
    }
}

// The terminal and its settings while echo is off, for the signal handler that puts them back:
// a handler can only reach file-level state. Set before the handlers are installed.
int quietTerminal = -1;
termios settingsBeforeQuiet{};

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminalAndEnd(int signal) {
    ::tcsetattr(quietTerminal, TCSAFLUSH, &settingsBeforeQuiet);
    // The handler was reset to the default on entry; the signal ends the program once the
    // handler returns.
    ::raise(signal);
}

// Echo off for its life; the terminal's settings come back when it goes, or when a signal ends
// the program meanwhile. Uses the terminal; owns the handlers it installed.
class EchoOff {
public:
    EchoOff(int terminal, const termios& settings) : terminal_(terminal), settings_(settings) {
        quietTerminal = terminal;
        settingsBeforeQuiet = settings;
        struct sigaction restore {};
        restore.sa_handler = RestoreTerminalAndEnd;
        restore.sa_flags = SA_RESETHAND;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            ::sigaction(kEndingSignals[i], &restore, &previous_[i]);
        }
        termios quiet = settings;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        // Anything typed ahead, before echo went off, is dropped rather than taken as the
        // password.
        ::tcsetattr(terminal_, TCSAFLUSH, &quiet);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff() {
        ::tcsetattr(terminal_, TCSAFLUSH, &settings_);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
        }
    }

private:
    int terminal_;
    termios settings_;
    std::array<struct sigaction, kEndingSignals.size()> previous_{};
};

} // namespace

PasswordOutcome ReadPasswordFile(const store::Path& path, text::SecretText& password) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? PasswordOutcome::Missing
                                                   : PasswordOutcome::Unreadable;
    }
    const bool read = ReadFirstLine(fd, password);
    ::close(fd);
    return read ? PasswordOutcome::Read : PasswordOutcome::Unreadable;
}

PasswordOutcome AskPasswordOnTerminal(std::string_view prompt, text::SecretText& password) {
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return PasswordOutcome::NoTerminal;
    }
    termios settings{};
    if (::tcgetattr(terminal, &settings) != 0) {
        ::close(terminal);
        return PasswordOutcome::NoTerminal;
    }
    bool read = false;
    {
        const EchoOff echoOff(terminal, settings);
        store::WriteAll(terminal, prompt);
        read = ReadFirstLine(terminal, password);
    }
    store::WriteAll(terminal, "\n"); // the Enter that was not shown
    ::close(terminal);
    return read ? PasswordOutcome::Read : PasswordOutcome::Unreadable;
}

} // namespace quorvel::cli
