#include "Subprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testing {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe MakePipe() {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    return {fds[0], fds[1]};
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A pseudo-terminal: the test's side and the child's side. The test keeps the child's side open
// too, so that what the child wrote stays readable after it ended.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string slaveName;
};

PseudoTerminal OpenPseudoTerminal() {
    PseudoTerminal terminal;
    terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || ::grantpt(terminal.master) != 0 ||
        ::unlockpt(terminal.master) != 0) {
        CloseIfOpen(terminal.master);
        return terminal;
    }
    terminal.slaveName = ::ptsname(terminal.master);
    terminal.slave = ::open(terminal.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return terminal;
}

// In the child: a session of its own, on the pseudo-terminal when there is one. The first
// terminal a session leader opens becomes its controlling terminal; the descriptor stays open so
// the terminal lives until the program ends.
void LeaveTheTerminal(const ProcessOptions& options, const PseudoTerminal& terminal) {
    if (options.terminal == Terminal::Inherited) {
        return;
    }
    ::setsid();
    if (options.terminal == Terminal::Pseudo) {
        ::open(terminal.slaveName.c_str(), O_RDWR);
    }
}

// In the child: wire the streams, set the environment and limits, and run the program.
[[noreturn]] void ExecChild(const std::string& program, const std::vector<std::string>& arguments,
                            const ProcessOptions& options, const Pipe& in, const Pipe& out,
                            const Pipe& err, const PseudoTerminal& terminal) {
    LeaveTheTerminal(options, terminal);
    ::dup2(in.read, STDIN_FILENO);
    ::dup2(out.write, STDOUT_FILENO);
    ::dup2(err.write, STDERR_FILENO);
    for (const auto& [name, value] : options.environment) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    if (options.fileSizeLimit) {
        // Ignored, the signal a write past the limit raises turns into a failing write (EFBIG).
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

void Drain(int& fd, short revents, std::string& target) {
    if (fd < 0 || revents == 0) {
        return;
    }
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        target.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        CloseIfOpen(fd);
    }
}

// Reads what the terminal shows; types the answer once the child has written something there.
void Converse(int& masterFd, short revents, const std::string& typing, bool& typed,
              std::string& shown) {
    if (masterFd < 0 || revents == 0) {
        return;
    }
    char buffer[4096];
    const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
    if (n <= 0) {
        if (n == 0 || errno != EINTR) {
            CloseIfOpen(masterFd);
        }
        return;
    }
    shown.append(buffer, static_cast<std::size_t>(n));
    if (!typed) {
        typed = true;
        for (std::size_t done = 0; done < typing.size();) {
            const ssize_t put = ::write(masterFd, typing.data() + done, typing.size() - done);
            if (put < 0 && errno != EINTR) {
                break;
            }
            done += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
    }
}

// Feeds the input and drains both outputs (and the terminal) at once, so that neither side blocks
// on a full pipe.
void Exchange(int& inFd, int& outFd, int& errFd, int& masterFd, const ProcessOptions& options,
              ProcessResult& result) {
    const std::string& input = options.input;
    bool typed = false;
    std::size_t written = 0;
    if (input.empty()) {
        CloseIfOpen(inFd);
    } else {
        // Non-blocking, so that a write never waits while the child waits for its output to drain.
        ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
    }
    while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
        pollfd fds[4] = {
            {inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {masterFd, POLLIN, 0}};
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (inFd >= 0 && fds[0].revents != 0) {
            const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            const bool retry = n < 0 && (errno == EAGAIN || errno == EINTR);
            if ((n < 0 && !retry) || written == input.size()) {
                CloseIfOpen(inFd);
            }
        }
        Drain(outFd, fds[1].revents, result.out);
        Drain(errFd, fds[2].revents, result.err);
        Converse(masterFd, fds[3].revents, options.terminalTyping, typed, result.terminal);
    }
    // The child closed its outputs: what it left on the terminal is read to the end.
    if (masterFd >= 0) {
        ::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
            if (n > 0) {
                result.terminal.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    }
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    ProcessResult result;
    Pipe in = MakePipe();
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    PseudoTerminal terminal;
    if (options.terminal == Terminal::Pseudo) {
        terminal = OpenPseudoTerminal();
    }
    // A child that exits before reading all its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ExecChild(program, arguments, options, in, out, err, terminal);
    }
    CloseIfOpen(in.read);
    CloseIfOpen(out.write);
    CloseIfOpen(err.write);
    if (pid > 0) {
        Exchange(in.write, out.read, err.read, terminal.master, options, result);
        int status = 0;
        rusage usage{};
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        result.peakMemoryKiB = usage.ru_maxrss;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    CloseIfOpen(in.write);
    CloseIfOpen(out.read);
    CloseIfOpen(err.read);
    CloseIfOpen(terminal.master);
    CloseIfOpen(terminal.slave);
    return result;
}

} // namespace quorvel::testing
