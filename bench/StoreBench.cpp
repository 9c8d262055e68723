// Speed and peak memory of the store's operations on a large document and a full registry, each
// beside a baseline measured in the same run, and a Markdown table of the goals at the end.
#include "bench/AllocationCounter.h"
#include "bench/BenchFiles.h"
#include "bench/BenchTable.h"
#include "bench/PlainRead.h"
#include "store/Document.h"
#include "store/FileIo.h"
#include "store/Settings.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::bench {
namespace {

// How many entries the settings file made by BenchFiles holds.
constexpr std::size_t kRegistryEntries = 1000;
// Operations that rewrite or read the whole document get a fixed iteration count. The others are
// left to the library to choose.
constexpr int kRewriteIterations = 4;
constexpr int kWholeReadIterations = 5;
// Each figure is the fastest of a few repetitions: the machine may be busy with other work, and
// that only ever adds time.
constexpr int kRepetitions = 3;

// Set in main before any benchmark is registered, and pointing at the BenchFiles that main owns
// until it returns. Every operation reads its paths and labels through it.
const BenchFiles* files = nullptr;

// --- The operations, each run once per iteration --------------------------------------------

// The whole file into memory with the plainest calls.
void ReadBaseline() {
    benchmark::DoNotOptimize(PlainRead(files->document()));
}

// The baseline for SaveSection and DeleteSection: the document read whole and then written back
// unchanged, atomically.
void RewriteBaseline() {
    const std::optional<Text> bytes = store::ReadFile(files->document());
    benchmark::DoNotOptimize(store::WriteFileAtomic(files->document(), {*bytes}));
}

void ListLabels() {
    benchmark::DoNotOptimize(store::ListLabels(files->document()));
}

// Reads the section whose label is at this index in the document's label list.
void ReadSectionAt(std::size_t index) {
    benchmark::DoNotOptimize(store::ReadSection(files->document(), files->labels()[index]));
}

// Integer halving: with 1001 labels this is index 500.
std::size_t Middle() {
    return files->labels().size() / 2;
}

void ReadFirst() {
    ReadSectionAt(0);
}
void ReadMiddle() {
    ReadSectionAt(Middle());
}
void ReadLast() {
    ReadSectionAt(files->labels().size() - 1);
}

// Overwrites the middle section with sectionText(). This changes the document, so it is registered
// with Restore::Document.
void SaveMiddle() {
    benchmark::DoNotOptimize(store::SaveSection(files->document(), files->labels()[Middle()],
                                                store::SaveMode::Save, files->sectionText()));
}

// Without a restore, each iteration would delete the next section rather than the same one.
void DeleteMiddle() {
    benchmark::DoNotOptimize(store::DeleteSection(files->document(), files->labels()[Middle()]));
}

// The Settings object is built inside the operation, so loading the file is part of the time.
void EnumerateRegistry() {
    const store::Settings settings(files->settings());
    benchmark::DoNotOptimize(store::EnumerateRegistry(settings));
}

// Registers the same new path on each call. Restoring the settings makes every call start from a
// registry that does not hold it yet.
void RegisterNext() {
    store::Settings settings(files->settings());
    benchmark::DoNotOptimize(store::RegisterDocument(settings, files->newDocumentPath()));
}

// --- Benchmarks -----------------------------------------------------------------------------

enum class Restore { Nothing, Document, Settings };

// Restore::Nothing does nothing.
void RestoreFile(Restore restore) {
    if (restore == Restore::Document) {
        files->RestoreDocument();
    } else if (restore == Restore::Settings) {
        files->RestoreSettings();
    }
}

// Every operation that changes a file starts from the original bytes; putting them back is not
// timed. The baseline rewrite is restored as well, so that both start with the same disk state.
void Register(const char* name, std::function<void()> operation, Restore restore,
              std::optional<int> iterations = std::nullopt) {
    // Both the operation and the restore mode are captured by value, so the lambda does not depend
    // on the caller's locals.
    auto* bench = benchmark::RegisterBenchmark(name, [operation, restore](benchmark::State& state) {
        for (auto _ : state) {
            // Restoring with timing paused keeps the restore out of the iteration's time.
            // Benchmarks that change nothing skip the pause altogether.
            if (restore != Restore::Nothing) {
                state.PauseTiming();
                RestoreFile(restore);
                state.ResumeTiming();
            }
            operation();
        }
        // Leaves the original file in place for the next benchmark and for the memory table.
        RestoreFile(restore); // the loop is over, so this is not timed
    });
    // Wall-clock time, repeated kRepetitions times. Only the aggregates are reported, and one of
    // them is the fastest repetition under the name "min".
    bench->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& values) {
            return *std::min_element(values.begin(), values.end());
        });
    // A fixed count makes each repetition run exactly that many iterations.
    if (iterations) {
        bench->Iterations(*iterations);
    }
}

// Keeps the fastest repetition's real time per iteration of each benchmark, by name, while printing
// as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only the "min" aggregate of runs without an error. Dividing its accumulated real time
    // by the iterations gives seconds per iteration: 0.25 s over 5 iterations gives 0.05 s.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
                run.aggregate_name == "min" && run.iterations > 0) {
                // The key is the registered name, such as "ReadSection/first", which is what the
                // tables look up.
                seconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        // The console output is unchanged.
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration, keyed by benchmark name.
    std::map<std::string, double> seconds;
};

// --- The tables -----------------------------------------------------------------------------

struct RatioGoal {
    // A key into the collected seconds.
    const char* name;
    // The key of the baseline's time in the same map.
    const char* baseline;
    // The largest allowed time divided by the baseline time.
    double limit;
};

void PrintTimeTable(const std::map<std::string, double>& seconds) {
    std::printf("\n| operation | time | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    // Each name and baseline must match a name given to Register exactly, or the row is skipped.
    const RatioGoal ratioGoals[] = {
        {"ListLabels", "plain read", 1.3},
        {"ReadSection/first", "plain read", 1.3},
        {"ReadSection/middle", "plain read", 1.3},
        {"ReadSection/last", "plain read", 1.3},
        {"SaveSection/middle", "ReadFile+WriteFileAtomic", 1.5},
        {"DeleteSection/middle", "ReadFile+WriteFileAtomic", 1.5},
    };
    for (const RatioGoal& goal : ratioGoals) {
        if (!seconds.contains(goal.name) || !seconds.contains(goal.baseline)) {
            continue; // left out by a filter
        }
        const double time = seconds.at(goal.name);
        const double base = seconds.at(goal.baseline);
        char goalText[32];
        std::snprintf(goalText, sizeof goalText, "≤ %.1f × baseline", goal.limit);
        // Met when the time is at most limit times the baseline. With a 10 ms plain read and a 1.3
        // limit, 13 ms is met and 13.1 ms is not.
        Row(goal.name, Milliseconds(time), Milliseconds(base) + " (" + goal.baseline + ")",
            Ratio(time / base), goalText, Met(time <= goal.limit * base));
    }
    // The registry operations have no baseline, only an absolute limit of 20 ms (0.020 s).
    for (const char* name : {"EnumerateRegistry", "RegisterDocument"}) {
        if (!seconds.contains(name)) {
            continue;
        }
        const double time = seconds.at(name);
        Row(name, Milliseconds(time), "—", "—", "< 20 ms", Met(time < 0.020));
    }
}

// One operation for the memory table, with the file it has to put back.
struct MemoryCase {
    const char* name;
    std::function<void()> operation;
    Restore restore;
};

// Each operation once from the original file, its peak taken above what was held before it.
void PrintMemoryTable() {
    // The sizes of the original bytes, which every ratio is measured against.
    const std::size_t documentSize = files->documentBytes().size();
    const std::size_t settingsSize = files->settingsBytes().size();
    // Uses the same names as the time table. Here EnumerateRegistry also restores the settings,
    // which the timed benchmark does not.
    const MemoryCase cases[] = {
        {"plain read", ReadBaseline, Restore::Nothing},
        {"ReadFile+WriteFileAtomic", RewriteBaseline, Restore::Document},
        {"ListLabels", ListLabels, Restore::Nothing},
        {"ReadSection/first", ReadFirst, Restore::Nothing},
        {"ReadSection/middle", ReadMiddle, Restore::Nothing},
        {"ReadSection/last", ReadLast, Restore::Nothing},
        {"SaveSection/middle", SaveMiddle, Restore::Document},
        {"DeleteSection/middle", DeleteMiddle, Restore::Document},
        {"EnumerateRegistry", EnumerateRegistry, Restore::Settings},
        {"RegisterDocument", RegisterNext, Restore::Settings},
    };
    std::printf("\n| operation | peak memory | document | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    std::string settingsNote;
    for (const MemoryCase& memoryCase : cases) {
        // Restores both before the operation, so it starts from the original file, and after it,
        // so the next case does too.
        RestoreFile(memoryCase.restore);
        std::size_t peak = 0;
        {
            // The scope closes before the restore after it, so the restore's allocations are never
            // counted.
            const PeakScope scope;
            memoryCase.operation();
            peak = scope.PeakAbove();
        }
        RestoreFile(memoryCase.restore);
        // Even the registry cases are measured against the document here. With a 1 MiB document, a
        // peak of 2.5 MiB gives 2.5, which is not met.
        const double ratio = static_cast<double>(peak) / static_cast<double>(documentSize);
        Row(memoryCase.name, Size(peak), Size(documentSize), Ratio(ratio), "≤ 2 × document",
            Met(ratio <= 2.0));
        // The cases that restore the settings are also listed against the settings file's size.
        if (memoryCase.restore == Restore::Settings) {
            settingsNote.append(" ").append(memoryCase.name).append(" ");
            settingsNote.append(
                Ratio(static_cast<double>(peak) / static_cast<double>(settingsSize)));
            settingsNote.append(" ×;");
        }
    }
    // The registry works on the settings file, so its own size is the fairer measure there.
    std::printf("\nAgainst the settings file (%s):%s\n", Size(settingsSize).c_str(),
                settingsNote.c_str());
}

} // namespace
} // namespace quorvel::bench

int main(int argc, char** argv) {
    using namespace quorvel::bench;
    // Takes the library's own flags out of argv. Any flag left over that it does not know ends the
    // run with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const auto madeAt = std::chrono::steady_clock::now();
    // Making the files is timed only so the time can be printed; it is not part of any benchmark.
    const BenchFiles made(DocumentShape{}, kRegistryEntries);
    files = &made;
    const std::chrono::duration<double> making = std::chrono::steady_clock::now() - madeAt;
    std::printf("store_bench %s: document %s in %zu sections, settings file %zu bytes with %zu "
                "registry entries (made in %.1f s)\n",
                Today().c_str(), Size(made.documentBytes().size()).c_str(), made.labels().size(),
                made.settingsBytes().size(), kRegistryEntries, making.count());

    // The registered names are the keys the tables look up later.
    Register("plain read", ReadBaseline, Restore::Nothing, kWholeReadIterations);
    Register("ListLabels", ListLabels, Restore::Nothing);
    Register("ReadSection/first", ReadFirst, Restore::Nothing, kWholeReadIterations);
    Register("ReadSection/middle", ReadMiddle, Restore::Nothing, kWholeReadIterations);
    Register("ReadSection/last", ReadLast, Restore::Nothing, kWholeReadIterations);
    Register("ReadFile+WriteFileAtomic", RewriteBaseline, Restore::Document, kRewriteIterations);
    Register("SaveSection/middle", SaveMiddle, Restore::Document, kRewriteIterations);
    Register("DeleteSection/middle", DeleteMiddle, Restore::Document, kRewriteIterations);
    // Registered without a restore, unlike in the memory table.
    Register("EnumerateRegistry", EnumerateRegistry, Restore::Nothing);
    Register("RegisterDocument", RegisterNext, Restore::Settings);

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Reached after every benchmark has run and restored its file. The memory table then runs each
    // operation once more, outside the benchmark library.
    PrintTimeTable(reporter.seconds);
    PrintMemoryTable();
    return 0;
}
