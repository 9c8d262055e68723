// cli_bench: the store as a user meets it, whole quorvel-notes processes on the generated 64 MiB
// document of 20,000 sections, beside coreutils doing the least the same work needs, in the same
// run and with the same page cache (warm: every run reads a document already in memory).
//
// Reads (labels, read) against `cat DOC >/dev/null`; rewrites (save, rename, delete of a middle
// section) against `cat DOC >/dev/null` then `cp DOC COPY` then `sync COPY`, three processes timed
// as one; backup against `cp DOC COPY` then `sync COPY`. Program and baseline runs alternate, so
// that a busy moment of the machine hits both alike; each row shows medians. A changed document is
// put back between runs, outside the timed part.
//
// The memory rows give each command's peak resident memory (wait4's ru_maxrss, the figure
// /usr/bin/time -v prints) beyond that of the same binary printing its usage.

#include "BenchFiles.h"
#include "BenchTable.h"
#include "store/Backup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvel::bench {
namespace {

constexpr int kRuns = 5;
constexpr double kReadGoal = 1.3;
constexpr double kRewriteGoal = 1.5;
constexpr double kBackupGoal = 1.2;
constexpr double kOperationMemoryGoal = 1.1; // times the document's size
constexpr std::size_t kListingMemoryGoal = std::size_t{8} << 20;

// One process: its command line, and the files that become its standard input and output.
struct Process {
    std::vector<std::string> arguments;
    std::string input = "/dev/null";
    std::string output = "/dev/null";
};

// What one timed step (one process or several in a row) cost.
struct Cost {
    double seconds = 0;
    std::size_t peakBytes = 0; // the largest peak resident memory among its processes
    bool failed = false;
};

// Runs the process as a child of this (small, freshly started) binary and prints its seconds,
// its peak resident memory in KiB and its exit status. The measuring parent holds the whole
// document in memory; a process it spawned itself would count that memory as its own peak, since
// the peak carries over the address space a process had before its exec.
int MeasureChild(char** argv) {
    const char* input = argv[0];
    const char* output = argv[1];
    char** command = argv + 2;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return 1;
    }
    if (pid == 0) {
        const int in = ::open(input, O_RDONLY | O_CLOEXEC);
        const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execvp(command[0], command);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::printf("%.9f %ld %d\n", took.count(), usage.ru_maxrss, code);
    return 0;
}

Cost RunOne(const Process& process) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return Cost{.failed = true};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    std::vector<std::string> arguments{"/proc/self/exe", "--measure", process.input,
                                       process.output};
    arguments.insert(arguments.end(), process.arguments.begin(), process.arguments.end());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break;
        }
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    if (spawned != 0) {
        return Cost{.failed = true};
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    double seconds = 0;
    long peakKib = 0;
    int code = 0;
    if (std::sscanf(report.c_str(), "%lf %ld %d", &seconds, &peakKib, &code) != 3) {
        return Cost{.failed = true};
    }
    return Cost{.seconds = seconds,
                .peakBytes = static_cast<std::size_t>(peakKib) * 1024,
                .failed = code != 0};
}

Cost RunSteps(const std::vector<Process>& steps) {
    Cost total;
    for (const Process& process : steps) {
        const Cost one = RunOne(process);
        total.seconds += one.seconds;
        total.peakBytes = std::max(total.peakBytes, one.peakBytes);
        total.failed = total.failed || one.failed;
    }
    return total;
}

struct Comparison {
    double program = 0;
    double baseline = 0;
    std::size_t programPeak = 0; // median peak resident memory of the program's runs
    bool failed = false;
};

// Runs program and baseline alternately, after one untimed run of each; prepare puts the files
// back before every run.
Comparison Compare(const std::vector<Process>& program, const std::vector<Process>& baseline,
                   const std::function<void()>& prepare) {
    std::vector<double> programTimes;
    std::vector<double> baselineTimes;
    std::vector<std::size_t> peaks;
    Comparison result;
    for (int run = 0; run <= kRuns; ++run) {
        prepare();
        const Cost ours = RunSteps(program);
        prepare();
        const Cost theirs = RunSteps(baseline);
        result.failed = result.failed || ours.failed || theirs.failed;
        if (run == 0) {
            continue; // warms both up
        }
        programTimes.push_back(ours.seconds);
        baselineTimes.push_back(theirs.seconds);
        peaks.push_back(ours.peakBytes);
    }
    result.program = Median(programTimes);
    result.baseline = Median(baselineTimes);
    result.programPeak = Median(peaks);
    return result;
}

// A row of the speed table and, kept for the memory table, the program's peak.
struct Measured {
    std::string operation;
    Comparison comparison;
    std::string goal;
    double goalRatio = 0;
    std::string baselineName;
};

void PrintSpeedRow(const Measured& row) {
    const double ratio = row.comparison.program / row.comparison.baseline;
    Row(row.operation, Milliseconds(row.comparison.program),
        Milliseconds(row.comparison.baseline) + " (" + row.baselineName + ")", Ratio(ratio),
        row.goal, Met(!row.comparison.failed && ratio <= row.goalRatio));
}

} // namespace
} // namespace quorvel::bench

int main(int argc, char** argv) {
    using namespace quorvel;
    using namespace quorvel::bench;
    if (argc > 4 && std::string_view(argv[1]) == "--measure") {
        return MeasureChild(argv + 2);
    }
    const BenchFiles files(DocumentShape{}, 0);
    const std::string document = files.document();
    const std::string folder = store::DirectoryOf(document);
    const std::string copy = folder + "/copy.txt";
    const std::string input = folder + "/section-text.txt";
    const std::string backup = store::BackupPath(document, store::kStartupBackupPrefix);
    if (store::WriteFileAtomic(input, {files.sectionText()}) != store::IoOutcome::Done) {
        std::fprintf(stderr, "cli_bench: cannot write %s\n", input.c_str());
        return 1;
    }
    const std::vector<Text>& labels = files.labels();
    const Text& first = labels.front();
    const Text& middle = labels[labels.size() / 2];
    const Text& last = labels.back();
    const std::string notes = QUORVEL_NOTES_PATH;

    const auto removeCopies = [&] {
        ::unlink(copy.c_str());
        ::unlink(backup.c_str());
    };
    const auto restore = [&] {
        removeCopies();
        files.RestoreDocument();
    };
    const Process cat{{"cat", document}};
    const std::vector<Process> copyAndSync{Process{{"cp", document, copy}},
                                           Process{{"sync", copy}}};
    std::vector<Process> readAndCopy{cat};
    readAndCopy.insert(readAndCopy.end(), copyAndSync.begin(), copyAndSync.end());

    const std::string readBaseline = "cat DOC >/dev/null";
    const std::string rewriteBaseline = "cat DOC; cp DOC COPY; sync COPY";
    const std::string copyBaseline = "cp DOC COPY; sync COPY";
    const std::string readGoal = "≤ 1.3 × baseline";
    const std::string rewriteGoal = "≤ 1.5 × baseline";
    std::vector<Measured> rows;
    const auto measure = [&](std::string operation, std::vector<std::string> arguments,
                             const std::vector<Process>& baseline, const std::string& baselineName,
                             const std::string& goal, double goalRatio,
                             const std::function<void()>& prepare, std::string stdinPath) {
        arguments.insert(arguments.begin(), notes);
        Process program{std::move(arguments)};
        program.input = std::move(stdinPath);
        rows.push_back(Measured{std::move(operation), Compare({program}, baseline, prepare), goal,
                                goalRatio, baselineName});
    };
    const auto nothing = [] {};
    const std::string noInput = "/dev/null";

    // The empty process: the same binary printing its usage.
    std::vector<std::size_t> emptyPeaks;
    emptyPeaks.reserve(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        emptyPeaks.push_back(RunOne(Process{{notes, "--help"}}).peakBytes);
    }
    const std::size_t emptyPeak = Median(emptyPeaks);

    measure("labels", {"labels", document}, {cat}, readBaseline, readGoal, kReadGoal, nothing,
            noInput);
    measure("read, first section", {"read", document, first}, {cat}, readBaseline, readGoal,
            kReadGoal, nothing, noInput);
    measure("read, middle section", {"read", document, middle}, {cat}, readBaseline, readGoal,
            kReadGoal, nothing, noInput);
    measure("read, last section", {"read", document, last}, {cat}, readBaseline, readGoal,
            kReadGoal, nothing, noInput);
    measure("save, middle section", {"save", document, middle}, readAndCopy, rewriteBaseline,
            rewriteGoal, kRewriteGoal, restore, input);
    measure("rename, middle label", {"rename", document, middle, middle + " renamed"}, readAndCopy,
            rewriteBaseline, rewriteGoal, kRewriteGoal, restore, noInput);
    measure("delete, middle section", {"delete", document, middle}, readAndCopy, rewriteBaseline,
            rewriteGoal, kRewriteGoal, restore, noInput);
    measure("backup", {"backup", document}, copyAndSync, copyBaseline, "≤ 1.2 × baseline",
            kBackupGoal, removeCopies, noInput);
    removeCopies();

    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    std::printf("cli_bench: quorvel-notes as whole processes on a %s document of %zu sections, "
                "page cache warm; %ld cores, %s; medians of %d runs, program and baseline "
                "alternating, after one run of each to warm up\n\n",
                Size(files.documentBytes().size()).c_str(), labels.size(), cores, Today().c_str(),
                kRuns);
    std::printf("| operation | time | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Measured& row : rows) {
        PrintSpeedRow(row);
    }

    std::printf("\nPeak resident memory beyond the empty process (quorvel-notes --help, %s)\n\n",
                Size(emptyPeak).c_str());
    std::printf("| operation | peak memory | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const std::size_t documentSize = files.documentBytes().size();
    for (const Measured& row : rows) {
        const std::size_t beyond =
            row.comparison.programPeak > emptyPeak ? row.comparison.programPeak - emptyPeak : 0;
        const bool listing = row.operation == "labels";
        const std::size_t reference = listing ? kListingMemoryGoal : documentSize;
        const double ratio = static_cast<double>(beyond) / static_cast<double>(reference);
        const bool met = listing ? beyond < kListingMemoryGoal : ratio <= kOperationMemoryGoal;
        Row(row.operation, Size(beyond),
            Size(reference) + (listing ? " (goal)" : " (the document)"), Ratio(ratio),
            listing ? "< 8 MiB" : "≤ 1.1 × the document", Met(!row.comparison.failed && met));
    }
    return 0;
}
