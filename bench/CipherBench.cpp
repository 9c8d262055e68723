// cipher_bench: quorvel-notes encrypt and decrypt of 64 MiB as whole processes (start, read
// standard input, write standard output, exit), beside the system's hex dumper on the same input
// in the same run: xxd -p and xxd -r -p, or od where xxd is missing. Runs alternate between the
// two programs so that a busy moment of the machine hits both alike; the median of each is shown.

#include "BenchTable.h"
#include "text/Cipher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvel::bench {
namespace {

constexpr std::size_t kInputSize = std::size_t{64} << 20;
constexpr int kRuns = 7;
constexpr double kGoalRatio = 2.0;

// A command line and the file that becomes its standard input; standard output goes to
// /dev/null.
struct Run {
    std::vector<std::string> arguments;
    std::string input;
};

// The seconds from spawning the process to its exit; a negative value when it failed.
double TimeProcess(const Run& run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, run.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : run.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

struct Medians {
    double program = 0;
    double baseline = 0;
    bool failed = false;
};

Medians Compare(const Run& program, const Run& baseline) {
    std::vector<double> programTimes;
    std::vector<double> baselineTimes;
    Medians medians;
    TimeProcess(program); // the first run of each brings the input into the page cache
    TimeProcess(baseline);
    for (int i = 0; i < kRuns; ++i) {
        programTimes.push_back(TimeProcess(program));
        baselineTimes.push_back(TimeProcess(baseline));
    }
    medians.failed =
        std::any_of(programTimes.begin(), programTimes.end(), [](double t) { return t < 0; }) ||
        std::any_of(baselineTimes.begin(), baselineTimes.end(), [](double t) { return t < 0; });
    medians.program = Median(programTimes);
    medians.baseline = Median(baselineTimes);
    return medians;
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    const std::string directories(path);
    for (std::size_t start = 0; start <= directories.size();) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string candidate = directories.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void PrintRow(const std::string& operation, const Medians& medians, const std::string& baseline) {
    const double ratio = medians.program / medians.baseline;
    Row(operation + " (median of " + std::to_string(kRuns) + ")", Milliseconds(medians.program),
        Milliseconds(medians.baseline) + " (" + baseline + ")", Ratio(ratio), "≤ 2 × baseline",
        Met(!medians.failed && ratio <= kGoalRatio));
}

} // namespace
} // namespace quorvel::bench

int main() {
    using namespace quorvel::bench;
    char pattern[] = "/tmp/quorvel-cipher-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string directory = pattern;
    const std::string plain = directory + "/plain";
    const std::string digits = directory + "/digits";
    const std::string passwordFile = directory + "/password";
    const std::string password = "notes!";

    // Text bytes of every value but 0, and their cipher text.
    std::string bytes(kInputSize, '\0');
    std::mt19937 random(64);
    std::uniform_int_distribution<int> byte(1, 255);
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    const bool written = WriteFile(plain, bytes) && WriteFile(passwordFile, password) &&
                         WriteFile(digits, quorvel::text::EncryptBytes(bytes, password));
    bytes = std::string();
    if (!written) {
        std::fprintf(stderr, "cipher_bench: cannot write the inputs in %s\n", directory.c_str());
        std::filesystem::remove_all(directory);
        return 1;
    }

    const bool haveXxd = OnPath("xxd");
    const std::string notes = QUORVEL_NOTES_PATH;
    const Run encrypt{{notes, "encrypt", "--password-file", passwordFile}, plain};
    const Run decrypt{{notes, "decrypt", "--password-file", passwordFile}, digits};
    const Run dump = haveXxd ? Run{{"xxd", "-p"}, plain} : Run{{"od", "-An", "-v", "-tx1"}, plain};
    const Run undump{{"xxd", "-r", "-p"}, digits};

    std::printf("cipher_bench: %s of text bytes, %d runs of each process after one to warm up\n\n",
                Size(kInputSize).c_str(), kRuns);
    std::printf("| operation | time | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    PrintRow("quorvel-notes encrypt, 64 MiB", Compare(encrypt, dump),
             haveXxd ? "xxd -p" : "od -An -v -tx1");
    if (haveXxd) {
        PrintRow("quorvel-notes decrypt, 128 MiB of digits", Compare(decrypt, undump), "xxd -r -p");
    }
    std::filesystem::remove_all(directory);
    return 0;
}
