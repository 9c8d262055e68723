// 全部查找 in the real main window over 500 registered documents of 200 KiB (100 labels each,
// 1,000 section texts starting with the word sought, spread over them; WindowFiles makes them),
// page cache warm, beside GNU grep -rcF (and -rciF for the case-insensitive search) on the same
// files in the same run: the time from 查找 until the first rows are painted in the results list,
// and until every row is in it. Each figure is the median of a few runs. Offscreen by default.
#include "app/MainWindow.h"
#include "app/ProgramState.h"
#include "app/SearchWindow.h"
#include "bench/BenchTable.h"
#include "bench/WindowFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Each median, the window's and grep's alike, is taken over this many runs.
constexpr int kRuns = 5;
constexpr std::size_t kMatches = 1000;
constexpr std::string_view kNeedle = "Zorbulet";
// The first rows are held to a fixed time, and all rows are held to a multiple of grep's median on
// the same files. So 0.3 s for all rows beside grep's 0.2 s gives a ratio of 1.5, which is met.
constexpr double kFirstRowsGoalSeconds = 0.100;
constexpr double kAllRowsGoalRatio = 2.0;
// One limit in milliseconds serves both grep's waitForFinished and every WaitFor. It is cast to
// int for Qt, and 120000 fits.
constexpr qint64 kWaitLimitMs = 120000;

// Ends the whole process at once with status 1. The window and the program state are left as they
// are, and no table is printed.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "search_window_bench: %s\n", what);
    std::exit(1);
}

// Seconds on the monotonic clock, as a double, since a point taken with Clock::now().
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// grep over the folder, its count per file: the median of a few runs, like the window's.
double GrepSeconds(const WindowFiles& files, const QString& options) {
    // The clock starts before the process is started, so each run includes the time to start grep.
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        QProcess grep;
        const Clock::time_point start = Clock::now();
        // The options go in as a single argument such as "-rcF". grep -r then walks the folder
        // itself.
        grep.start(QStringLiteral("grep"),
                   {options,
                    QString::fromUtf8(kNeedle.data(), static_cast<qsizetype>(kNeedle.size())),
                    QString::fromStdString(files.directory())});
        // A timeout here ends the bench rather than recording a figure.
        if (!grep.waitForFinished(static_cast<int>(kWaitLimitMs))) {
            Fail("grep did not finish");
        }
        runs.push_back(SecondsSince(start));
        // grep exits with 1 when nothing matched, and that still counts. Only a higher status
        // means it failed.
        if (grep.exitCode() > 1) {
            Fail("grep failed");
        }
    }
    return Median(runs);
}

// The times of one run, counted from the call to Search(), and how many rows the list held at the
// end.
struct WindowRun {
    double firstRows = 0;
    double allRows = 0;
    std::size_t rows = 0;
};

// Polls the condition while running the event loop. When no events arrive, each pass blocks for at
// most 5 ms, so the condition and the limit are checked again at least that often. Returns false
// once kWaitLimitMs has passed.
bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer limit;
    limit.start();
    while (!condition()) {
        if (limit.elapsed() > kWaitLimitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Sets the case box and the search text, then starts one search and times it.
WindowRun SearchOnce(app::MainWindow& window, Qt::CheckState ignoreCase) {
    app::SearchAll& search = window.searchAll();
    search.Open();
    app::SearchWindow* searchWindow = search.Window();
    searchWindow->IgnoreCase()->setCheckState(ignoreCase);
    searchWindow->Field()->setText(
        QString::fromUtf8(kNeedle.data(), static_cast<qsizetype>(kNeedle.size())));
    QTreeView* results = searchWindow->Results();
    // Handles the events caused by setting the box and the text before the clock starts, so that
    // their work is not timed.
    QCoreApplication::processEvents();

    WindowRun run;
    const Clock::time_point start = Clock::now();
    searchWindow->Search();
    // The first rows count as soon as the model holds any row, which may be before the search is
    // done.
    if (!WaitFor([results] { return results->model()->rowCount() > 0; })) {
        Fail("no rows appeared");
    }
    // Paints the list at once, so the first-rows time also covers getting those rows on screen.
    results->viewport()->repaint(); // on screen, not only in the model
    run.firstRows = SecondsSince(start);
    // The search is over once the session leaves Running, whatever state it moves to.
    if (!WaitFor(
            [&search] { return search.Session().State() != workspace::SearchState::Running; })) {
        Fail("the search never ended");
    }
    run.allRows = SecondsSince(start);
    // Read after the search has ended, so this is the full count.
    run.rows = static_cast<std::size_t>(results->model()->rowCount());
    return run;
}

struct Measured {
    double firstRows = 0;
    double allRows = 0;
    std::size_t rows = 0;
};

Measured MeasureWindow(app::MainWindow& window, Qt::CheckState ignoreCase) {
    std::vector<double> first;
    std::vector<double> all;
    Measured measured;
    // Runs one after another in the same window, so each run after the first finds the search
    // window already open.
    for (int run = 0; run < kRuns; ++run) {
        const WindowRun one = SearchOnce(window, ignoreCase);
        first.push_back(one.firstRows);
        all.push_back(one.allRows);
        // Only the row count of the last run is kept for the check in RunBench.
        measured.rows = one.rows;
    }
    measured.firstRows = Median(first);
    measured.allRows = Median(all);
    return measured;
}

int RunBench() {
    NotebookShape shape;
    shape.plantedWord = kNeedle;
    shape.plantedCount = kMatches;
    const WindowFiles files(shape);
    // Warm: every file read once before anything is timed.
    GrepSeconds(files, QStringLiteral("-rcF"));

    // The window holds a reference to this state, so the state has to outlive it (see the teardown
    // below).
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    app::StartupOptions options;
    options.settingsPath = files.settings();
    options.workingDirectory = files.directory();
    auto window = std::make_unique<app::MainWindow>(*state, std::move(options));
    window->show();
    // Waits for exposure before anything is timed, so the cost of showing the window stays out of
    // the figures.
    if (!WaitFor([&window] {
            return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
        })) {
        Fail("the window was never exposed");
    }

    // Each grep figure is measured just before the window search with the same case setting, which
    // keeps the two close together in time.
    const double grepExact = GrepSeconds(files, QStringLiteral("-rcF"));
    const Measured exact = MeasureWindow(*window, Qt::Unchecked);
    const double grepIgnoring = GrepSeconds(files, QStringLiteral("-rciF"));
    const Measured ignoring = MeasureWindow(*window, Qt::Checked);
    // Both case settings must yield exactly one row per planted match.
    if (exact.rows != files.plantedCount() || ignoring.rows != files.plantedCount()) {
        std::fprintf(stderr, "rows: %zu exact, %zu ignoring case\n", exact.rows, ignoring.rows);
        Fail("the window found other rows than the notebook holds");
    }
    // The window goes first, then the state it refers to.
    window.reset();
    app::ReleaseProgramState(state);

    std::printf("全部查找 over %zu documents, %s, %zu labels, %zu matching lines; medians of %d "
                "runs\n\n",
                files.documents().size(), Size(shape.documents * shape.documentBytes).c_str(),
                files.labelCount(), files.plantedCount(), kRuns);
    std::printf("| operation | value | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    // Prints two rows for each case setting: the first rows against the fixed 100 ms goal, and all
    // rows against grep.
    const auto rows = [](const char* what, const Measured& measured, double grep,
                         const char* grepName) {
        Row(std::string("全部查找 first rows on screen, ") + what, Milliseconds(measured.firstRows),
            "-", "-", "≤ 100 ms", Met(measured.firstRows <= kFirstRowsGoalSeconds));
        const double ratio = measured.allRows / grep;
        Row(std::string("全部查找 all rows, ") + what, Milliseconds(measured.allRows),
            std::string(grepName) + " " + Milliseconds(grep), Ratio(ratio), "≤ 2 × grep",
            Met(ratio <= kAllRowsGoalRatio));
    };
    rows("exact case", exact, grepExact, "grep -rcF");
    rows("ignoring case", ignoring, grepIgnoring, "grep -rciF");
    return 0;
}

} // namespace
} // namespace quorvel::bench

int main(int argc, char** argv) {
    // An empty or unset QT_QPA_PLATFORM means offscreen; any other value is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return quorvel::bench::RunBench();
}
