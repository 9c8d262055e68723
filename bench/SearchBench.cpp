// search_bench: quorvel-notes search --count over 500 documents of 200 KiB (100 MiB, 50,000
// labels, 1,000 matches spread over them) as whole processes, beside GNU grep -rcF (and -rciF for
// the search that ignores case) over the same files in the same run, page cache warm. Runs
// alternate between the two programs so that a busy moment of the machine hits both alike; the
// median of each is shown. Then the peak memory of a search beyond that of a search of an empty
// document, over the 500 documents and over one document of 64 MiB.
//
// Standard output goes to a file, not to /dev/null: GNU grep takes output to /dev/null as -q and
// stops reading each file at its first match. The processes are forked (not spawned with vfork)
// from this small process, so that their peak memory is their own, not this one's.

#include "BenchTable.h"
#include "bench/WindowFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorvel::bench {
namespace {

constexpr int kRuns = 5;
constexpr double kGoalRatio = 1.5;
constexpr long kMemoryGoalKiB = 64 * 1024;
constexpr std::size_t kMatches = 1000;
constexpr std::string_view kWord = "Zephyrine";
constexpr std::string_view kWordOtherCase = "zEPHYRINE";

struct Outcome {
    double seconds = -1;    // from spawning the process to its exit
    long peakMemoryKiB = 0; // its largest resident set
    int status = -1;        // its exit status, -1 when it did not exit
};

// Where every run writes its standard output.
std::string& OutputFile() {
    static std::string path;
    return path;
}

// Runs the command with standard output to OutputFile().
Outcome RunProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(OutputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        return outcome;
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    outcome.seconds = took.count();
    outcome.peakMemoryKiB = usage.ru_maxrss;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

struct Medians {
    double program = 0;
    double baseline = 0;
    bool failed = false;
};

// Both must find something: status 0.
Medians Compare(const std::vector<std::string>& program, const std::vector<std::string>& baseline) {
    std::vector<double> programTimes;
    std::vector<double> baselineTimes;
    Medians medians;
    const auto timed = [&medians](const std::vector<std::string>& command) {
        const Outcome outcome = RunProcess(command);
        medians.failed = medians.failed || outcome.status != 0;
        return outcome.seconds;
    };
    timed(program); // the first run of each brings the files into the page cache
    timed(baseline);
    for (int i = 0; i < kRuns; ++i) {
        programTimes.push_back(timed(program));
        baselineTimes.push_back(timed(baseline));
    }
    medians.program = Median(programTimes);
    medians.baseline = Median(baselineTimes);
    return medians;
}

void PrintTimeRow(const std::string& operation, const Medians& medians,
                  const std::string& baseline) {
    const double ratio = medians.program / medians.baseline;
    Row(operation + " (median of " + std::to_string(kRuns) + ")", Milliseconds(medians.program),
        Milliseconds(medians.baseline) + " (" + baseline + ")", Ratio(ratio), "≤ 1.5 × baseline",
        Met(!medians.failed && ratio <= kGoalRatio));
}

// The peak beyond a search of an empty document, the largest of a few runs.
void PrintMemoryRow(const std::string& operation, const std::vector<std::string>& search,
                    const std::vector<std::string>& empty) {
    long peak = 0;
    long emptyPeak = 0;
    bool failed = false;
    for (int i = 0; i < 3; ++i) {
        const Outcome outcome = RunProcess(search);
        failed = failed || outcome.status != 0;
        peak = std::max(peak, outcome.peakMemoryKiB);
        emptyPeak = std::max(emptyPeak, RunProcess(empty).peakMemoryKiB);
    }
    const long beyond = peak - emptyPeak;
    Row(operation, Size(static_cast<std::size_t>(std::max(beyond, 0L)) << 10),
        Size(static_cast<std::size_t>(emptyPeak) << 10) + " (search of an empty document)", "—",
        "< 64 MiB", Met(!failed && beyond < kMemoryGoalKiB));
}

std::vector<std::string> SearchCommand(std::initializer_list<std::string_view> options,
                                       const std::vector<store::Path>& documents) {
    std::vector<std::string> command{QUORVEL_NOTES_PATH, "search"};
    for (const std::string_view option : options) {
        command.emplace_back(option);
    }
    command.insert(command.end(), documents.begin(), documents.end());
    return command;
}

} // namespace
} // namespace quorvel::bench

int main() {
    using namespace quorvel::bench;
    // Byte for byte in both programs: grep's fastest matching, and UTF-8 for quorvel-notes.
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("QUORVEL_CODEPAGE");

    NotebookShape shape;
    shape.plantedWord = kWord;
    shape.plantedCount = kMatches;
    const WindowFiles files(shape);
    ::malloc_trim(0);
    const std::string word(kWord);
    const std::string otherCase(kWordOtherCase);
    // Beside the documents, not among them, where grep -r would search them too.
    char scratch[] = "/tmp/quorvel-search-bench-XXXXXX";
    if (::mkdtemp(scratch) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string empty = std::string(scratch) + "/empty.txt";
    OutputFile() = std::string(scratch) + "/output";
    if (std::FILE* file = std::fopen(empty.c_str(), "wb"); file != nullptr) {
        std::fclose(file);
    }

    std::printf("search_bench: %ld cores, %s; %zu documents of %s (%zu labels, %zu matches), %d "
                "runs of each process after one to warm up, LC_ALL=C\n\n",
                ::sysconf(_SC_NPROCESSORS_ONLN), Today().c_str(), files.documents().size(),
                Size(shape.documentBytes).c_str(), files.labelCount(), files.plantedCount(), kRuns);
    std::printf("| operation | value | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    PrintTimeRow("quorvel-notes search --count, 500 documents of 200 KiB",
                 Compare(SearchCommand({"--count", word}, files.documents()),
                         {"grep", "-rcF", word, files.directory()}),
                 "grep -rcF");
    PrintTimeRow("quorvel-notes search -i --count, 500 documents of 200 KiB",
                 Compare(SearchCommand({"-i", "--count", otherCase}, files.documents()),
                         {"grep", "-rciF", otherCase, files.directory()}),
                 "grep -rciF");
    const std::vector<std::string> emptySearch = SearchCommand({"--count", "x"}, {empty});
    PrintMemoryRow("quorvel-notes search, peak memory, 500 documents (100 MiB)",
                   SearchCommand({"--count", word}, files.documents()), emptySearch);

    NotebookShape large;
    large.documents = 1;
    large.documentBytes = std::size_t{64} << 20;
    large.labelsPerDocument = 20000;
    large.plantedWord = kWord;
    large.plantedCount = kMatches;
    const WindowFiles largeFiles(large);
    ::malloc_trim(0); // what making the files took is not handed to the forked runs
    PrintMemoryRow("quorvel-notes search, peak memory, one document of 64 MiB",
                   SearchCommand({"--count", word}, largeFiles.documents()), emptySearch);
    std::filesystem::remove_all(scratch);
    return 0;
}
