// The window's heavy moments, each beside a baseline measured in the same run: start-up over a
// full registry, one keystroke into a large text with the history recording, UndoEdit and RedoEdit
// of one keystroke there, a write changing a third of it in place, a held Ctrl+Z on it, the case
// conversion of the whole large text, the look at the files each activation of the window takes,
// the history's memory after many small edits, and find and replace on a large text. Markdown
// tables of the goals at the end. window_bench --find runs the find and replace part alone,
// window_bench --edit the keystroke, UndoEdit and RedoEdit rows, window_bench --startup the
// fresh-process start-up.
#include "app/MainWindow.h"
#include "app/ProgramEntry.h"
#include "app/ProgramState.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchTable.h"
#include "bench/FirstFrame.h"
#include "bench/PlainRead.h"
#include "bench/WindowFiles.h"
#include "editor/EditHistory.h"
#include "editor/EditRecorder.h"
#include "editor/FindReplaceWindow.h"
#include "store/Document.h"
#include "store/LabelIndex.h"
#include "text/Cipher.h"
#include "text/TextOps.h"
#include "ui/ByteCodec.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string.h> // memmem
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorvel::bench {
namespace {

// A main window on a first run in directory: no settings file, nothing to restore.
std::unique_ptr<app::MainWindow> FirstRunWindow(app::ProgramState& state,
                                                const std::string& directory) {
    app::StartupOptions options;
    options.settingsPath = directory + "/no-settings.ini";
    options.workingDirectory = directory;
    return std::make_unique<app::MainWindow>(state, std::move(options));
}

using Clock = std::chrono::steady_clock;

// In-process start-up figures are the fastest of a few runs: the machine may be busy with other
// work, and that only ever adds time. Fresh processes are medians of runs taken in turns with
// their baselines; nine runs, as medians of five still swung by a sixth between runs of the
// bench. Keystrokes are many and short, so their median is taken instead.
constexpr int kStartupRuns = 9;
constexpr int kKeystrokes = 40;
constexpr std::size_t kLongTextBytes = 10u << 20;
constexpr int kHistoryEdits = 1000;
constexpr qint64 kShowLimitMs = 60000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "window_bench: %s\n", what);
    std::exit(1);
}

// Shows the window and processes events until it is exposed, then once more so that the first
// paint it asked for has run.
void ShowAndWait(QWidget& window) {
    window.show();
    QElapsedTimer limit;
    limit.start();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        if (limit.elapsed() > kShowLimitMs) {
            Fail("the window was never exposed");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Start-up's end: the first frame on screen (FirstFrame.h).
void ShowFirstFrame(QWidget& window) {
    if (ShowUntilFirstFrame(window, kShowLimitMs) == FirstFrame::TimedOut) {
        Fail("the window never painted its first frame");
    }
}

void ShowActive(QWidget& window) {
    ShowAndWait(window);
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        Fail("the window was never activated");
    }
}

// Deleted windows leave deferred deletions behind; they are not part of the next measurement.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// --- Start-up --------------------------------------------------------------------------------

struct Timing {
    double fastest = 0;
    double first = 0;
    double median = 0;
};

template <typename Run> Timing Repeat(int runs, Run run) {
    Timing timing;
    std::vector<double> all;
    for (int i = 0; i < runs; ++i) {
        const double seconds = run();
        all.push_back(seconds);
        timing.first = i == 0 ? seconds : timing.first;
        timing.fastest = i == 0 ? seconds : std::min(timing.fastest, seconds);
        Settle();
    }
    std::sort(all.begin(), all.end());
    timing.median = all.empty() ? 0 : all[all.size() / 2];
    return timing;
}

// What a start-up must have restored, passed on a child's command line.
struct Expected {
    int nodes = 0;
    Text label;
    store::Path document;
};

// The window must show what the settings file names, or the time would measure something else.
// The labels of documents not read by the first frame come right after it, as they do when the
// event loop runs on.
void CheckRestored(app::MainWindow& window, const Expected& expected) {
    window.workspace().CompleteStartupListing();
    if (window.tree().Count() != expected.nodes) {
        Fail("the tree does not hold every document and label");
    }
    if (expected.label.empty()) {
        return; // nothing registered, nothing to restore
    }
    const store::SectionRead section = store::ReadSection(expected.document, expected.label);
    if (window.workspace().CurrentLabel() != expected.label || !section.found ||
        window.editBox().ReadText() != section.text) {
        Fail("the saved label was not restored");
    }
    const int selected = window.tree().Selection();
    if (selected == ui::kNoNode || window.tree().NodeText(selected) != expected.label) {
        Fail("the saved label's node is not selected");
    }
}

Expected ExpectedOf(const WindowFiles& files) {
    return {static_cast<int>(files.documents().size() + files.labelCount()), files.savedLabel(),
            files.currentDocument()};
}

// The main window over the settings file, from its construction until its first frame; complete,
// if given, receives the time until its tree held every label.
double StartMainWindow(const store::Path& settings, const std::string& directory,
                       const Expected& expected, std::vector<double>* complete = nullptr) {
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    app::StartupOptions options;
    options.settingsPath = settings;
    options.workingDirectory = directory;
    const Clock::time_point start = Clock::now();
    auto window = std::make_unique<app::MainWindow>(*state, std::move(options));
    ShowFirstFrame(*window);
    const double seconds = SecondsSince(start);
    window->workspace().CompleteStartupListing();
    if (complete != nullptr) {
        complete->push_back(SecondsSince(start));
    }
    CheckRestored(*window, expected);
    window.reset();
    app::ReleaseProgramState(state);
    return seconds;
}

double StartEmptyWindow() {
    const Clock::time_point start = Clock::now();
    auto window = std::make_unique<QMainWindow>();
    window->resize(680, 650);
    ShowFirstFrame(*window);
    return SecondsSince(start);
}

// Each file into memory once with the plainest calls.
double ReadAllFiles(const WindowFiles& files) {
    const Clock::time_point start = Clock::now();
    std::size_t total = 0;
    for (const store::Path& path : files.documents()) {
        total += PlainRead(path).size();
    }
    const double seconds = SecondsSince(start);
    if (total == 0) {
        Fail("the documents could not be read");
    }
    return seconds;
}

// The monotonic clock, which every process of the machine reads alike, in seconds.
double MonotonicSeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// A fresh process of the program that shows one window and reports the monotonic clock once it
// is shown: the time from just before the process was started, so that loading the program and
// its libraries, Qt's one-time set-up and the application object are all part of it, as they are
// of a real start.
// What a child reports, as readings of the monotonic clock less the moment it was started: when
// its first frame was on screen and, for a start-up, when its tree held every label.
struct ChildTimes {
    double shown = 0;
    double complete = 0;
};

ChildTimes TimeProcessReadings(const QString& program, const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const double started = MonotonicSeconds();
    child.start(program, arguments);
    if (!child.waitForFinished(kShowLimitMs) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fputs(child.readAllStandardError().constData(), stderr);
        Fail("a child run failed");
    }
    const QList<QByteArray> readings = child.readAllStandardOutput().simplified().split(' ');
    bool parsed = false;
    const double shown = readings.value(0).toDouble(&parsed);
    if (!parsed) {
        Fail("a child run reported no time");
    }
    const double complete = readings.size() > 1 ? readings[1].toDouble() : shown;
    return {shown - started, complete - started};
}

double TimeProcess(const QString& program, const QStringList& arguments) {
    return TimeProcessReadings(program, arguments).shown;
}

// This program as a child (see RunChild).
double TimeChild(const QStringList& arguments) {
    return TimeProcess(QCoreApplication::applicationFilePath(), arguments);
}

// The floor of a start-up over the files: startup_floor reads each once and shows an empty
// QMainWindow.
double TimeFloor(const WindowFiles& files) {
    QStringList paths;
    for (const store::Path& path : files.documents()) {
        paths.append(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
    }
    return TimeProcess(QStringLiteral(QUORVEL_STARTUP_FLOOR_PATH), paths);
}

QString Argument(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// indexFile: where the child keeps its label index ("" for none).
QStringList StartupChildArguments(const store::Path& settings, const std::string& directory,
                                  const Expected& expected, const store::Path& indexFile = {}) {
    return {QStringLiteral("--child=startup"),
            Argument(settings),
            Argument(directory),
            QString::number(expected.nodes),
            Argument(expected.label),
            Argument(expected.document),
            Argument(indexFile)};
}

// --- One keystroke ---------------------------------------------------------------------------

struct KeystrokeTimes {
    double median = 0;
    double slowest = 0;
    double first = 0;     // apart, as one-time work lands on it
    long firstFaults = 0; // page faults during the first key: fresh memory touched, not noise
    // The processor time of this thread, which other processes on a busy machine do not add to.
    double firstCpu = 0;
    double medianCpu = 0;
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

KeystrokeTimes Summarise(std::vector<double> seconds) {
    const double first = seconds.front();
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.back(), first};
}

// Wall-clock times as Summarise takes them, and the same keys' processor times beside them.
struct TypedLetters {
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long firstFaults = 0;
};

KeystrokeTimes Summarise(TypedLetters typed) {
    KeystrokeTimes times = Summarise(typed.seconds);
    times.firstFaults = typed.firstFaults;
    times.firstCpu = typed.cpuSeconds.front();
    std::sort(typed.cpuSeconds.begin(), typed.cpuSeconds.end());
    times.medianCpu = typed.cpuSeconds[typed.cpuSeconds.size() / 2];
    return times;
}

// Types kKeystrokes letters into the widget, which has the focus, each timed from the key's
// delivery to its return; what the key leads to afterwards (painting) is let run untimed.
TypedLetters TypeLetters(QWidget& target) {
    TypedLetters typed;
    for (int i = 0; i < kKeystrokes; ++i) {
        const long faults = MinorFaults();
        const double cpu = ThreadCpuSeconds();
        const Clock::time_point start = Clock::now();
        QTest::keyClick(&target, static_cast<char>('a' + i % 26));
        typed.seconds.push_back(SecondsSince(start));
        typed.cpuSeconds.push_back(ThreadCpuSeconds() - cpu);
        if (i == 0) {
            typed.firstFaults = MinorFaults() - faults;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return typed;
}

void FocusOn(QWidget& widget) {
    widget.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!widget.hasFocus()) {
        Fail("the edit box did not take the focus");
    }
}

// The real window with the text in its edit box, written before the first show so that the
// history is seeded with it and recording is on, and written again after a short one as a
// label is shown; the caret in the middle of the text. The
// caret's position in the document is given for the baseline.
KeystrokeTimes TypeIntoEditBox(const Text& text, const std::string& directory, int& caretPosition,
                               QSize& boxSize) {
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    auto window = FirstRunWindow(*state, directory);
    ui::EditBox& editBox = window->editBox();
    editBox.WriteText(text);
    ShowActive(*window);
    if (!state->history.IsRecording() || state->history.Count() != 1) {
        Fail("the history was not seeded at the first show");
    }
    // Then a small label and the large one again are shown, each recorded, as a click on each
    // in the tree would: the keystrokes come after a load, not after the start.
    editBox.WriteText(Text("a short label\r\n"));
    editBox.WriteText(text);
    FocusOn(*editBox.widget());
    editBox.SetSelectionStart(static_cast<std::int32_t>(text.size() / 2));
    caretPosition = editBox.widget()->textCursor().position();
    boxSize = editBox.widget()->size();

    const KeystrokeTimes times = Summarise(TypeLetters(*editBox.widget()));
    // Every key went through the recorder into the history, with the text it made.
    const editor::EditHistory& history = state->history;
    if (!window->workspace().Current().edited ||
        history.Entry(history.Count()).text.size() != text.size() + kKeystrokes) {
        Fail("the keystrokes did not reach the history");
    }
    window.reset();
    app::ReleaseProgramState(state);
    return times;
}

KeystrokeTimes TypeIntoBareEdit(const Text& text, int caretPosition, QSize size) {
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->resize(size);
    edit->setPlainText(ui::DecodeForDisplay(text));
    ShowActive(*edit);
    FocusOn(*edit);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(caretPosition);
    edit->setTextCursor(cursor);
    const qsizetype before = edit->document()->characterCount();
    const KeystrokeTimes times = Summarise(TypeLetters(*edit));
    if (edit->document()->characterCount() != before + kKeystrokes) {
        Fail("the keystrokes did not reach the bare edit control");
    }
    return times;
}

// --- UndoEdit and RedoEdit of one keystroke ---------------------------------------------------

// kKeystrokes letters typed into the middle of the text, then UndoEdit over all of them and
// RedoEdit back, each step timed alone (the painting it leads to runs untimed), against a bare
// QPlainTextEdit given the same one-character edit through a cursor and given the whole text
// with setPlainText, the write each step made before it changed only what differs.
constexpr int kWholeWrites = 3;

struct UndoRedoTimes {
    double undo = 0; // medians
    double redo = 0;
    double undoCpu = 0; // medians of this thread's processor time
    double redoCpu = 0;
    double bareEdit = 0;
    double setPlainText = 0; // fastest
};

UndoRedoTimes UndoRedoOneKeystroke(const Text& text, const std::string& directory, QSize size) {
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    auto window = FirstRunWindow(*state, directory);
    ui::EditBox& editBox = window->editBox();
    editBox.WriteText(text);
    ShowActive(*window);
    FocusOn(*editBox.widget());
    editBox.SetSelectionStart(static_cast<std::int32_t>(text.size() / 2));
    TypeLetters(*editBox.widget());

    // Medians of the wall-clock and of the processor time of kKeystrokes steps.
    const auto timeSteps = [&window](void (editor::EditRecorder::*step)(editor::StepWrite)) {
        std::vector<double> seconds;
        std::vector<double> cpuSeconds;
        for (int i = 0; i < kKeystrokes; ++i) {
            const double cpu = ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            (window->recorder().*step)(editor::StepWrite::Now);
            seconds.push_back(SecondsSince(start));
            cpuSeconds.push_back(ThreadCpuSeconds() - cpu);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return std::pair(Median(seconds), Median(cpuSeconds));
    };
    UndoRedoTimes times;
    std::tie(times.undo, times.undoCpu) = timeSteps(&editor::EditRecorder::UndoEdit);
    if (editBox.ReadText() != text) {
        Fail("UndoEdit did not bring the loaded text back");
    }
    std::tie(times.redo, times.redoCpu) = timeSteps(&editor::EditRecorder::RedoEdit);
    if (editBox.ReadText().size() != text.size() + kKeystrokes) {
        Fail("RedoEdit did not bring the typed letters back");
    }
    window.reset();
    app::ReleaseProgramState(state);
    Settle();

    auto edit = std::make_unique<QPlainTextEdit>();
    edit->resize(size);
    const QString shown = ui::DecodeForDisplay(text);
    edit->setPlainText(shown);
    ShowActive(*edit);
    std::vector<double> edits;
    for (int i = 0; i < kKeystrokes; ++i) {
        const Clock::time_point start = Clock::now();
        QTextCursor cursor(edit->document());
        cursor.setPosition(static_cast<int>(shown.size() / 2));
        if (i % 2 == 0) {
            cursor.insertText(QStringLiteral("x"));
        } else {
            cursor.deleteChar();
        }
        edits.push_back(SecondsSince(start));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    times.bareEdit = Median(edits);
    for (int i = 0; i < kWholeWrites; ++i) {
        const Clock::time_point start = Clock::now();
        edit->setPlainText(shown);
        const double seconds = SecondsSince(start);
        times.setPlainText = i == 0 ? seconds : std::min(times.setPlainText, seconds);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return times;
}

void PrintUndoRedoLine(const UndoRedoTimes& times) {
    std::printf("UndoEdit / RedoEdit of one keystroke: medians %s / %s (processor time %s / %s); "
                "bare QPlainTextEdit one-character edit %s, setPlainText %s\n",
                Milliseconds(times.undo).c_str(), Milliseconds(times.redo).c_str(),
                Milliseconds(times.undoCpu).c_str(), Milliseconds(times.redoCpu).c_str(),
                Milliseconds(times.bareEdit).c_str(), Milliseconds(times.setPlainText).c_str());
}

void PrintUndoRedoRows(const UndoRedoTimes& times) {
    const std::string baseline = Milliseconds(times.bareEdit) +
                                 " (bare QPlainTextEdit, one-character cursor edit; its "
                                 "setPlainText of the text " +
                                 Milliseconds(times.setPlainText) + ")";
    const auto row = [&](const char* name, double seconds) {
        Row(std::string(name) + " of one keystroke in a 10 MiB text (median of " +
                std::to_string(kKeystrokes) + ")",
            Milliseconds(seconds), baseline, Ratio(seconds / times.bareEdit), "< 16 ms",
            Met(seconds < 0.016));
    };
    row("UndoEdit", times.undo);
    row("RedoEdit", times.redo);
}

// --- A write that changes a third of the text in place ------------------------------------------

// Near the most a whole-text write changes in place: a third of the text, its middle (short of
// the lines at either end), in ASCII capitals.
// Timed in turns with the original, the fastest of each, against a bare QPlainTextEdit given the
// same texts with setPlainText; past this share the write takes setPlainText itself.
constexpr int kThirdRuns = 4;

struct ThirdWriteTimes {
    double write = 0;
    double setPlainText = 0;
};

ThirdWriteTimes WriteThirdChanged(const Text& text, QSize size) {
    Text changed = text;
    constexpr std::size_t kMargin = 1024;
    const std::size_t from = text.size() / 3 + kMargin;
    const std::size_t to = text.size() - text.size() / 3 - kMargin;
    changed.replace(from, to - from,
                    text::ToAsciiUpper(std::string_view(text).substr(from, to - from)));

    QWidget window;
    window.resize(size);
    ui::EditBox box(&window);
    box.widget()->resize(size);
    box.WriteText(text);
    ShowActive(window);
    auto bare = std::make_unique<QPlainTextEdit>();
    bare->resize(size);
    const QString shown[] = {ui::DecodeForDisplay(text), ui::DecodeForDisplay(changed)};
    bare->setPlainText(shown[0]);
    ShowActive(*bare);

    ThirdWriteTimes times;
    for (int run = 0; run < kThirdRuns; ++run) {
        const bool toChanged = run % 2 == 0;
        Clock::time_point start = Clock::now();
        box.WriteText(toChanged ? changed : text);
        const double write = SecondsSince(start);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        start = Clock::now();
        bare->setPlainText(shown[toChanged ? 1 : 0]);
        const double floor = SecondsSince(start);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        times.write = run == 0 ? write : std::min(times.write, write);
        times.setPlainText = run == 0 ? floor : std::min(times.setPlainText, floor);
    }
    if (box.ReadText() != text) {
        Fail("the third-changed write did not read back");
    }
    return times;
}

void PrintThirdWriteRow(const ThirdWriteTimes& times) {
    Row("whole-text write of a 10 MiB text whose middle third changed (near the most changed in "
        "place)",
        Milliseconds(times.write),
        Milliseconds(times.setPlainText) + " (bare setPlainText of the same text)",
        Ratio(times.write / times.setPlainText), "≤ 1 × baseline",
        Met(times.write <= times.setPlainText));
}

// --- A held Ctrl+Z ---------------------------------------------------------------------------

// Ctrl+Z held on a large text: kRepeats repeats that queued up while the box was busy, taken as
// the keyboard delivers them and then the event loop, against the same steps each writing the
// box, as every repeat did before the repeats were merged.
constexpr int kRepeats = 20;

struct HeldUndoTimes {
    double merged = 0;
    double oneWritePerRepeat = 0;
};

HeldUndoTimes HoldUndo(const Text& text, const std::string& directory) {
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    auto window = FirstRunWindow(*state, directory);
    window->editBox().WriteText(text);
    ShowActive(*window);
    QPlainTextEdit& box = *window->editBox().widget();
    FocusOn(box);
    TypeLetters(box); // kKeystrokes entries to step back over

    HeldUndoTimes times;
    const int top = state->history.Position();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
        QTest::simulateEvent(&box, true, Qt::Key_Z, Qt::ControlModifier, QString(), true);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    times.merged = SecondsSince(start);
    if (state->history.Position() != top - kRepeats || window->recorder().HasPendingWrite()) {
        Fail("the held Ctrl+Z did not step back through the history");
    }

    window->recorder().RedoEdit();
    while (state->history.Position() < top) {
        window->recorder().RedoEdit();
    }
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
        window->recorder().UndoEdit(editor::StepWrite::Now);
    }
    // The event loop's turn after the writes (the repaint), as the merged repeats are timed with.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    times.oneWritePerRepeat = SecondsSince(start);
    window.reset();
    app::ReleaseProgramState(state);
    return times;
}

// --- Case conversion of the whole text ---------------------------------------------------------

// Ctrl+U and Ctrl+I in turn with nothing selected, so that every run changes the text: the
// conversion of the bytes alone against a plain copy of them, and the whole command on the real
// window (read, convert, write back, the history recording it) against a bare QPlainTextEdit
// given the converted text with setPlainText. The command and its baseline take turns, so that
// whatever else the machine does falls on both alike; each figure is the fastest of its runs.
constexpr int kCaseRuns = 9;

struct CaseTimes {
    double conversion = 0;
    double copy = 0;
    double command = 0;
    double setPlainText = 0;
};

template <typename Run> double Fastest(int runs, Run run) {
    return Repeat(runs,
                  [&run] {
                      const Clock::time_point start = Clock::now();
                      run();
                      return SecondsSince(start);
                  })
        .fastest;
}

CaseTimes ConvertCase(const Text& text, const std::string& directory, QSize boxSize) {
    CaseTimes times;
    times.conversion = Fastest(kCaseRuns, [&] {
        if (text::ToAsciiUpper(text).size() != text.size()) {
            Fail("the conversion changed the length");
        }
    });
    times.copy = Fastest(kCaseRuns, [&] {
        if (Text(text).size() != text.size()) {
            Fail("the copy lost bytes");
        }
    });

    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    auto window = FirstRunWindow(*state, directory);
    ui::EditBox& editBox = window->editBox();
    editBox.WriteText(text);
    ShowActive(*window);
    FocusOn(*editBox.widget());

    const QString upper = ui::DecodeForDisplay(text::ToAsciiUpper(text));
    const QString lower = ui::DecodeForDisplay(text::ToAsciiLower(text));
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->resize(boxSize);
    edit->setPlainText(ui::DecodeForDisplay(text));
    ShowAndWait(*edit);

    times.command = times.setPlainText = 1e9;
    for (int run = 0; run < kCaseRuns; ++run) {
        const bool toUpper = run % 2 == 0;
        const int entries = state->history.Count();
        Clock::time_point start = Clock::now();
        window->commands().Run(toUpper ? app::CommandId::ToUpperCase : app::CommandId::ToLowerCase);
        times.command = std::min(times.command, SecondsSince(start));
        if (state->history.Count() != entries + 1 || editBox.ReadText().size() != text.size()) {
            Fail("the case conversion did not reach the box and the history");
        }
        Settle();
        start = Clock::now();
        edit->setPlainText(toUpper ? upper : lower);
        times.setPlainText = std::min(times.setPlainText, SecondsSince(start));
        Settle();
    }
    edit.reset();
    window.reset();
    app::ReleaseProgramState(state);
    return times;
}

// --- An encrypted label shown ------------------------------------------------------------------

// An encrypted label is one line of digits, several per byte: a run without a word boundary.
constexpr std::size_t kEncryptedLabelBytes = 50 * 1024;
constexpr int kEncryptedRuns = 5;

struct EncryptedTimes {
    std::size_t digits = 0;
    double write = 0;
    double wordWrapped = 0;
};

// The box's write of the digits and the paint that shows them, against a bare QPlainTextEdit of
// the same size doing the same with Qt's default wrapping at word boundaries.
EncryptedTimes ShowEncryptedLabel(QSize boxSize) {
    const Text digits =
        text::EncryptBytes(MakeNotesText(kEncryptedLabelBytes, 7), "bench password");
    EncryptedTimes times;
    times.digits = digits.size();
    ui::EditBox box;
    box.widget()->resize(boxSize);
    ShowAndWait(*box.widget());
    times.write = Fastest(kEncryptedRuns, [&] {
        box.WriteText(digits);
        box.widget()->viewport()->repaint();
        box.WriteText("");
    });
    QPlainTextEdit bare;
    bare.resize(boxSize);
    ShowAndWait(bare);
    const QString shown = ui::DecodeForDisplay(digits);
    times.wordWrapped = Fastest(kEncryptedRuns, [&] {
        bare.setPlainText(shown);
        bare.viewport()->repaint();
        bare.clear();
    });
    return times;
}

// --- What an activation looks at ----------------------------------------------------------------

// The refresh each activation of the window runs, over the full registry with nothing changed,
// against a stat of every registered file: the floor of noticing a change.
struct RefreshTimes {
    double refresh = 0;
    double stats = 0;
};

RefreshTimes RefreshUnchanged(const WindowFiles& files) {
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    app::StartupOptions options;
    options.settingsPath = files.settings();
    options.workingDirectory = files.directory();
    auto window = std::make_unique<app::MainWindow>(*state, std::move(options));
    ShowAndWait(*window);
    const int nodes = window->tree().Count();
    RefreshTimes times;
    times.refresh = Repeat(kStartupRuns, [&] {
                        const Clock::time_point start = Clock::now();
                        window->workspace().RefreshFromDisk();
                        return SecondsSince(start);
                    }).fastest;
    if (window->tree().Count() != nodes) {
        Fail("a refresh with nothing changed changed the tree");
    }
    times.stats = Repeat(kStartupRuns, [&] {
                      const Clock::time_point start = Clock::now();
                      for (const store::Path& path : files.documents()) {
                          struct stat info {};
                          if (::stat(path.c_str(), &info) != 0) {
                              Fail("a registered document is missing");
                          }
                      }
                      return SecondsSince(start);
                  }).fastest;
    window.reset();
    app::ReleaseProgramState(state);
    return times;
}

// --- The history's memory --------------------------------------------------------------------

struct HistoryMemory {
    std::size_t stored = 0; // as the history counts its own snapshots
    std::size_t held = 0;   // as the allocation counter sees it, everything the history holds
    std::size_t peak = 0;   // the most it held at any moment of the edits
};

// A line start at or after a random place: a character boundary in any code page.
std::size_t RandomLineStart(const Text& text, std::mt19937& random) {
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
    const std::size_t lineFeed = text.find('\n', from);
    return lineFeed == Text::npos ? 0 : lineFeed + 1;
}

// kHistoryEdits single-character edits as typing makes them: a letter at the caret, now and
// then a backspace, the caret moving elsewhere every 50 edits; each edit appended to the history.
HistoryMemory MeasureHistory(const Text& original) {
    Text text = original;
    text.reserve(original.size() + kHistoryEdits + 64); // the edits never move the bench's copy
    std::mt19937 random(7);
    std::size_t caret = text.size() / 2;

    HistoryMemory memory;
    const PeakScope scope;
    const std::size_t before = CurrentBytes();
    auto history = std::make_unique<editor::EditHistory>();
    history->SeedHistory(text);
    for (int edit = 0; edit < kHistoryEdits; ++edit) {
        if (edit % 50 == 0) {
            caret = RandomLineStart(text, random);
        }
        if (edit % 4 == 3 && caret > 0) {
            text.erase(--caret, 1);
        } else {
            text.insert(caret++, 1, static_cast<char>('a' + edit % 26));
        }
        history->Append(text, static_cast<std::int32_t>(caret));
    }
    memory.stored = history->StoredBytes();
    memory.held = CurrentBytes() - before;
    memory.peak = scope.PeakAbove();
    if (history->Entry(history->Count()).text != text) {
        Fail("the history lost the newest text");
    }
    return memory;
}

// --- The tables ------------------------------------------------------------------------------

// --- Find and replace ------------------------------------------------------------------------

// A 10 MiB text of notes with kOccurrences copies of kMarker, one at the start of every few
// lines, and kLastWord once, at its very end.
constexpr std::size_t kOccurrences = 100000;
constexpr std::string_view kMarker = "Kelmora";
constexpr std::string_view kMarkerTyped = "kelmora"; // as typed, the case ignored by default
constexpr std::string_view kReplacement = "Quorvel";
constexpr std::string_view kLastWord = "Zyxwvut";
constexpr std::string_view kLastWordTyped = "zyxwvut";
constexpr int kSearchRuns = 7;
constexpr int kCommandRuns = 7;

Text MarkedNotesText(std::size_t size) {
    const std::size_t added = kOccurrences * (kMarker.size() + 1) + kLastWord.size();
    const Text notes = MakeNotesText(size - added, 99);
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t lf = notes.find('\n'); lf != Text::npos; lf = notes.find('\n', lf + 1)) {
        lineStarts.push_back(lf + 1);
    }
    if (lineStarts.size() < kOccurrences) {
        Fail("the notes have fewer lines than markers");
    }
    Text text;
    text.reserve(size);
    std::size_t copied = 0;
    for (std::size_t i = 0; i < kOccurrences; ++i) {
        const std::size_t at = lineStarts[i * lineStarts.size() / kOccurrences];
        text.append(notes, copied, at - copied).append(kMarker).append(" ");
        copied = at;
    }
    text.append(notes, copied).append(kLastWord);
    return text;
}

// The floor of any search: memmem from one match's end to the next.
std::size_t CountWithMemmem(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    std::size_t from = 0;
    while (const void* found =
               ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size())) {
        ++count;
        from =
            static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + needle.size();
    }
    return count;
}

struct FindTimes {
    double replaceIgnoringCase = 0;
    double replaceExact = 0;
    double memmemAndCopy = 0;
    double findIgnoringCase = 0;
    double findExact = 0;
    double findMemmem = 0;
    double replaceAllCommand = 0;
    double setPlainText = 0;
    double findNextCommand = 0;
};

// The pure search and replacement of the find window against memmem and one copy.
void TimeSearches(const Text& text, FindTimes& times) {
    const std::size_t replacedSize = text.size();
    const auto replace = [&](std::string_view needle, text::CaseSensitivity sensitivity) {
        return Repeat(kSearchRuns,
                      [&] {
                          const Clock::time_point start = Clock::now();
                          const Text result =
                              text::ReplaceEvery(text, needle, kReplacement, sensitivity);
                          const double seconds = SecondsSince(start);
                          if (result.size() != replacedSize || result.find(kMarker) != Text::npos) {
                              Fail("ReplaceEvery missed occurrences");
                          }
                          return seconds;
                      })
            .fastest;
    };
    times.replaceIgnoringCase = replace(kMarkerTyped, text::CaseSensitivity::IgnoreAsciiCase);
    times.replaceExact = replace(kMarker, text::CaseSensitivity::Exact);
    times.memmemAndCopy = Repeat(kSearchRuns, [&] {
                              const Clock::time_point start = Clock::now();
                              const std::size_t count = CountWithMemmem(text, kMarker);
                              const Text copy(text);
                              const double seconds = SecondsSince(start);
                              if (count != kOccurrences || copy.size() != text.size()) {
                                  Fail("memmem did not count every marker");
                              }
                              return seconds;
                          }).fastest;

    const auto lastWordAt = static_cast<std::int64_t>(text.size() - kLastWord.size()) + 1;
    const auto find = [&](std::string_view needle, text::CaseSensitivity sensitivity) {
        return Repeat(kSearchRuns,
                      [&] {
                          const Clock::time_point start = Clock::now();
                          const std::int64_t found =
                              text::SearchForward(text, needle, 1, sensitivity);
                          const double seconds = SecondsSince(start);
                          if (found != lastWordAt) {
                              Fail("SearchForward did not find the last word");
                          }
                          return seconds;
                      })
            .fastest;
    };
    times.findIgnoringCase = find(kLastWordTyped, text::CaseSensitivity::IgnoreAsciiCase);
    times.findExact = find(kLastWord, text::CaseSensitivity::Exact);
    times.findMemmem = Repeat(kSearchRuns, [&] {
                           const Clock::time_point start = Clock::now();
                           const std::size_t count = CountWithMemmem(text, kLastWord);
                           const double seconds = SecondsSince(start);
                           if (count != 1) {
                               Fail("memmem did not find the last word");
                           }
                           return seconds;
                       }).fastest;
}

QString Display(std::string_view bytes) {
    return ui::DecodeForDisplay(bytes);
}

// The commands as the user gives them: the real window with the text shown and its history
// recording, the find window opened by its command and its buttons clicked. Against Qt's floor:
// the replaced text set into a bare edit control of the same size, shown beside it, one run of
// each in turn so that both meet the same load of the machine.
void TimeCommands(const Text& text, const std::string& directory, FindTimes& times) {
    std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
    auto window = FirstRunWindow(*state, directory);
    ui::EditBox& editBox = window->editBox();
    editBox.WriteText(text);
    ShowActive(*window);
    window->commands().Run(app::CommandId::OpenFindReplace);
    editor::FindReplaceWindow* find = window->findReplace().Window();
    if (find == nullptr) {
        Fail("the find window did not open");
    }
    ShowActive(*find);
    auto* findBox = find->findChild<QLineEdit*>(QStringLiteral("查找框"));
    auto* replaceBox = find->findChild<QLineEdit*>(QStringLiteral("替换框"));
    auto* replaceAll = find->findChild<QPushButton*>(QStringLiteral("按钮_全换"));
    auto* findNext = find->findChild<QPushButton*>(QStringLiteral("按钮_查找"));

    const Text replacedText =
        text::ReplaceEvery(text, kMarker, kReplacement, text::CaseSensitivity::Exact);
    auto bare = std::make_unique<QPlainTextEdit>();
    bare->resize(editBox.widget()->size());
    const QString original = Display(text);
    const QString replaced = Display(replacedText);
    bare->setPlainText(original);
    ShowAndWait(*bare);

    // Each run replaces the markers and the next one puts them back: the same work every time.
    const int entries = state->history.Count();
    std::string_view from = kMarker;
    std::string_view to = kReplacement;
    for (int run = 0; run < kCommandRuns; ++run) {
        findBox->setText(Display(from));
        replaceBox->setText(Display(to));
        Clock::time_point start = Clock::now();
        QTest::mouseClick(replaceAll, Qt::LeftButton);
        const double command = SecondsSince(start);
        Settle();
        start = Clock::now();
        bare->setPlainText(run % 2 == 0 ? replaced : original);
        const double floor = SecondsSince(start);
        Settle();
        times.replaceAllCommand = run == 0 ? command : std::min(times.replaceAllCommand, command);
        times.setPlainText = run == 0 ? floor : std::min(times.setPlainText, floor);
        std::swap(from, to);
    }
    const Text& last = kCommandRuns % 2 == 1 ? replacedText : text;
    if (editBox.ReadText() != last || state->history.Count() != entries + kCommandRuns ||
        !window->workspace().Current().edited) {
        Fail("全部替换 did not write the replaced text");
    }
    bare.reset();

    findBox->setText(Display(kLastWordTyped));
    times.findNextCommand = Repeat(kSearchRuns, [&] {
                                editBox.SelectRange(0, 0);
                                const Clock::time_point start = Clock::now();
                                QTest::mouseClick(findNext, Qt::LeftButton);
                                const double seconds = SecondsSince(start);
                                if (editBox.SelectedText() != kLastWord) {
                                    Fail("查找 did not select the last word");
                                }
                                return seconds;
                            }).fastest;
    window.reset();
    app::ReleaseProgramState(state);
    Settle();
}

FindTimes TimeFindAndReplace(const std::string& directory) {
    const Text text = MarkedNotesText(kLongTextBytes);
    FindTimes times;
    TimeSearches(text, times);
    TimeCommands(text, directory, times);
    return times;
}

void PrintFindTable(const FindTimes& t) {
    std::printf("\n| operation | time | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const std::string replaced =
        "全部替换 in a 10 MiB text, " + std::to_string(kOccurrences) + " occurrences";
    const std::string memmemAndCopy = Milliseconds(t.memmemAndCopy) + " (memmem pass + one copy)";
    Row(replaced + ", search and new text (case ignored)", Milliseconds(t.replaceIgnoringCase),
        memmemAndCopy, Ratio(t.replaceIgnoringCase / t.memmemAndCopy), "≤ 2 × baseline",
        Met(t.replaceIgnoringCase <= 2 * t.memmemAndCopy));
    Row(replaced + ", search and new text (exact case)", Milliseconds(t.replaceExact),
        memmemAndCopy, Ratio(t.replaceExact / t.memmemAndCopy), "≤ 2 × baseline",
        Met(t.replaceExact <= 2 * t.memmemAndCopy));
    Row(replaced + ", the whole command", Milliseconds(t.replaceAllCommand),
        Milliseconds(t.setPlainText) + " (QPlainTextEdit::setPlainText of the result)",
        Ratio(t.replaceAllCommand / t.setPlainText), "≤ 1.2 × baseline",
        Met(t.replaceAllCommand <= 1.2 * t.setPlainText));
    const std::string memmemPass = Milliseconds(t.findMemmem) + " (memmem pass)";
    const auto findRow = [&](const std::string& name, double seconds) {
        Row("查找 to a match at the end of a 10 MiB text, " + name, Milliseconds(seconds),
            memmemPass, Ratio(seconds / t.findMemmem), "≤ 1.5 × baseline and < 50 ms",
            Met(seconds <= 1.5 * t.findMemmem && seconds < 0.05));
    };
    findRow("search (case ignored)", t.findIgnoringCase);
    findRow("search (exact case)", t.findExact);
    Row("查找 to a match at the end of a 10 MiB text, the whole command (case ignored)",
        Milliseconds(t.findNextCommand), memmemPass, Ratio(t.findNextCommand / t.findMemmem),
        "< 50 ms", Met(t.findNextCommand < 0.05));
}

int RunFindBench() {
    const QTemporaryDir directory;
    if (!directory.isValid()) {
        Fail("no temporary directory");
    }
    std::printf("window_bench %s: find and replace only\n", Today().c_str());
    PrintFindTable(TimeFindAndReplace(directory.path().toStdString()));
    return 0;
}

void PrintKeystrokeLine(const KeystrokeTimes& typed, const KeystrokeTimes& bare) {
    std::printf("keystroke (%d): median %s, slowest %s, first %s (%ld page faults); processor "
                "time median %s, first %s; bare QPlainTextEdit median %s, first %s\n",
                kKeystrokes, Milliseconds(typed.median).c_str(),
                Milliseconds(typed.slowest).c_str(), Milliseconds(typed.first).c_str(),
                typed.firstFaults, Milliseconds(typed.medianCpu).c_str(),
                Milliseconds(typed.firstCpu).c_str(), Milliseconds(bare.median).c_str(),
                Milliseconds(bare.first).c_str());
}

void PrintKeystrokeRows(const KeystrokeTimes& typed, const KeystrokeTimes& bare) {
    Row("keystroke in a 10 MiB text (median of " + std::to_string(kKeystrokes) + ")",
        Milliseconds(typed.median), Milliseconds(bare.median) + " (bare QPlainTextEdit)",
        Ratio(typed.median / bare.median), "< 16 ms", Met(typed.median < 0.016));
    Row("keystroke in a 10 MiB text, the first after the text was loaded",
        Milliseconds(typed.first), Milliseconds(bare.first) + " (bare QPlainTextEdit)",
        Ratio(typed.first / bare.first), "< 16 ms", Met(typed.first < 0.016));
}

void PrintHeldUndoRow(const HeldUndoTimes& held) {
    // Merged, the repeats cost one write of the text: at most two writes' worth of the baseline.
    Row("held Ctrl+Z in a 10 MiB text, " + std::to_string(kRepeats) + " queued repeats",
        Milliseconds(held.merged), Milliseconds(held.oneWritePerRepeat) + " (one write per repeat)",
        Ratio(held.merged / held.oneWritePerRepeat), "≤ 2 writes (" + Ratio(2.0 / kRepeats) + ")",
        Met(held.merged <= held.oneWritePerRepeat * 2.0 / kRepeats));
}

// window_bench --edit: the rows of typing, undo and redo in a large text alone.
int RunEditBench() {
    const QTemporaryDir directory;
    if (!directory.isValid()) {
        Fail("no temporary directory");
    }
    std::printf("window_bench %s: keystroke, UndoEdit and RedoEdit only\n", Today().c_str());
    const Text longText = MakeNotesText(kLongTextBytes, 42);
    int caretPosition = 0;
    QSize boxSize;
    const KeystrokeTimes typed =
        TypeIntoEditBox(longText, directory.path().toStdString(), caretPosition, boxSize);
    Settle();
    const KeystrokeTimes bare = TypeIntoBareEdit(longText, caretPosition, boxSize);
    Settle();
    const UndoRedoTimes undoRedo =
        UndoRedoOneKeystroke(longText, directory.path().toStdString(), boxSize);
    Settle();
    const ThirdWriteTimes third = WriteThirdChanged(longText, boxSize);
    Settle();
    const HeldUndoTimes held = HoldUndo(longText, directory.path().toStdString());
    std::printf("third-changed write %s, bare setPlainText %s\n", Milliseconds(third.write).c_str(),
                Milliseconds(third.setPlainText).c_str());
    PrintKeystrokeLine(typed, bare);
    PrintUndoRedoLine(undoRedo);
    std::printf("\n| operation | time | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    PrintKeystrokeRows(typed, bare);
    PrintUndoRedoRows(undoRedo);
    PrintThirdWriteRow(third);
    PrintHeldUndoRow(held);
    return 0;
}

// --- The two kinds of run --------------------------------------------------------------------

// A child run's answer: the monotonic clock on standard output, then out at once, without the
// teardown, which is no part of a start.
[[noreturn]] void Answer() {
    std::printf("%.9f\n", MonotonicSeconds());
    std::fflush(stdout);
    std::_Exit(0);
}

// A child run: one window in this fresh process, which reports when it is shown.
int RunChild(const QStringList& arguments) {
    const auto bytes = [&](int i) { return arguments.value(i).toLocal8Bit().toStdString(); };
    if (arguments[1] == QLatin1String("--child=empty")) {
        QMainWindow window;
        window.resize(680, 650);
        ShowFirstFrame(window);
        Answer();
    }
    if (arguments[1] == QLatin1String("--child=startup") && arguments.size() == 8) {
        app::PrepareApplication(*qApp);
        std::unique_ptr<app::ProgramState> state = app::CreateProgramState();
        app::StartupOptions options;
        options.settingsPath = bytes(2);
        options.workingDirectory = bytes(3);
        options.labelIndexFile = bytes(7);
        auto window = std::make_unique<app::MainWindow>(*state, std::move(options));
        ShowFirstFrame(*window);
        const double shown = MonotonicSeconds();
        window->workspace().CompleteStartupListing();
        const double complete = MonotonicSeconds();
        CheckRestored(*window, Expected{arguments[4].toInt(), bytes(5), bytes(6)});
        std::printf("%.9f %.9f\n", shown, complete);
        std::fflush(stdout);
        window.reset(); // waits for the label index's write, as closing the program does
        std::_Exit(0);
    }
    Fail("unknown child run");
}

// Every part, or the fresh-process start-up alone (window_bench --startup).
enum class BenchParts { All, StartupOnly };

int RunBench(BenchParts parts) {
    const Clock::time_point madeAt = Clock::now();
    const NotebookShape shape;
    const WindowFiles files(shape);
    const Clock::time_point filesMadeAt = Clock::now();
    const Text longText = MakeNotesText(kLongTextBytes, 42);
    std::printf("window_bench %s: %zu documents of %zu KiB with %zu labels in all; a text of %s "
                "(made in %.1f s)\n",
                Today().c_str(), files.documents().size(), shape.documentBytes >> 10,
                files.labelCount(), Size(longText.size()).c_str(), SecondsSince(madeAt));
    std::fflush(stdout);

    // Start-up as the user meets it: a fresh process each time, from just before it is started
    // until its window is shown, against a fresh process that reads the same documents once and
    // shows an empty QMainWindow, timed the same way. The two take turns, so that whatever else
    // the machine does falls on both alike, with the file cache as warm as start-up finds it.
    //
    // The program keeps a label index between runs: a start-up over notes written earlier, as a
    // user's are, reads again only what changed since. Entries are made only from files whose
    // times have settled, so the runs begin once the files are that old. Besides, the same
    // start-up with the index made anew each time: the first start-up over these notes, or one
    // after every document changed.
    const Timing read = Repeat(kStartupRuns, [&] { return ReadAllFiles(files); });
    const Timing emptyProcess =
        Repeat(kStartupRuns, [] { return TimeChild({QStringLiteral("--child=empty")}); });
    std::this_thread::sleep_until(filesMadeAt + store::kSettledAge +
                                  std::chrono::milliseconds(200));
    const store::Path keptIndex = files.directory() + "/cache/kept/labels.index";
    const store::Path newIndex = files.directory() + "/cache/new/labels.index";
    const QStringList startupArguments =
        StartupChildArguments(files.settings(), files.directory(), ExpectedOf(files), keptIndex);
    const QStringList newIndexArguments =
        StartupChildArguments(files.settings(), files.directory(), ExpectedOf(files), newIndex);
    TimeChild(startupArguments); // the first start-up, which makes the index
    std::vector<double> floorRuns;
    std::vector<double> newIndexRuns;
    std::vector<double> newIndexCompleteRuns;
    const Timing startupProcess = Repeat(kStartupRuns, [&] {
        floorRuns.push_back(TimeFloor(files));
        ::unlink(newIndex.c_str());
        const ChildTimes first =
            TimeProcessReadings(QCoreApplication::applicationFilePath(), newIndexArguments);
        newIndexRuns.push_back(first.shown);
        newIndexCompleteRuns.push_back(first.complete);
        return TimeChild(startupArguments);
    });
    const double floorProcess = Median(floorRuns);
    const double newIndexProcess = Median(newIndexRuns);
    // The first frame shows the documents read by then; the others' labels follow it.
    const double newIndexComplete = Median(newIndexCompleteRuns);
    const std::string startupName = "start-up, " + std::to_string(files.documents().size()) +
                                    " documents, " + std::to_string(files.labelCount()) + " labels";
    // Whole process against whole process, medians of runs taken in turns.
    const std::string floorName = Milliseconds(floorProcess) +
                                  " (startup_floor: a process that reads the files once and shows "
                                  "an empty QMainWindow)";
    const auto processRows = [&] {
        Row(startupName + " (fresh process, start to first frame, median of " +
                std::to_string(kStartupRuns) + ")",
            Milliseconds(startupProcess.median), floorName,
            Ratio(startupProcess.median / floorProcess), "< 1 s and ≤ 1.5 × baseline",
            Met(startupProcess.median < 1.0 && startupProcess.median <= 1.5 * floorProcess));
        Row(startupName + " (the same with the label index made anew: the first start-up)",
            Milliseconds(newIndexProcess), floorName, Ratio(newIndexProcess / floorProcess),
            "< 1 s and ≤ 1.5 × baseline",
            Met(newIndexProcess < 1.0 && newIndexProcess <= 1.5 * floorProcess));
    };
    if (parts == BenchParts::StartupOnly) {
        std::printf("start-up, fresh process: median %s, label index made anew %s (every label "
                    "in the tree at %s); startup_floor median %s\n",
                    Milliseconds(startupProcess.median).c_str(),
                    Milliseconds(newIndexProcess).c_str(), Milliseconds(newIndexComplete).c_str(),
                    Milliseconds(floorProcess).c_str());
        std::printf("\n| operation | time | baseline | ratio | goal | met |\n");
        std::printf("|---|---|---|---|---|---|\n");
        processRows();
        return 0;
    }
    // The window alone, over a settings file that registers nothing: what start-up costs before
    // the first document.
    const QStringList aloneArguments =
        StartupChildArguments(files.emptySettings(), files.directory(), Expected{});
    const Timing aloneProcess = Repeat(kStartupRuns, [&] { return TimeChild(aloneArguments); });
    // The same inside this process, after a first window paid Qt's one-time set-up.
    StartEmptyWindow();
    Settle();
    const Timing emptyWarm = Repeat(kStartupRuns, [] { return StartEmptyWindow(); });
    std::vector<double> startupWarmComplete;
    const Timing startupWarm = Repeat(kStartupRuns, [&] {
        return StartMainWindow(files.settings(), files.directory(), ExpectedOf(files),
                               &startupWarmComplete);
    });
    const Timing aloneWarm = Repeat(kStartupRuns, [&] {
        return StartMainWindow(files.emptySettings(), files.directory(), Expected{});
    });
    std::printf(
        "start-up, fresh process: median %s, fastest %s, first %s; label index made anew %s "
        "(every label in the tree at %s); the files read + empty QMainWindow in a process of its "
        "own: median %s; nothing registered %s; empty QMainWindow %s\n",
        Milliseconds(startupProcess.median).c_str(), Milliseconds(startupProcess.fastest).c_str(),
        Milliseconds(startupProcess.first).c_str(), Milliseconds(newIndexProcess).c_str(),
        Milliseconds(newIndexComplete).c_str(), Milliseconds(floorProcess).c_str(),
        Milliseconds(aloneProcess.median).c_str(), Milliseconds(emptyProcess.median).c_str());
    std::printf("start-up, in this process: fastest %s, first %s (every label in the tree at "
                "%s, median); nothing registered %s; empty QMainWindow %s\n",
                Milliseconds(startupWarm.fastest).c_str(), Milliseconds(startupWarm.first).c_str(),
                Milliseconds(Median(startupWarmComplete)).c_str(),
                Milliseconds(aloneWarm.fastest).c_str(), Milliseconds(emptyWarm.fastest).c_str());
    std::printf("reading the documents once: %s\n", Milliseconds(read.fastest).c_str());
    std::fflush(stdout);

    int caretPosition = 0;
    QSize boxSize;
    const KeystrokeTimes typed =
        TypeIntoEditBox(longText, files.directory(), caretPosition, boxSize);
    Settle();
    const KeystrokeTimes bare = TypeIntoBareEdit(longText, caretPosition, boxSize);
    Settle();
    PrintKeystrokeLine(typed, bare);

    const UndoRedoTimes undoRedo = UndoRedoOneKeystroke(longText, files.directory(), boxSize);
    Settle();
    PrintUndoRedoLine(undoRedo);
    const ThirdWriteTimes third = WriteThirdChanged(longText, boxSize);
    Settle();
    std::printf("third-changed write %s, bare setPlainText %s\n", Milliseconds(third.write).c_str(),
                Milliseconds(third.setPlainText).c_str());

    const HeldUndoTimes held = HoldUndo(longText, files.directory());
    Settle();
    std::printf("held Ctrl+Z, %d queued repeats: merged %s, one write per repeat %s\n", kRepeats,
                Milliseconds(held.merged).c_str(), Milliseconds(held.oneWritePerRepeat).c_str());
    const CaseTimes caseTimes = ConvertCase(longText, files.directory(), boxSize);
    Settle();
    std::printf("case conversion of the whole text: bytes %s (copy %s); command %s, bare "
                "setPlainText %s\n",
                Milliseconds(caseTimes.conversion).c_str(), Milliseconds(caseTimes.copy).c_str(),
                Milliseconds(caseTimes.command).c_str(),
                Milliseconds(caseTimes.setPlainText).c_str());
    const EncryptedTimes encrypted = ShowEncryptedLabel(boxSize);
    Settle();
    std::printf("encrypted label of %zu digits shown %s, bare word-wrapped %s\n", encrypted.digits,
                Milliseconds(encrypted.write).c_str(), Milliseconds(encrypted.wordWrapped).c_str());
    const RefreshTimes refresh = RefreshUnchanged(files);
    Settle();
    std::printf("refresh with nothing changed: %s; stat of every document %s\n",
                Milliseconds(refresh.refresh).c_str(), Milliseconds(refresh.stats).c_str());
    std::fflush(stdout);

    const FindTimes find = TimeFindAndReplace(files.directory());
    Settle();
    std::printf(
        "全部替换, %zu occurrences: search and new text %s (case ignored), %s (exact), memmem "
        "pass + copy %s; whole command %s, setPlainText %s\n",
        kOccurrences, Milliseconds(find.replaceIgnoringCase).c_str(),
        Milliseconds(find.replaceExact).c_str(), Milliseconds(find.memmemAndCopy).c_str(),
        Milliseconds(find.replaceAllCommand).c_str(), Milliseconds(find.setPlainText).c_str());
    std::fflush(stdout);

    const HistoryMemory memory = MeasureHistory(longText);
    std::printf("history after %d edits: stored %s, held %s, peak while editing %s\n",
                kHistoryEdits, Size(memory.stored).c_str(), Size(memory.held).c_str(),
                Size(memory.peak).c_str());

    std::printf("\n| operation | time | baseline | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const auto startupRow = [&](const std::string& name, const Timing& startup,
                                const Timing& empty) {
        const double base = read.fastest + empty.fastest;
        Row(name, Milliseconds(startup.fastest),
            Milliseconds(base) + " (read the files " + Milliseconds(read.fastest) +
                " + empty QMainWindow " + Milliseconds(empty.fastest) + ")",
            Ratio(startup.fastest / base), "< 1 s and ≤ 1.5 × baseline",
            Met(startup.fastest < 1.0 && startup.fastest <= 1.5 * base));
    };
    processRows();
    startupRow(startupName + " (in a running process)", startupWarm, emptyWarm);
    Row("start-up with nothing registered (fresh process, start to first frame, median)",
        Milliseconds(aloneProcess.median),
        Milliseconds(emptyProcess.median) + " (empty QMainWindow, same process kind)",
        Ratio(aloneProcess.median / emptyProcess.median), "— (for comparison)", "—");
    PrintKeystrokeRows(typed, bare);
    PrintUndoRedoRows(undoRedo);
    PrintThirdWriteRow(third);
    PrintHeldUndoRow(held);
    Row("case conversion of a 10 MiB text, the bytes alone", Milliseconds(caseTimes.conversion),
        Milliseconds(caseTimes.copy) + " (a copy of the text)",
        Ratio(caseTimes.conversion / caseTimes.copy), "< 20 ms", Met(caseTimes.conversion < 0.020));
    Row("Ctrl+U / Ctrl+I on a 10 MiB text, nothing selected (the whole command)",
        Milliseconds(caseTimes.command),
        Milliseconds(caseTimes.setPlainText) + " (bare setPlainText of the result)",
        Ratio(caseTimes.command / caseTimes.setPlainText), "≤ 1.2 × baseline",
        Met(caseTimes.command <= 1.2 * caseTimes.setPlainText));
    Row("a 50 KB label encrypted (" + std::to_string(encrypted.digits) +
            " digits on one line) written to the edit box and painted",
        Milliseconds(encrypted.write),
        Milliseconds(encrypted.wordWrapped) + " (bare QPlainTextEdit, wrapping at words)",
        Ratio(encrypted.write / encrypted.wordWrapped), "< 100 ms", Met(encrypted.write < 0.100));
    Row("refresh at activation, " + std::to_string(files.documents().size()) +
            " documents unchanged",
        Milliseconds(refresh.refresh), Milliseconds(refresh.stats) + " (stat of each file)",
        Ratio(refresh.refresh / refresh.stats), "< 16 ms", Met(refresh.refresh < 0.016));

    std::printf("\n| operation | memory | text | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const double textSize = static_cast<double>(longText.size());
    const std::string edits = "history after " + std::to_string(kHistoryEdits) + " edits";
    Row(edits + " (StoredBytes)", Size(memory.stored), Size(longText.size()),
        Ratio(static_cast<double>(memory.stored) / textSize), "≤ 2 × text",
        Met(static_cast<double>(memory.stored) <= 2 * textSize));
    Row(edits + " (allocation counter)", Size(memory.held), Size(longText.size()),
        Ratio(static_cast<double>(memory.held) / textSize), "≤ 2 × text",
        Met(static_cast<double>(memory.held) <= 2 * textSize));
    PrintFindTable(find);
    return 0;
}

} // namespace
} // namespace quorvel::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && arguments[1].startsWith(QLatin1String("--child="))) {
        return quorvel::bench::RunChild(arguments);
    }
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--find")) {
        return quorvel::bench::RunFindBench();
    }
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--edit")) {
        return quorvel::bench::RunEditBench();
    }
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--startup")) {
        return quorvel::bench::RunBench(quorvel::bench::BenchParts::StartupOnly);
    }
    return quorvel::bench::RunBench(quorvel::bench::BenchParts::All);
}
