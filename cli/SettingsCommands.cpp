/*
 * Runs the settings-file commands: get and set a value, list the document registry, and register,
 * unregister or rename a registered path. Each command builds a store::Settings from its first
 * argument and returns FileError when CannotRead fails, before doing anything else. Registry
 * outcomes become an exit status and a message through one table, kRegistryReports, which
 * ReportRegistry searches. The commands index run.arguments directly and do not check how many
 * there are.
 */
#include "cli/Commands.h"
#include "cli/Reports.h"
#include "store/Settings.h"
#include "text/TextOps.h"
#include "text/Words.h"

#include <algorithm>
#include <array>

namespace quorvel::cli {
namespace {

// What a registry outcome tells the user: the exit status, and the message with what it names.
enum class Subject { Nothing, Path, SettingsFile };

// One row of the table: the status to return, the message to print, and what the message names.
struct RegistryReport {
    store::RegistryOutcome outcome;
    Status status;
    std::string_view message; // empty: nothing is said
    Subject subject;
};

// Done maps to Success and WriteFailed to FileError; every other outcome listed here is Negative.
constexpr std::array kRegistryReports{
    RegistryReport{store::RegistryOutcome::Done, Status::Success, "", Subject::Nothing},
    RegistryReport{store::RegistryOutcome::AlreadyThere, Status::Negative, "already registered",
                   Subject::Path},
    RegistryReport{store::RegistryOutcome::NotThere, Status::Negative, "not registered",
                   Subject::Path},
    RegistryReport{store::RegistryOutcome::EmptyPath, Status::Negative,
                   "refused: an empty path would hide every entry after it", Subject::Nothing},
    RegistryReport{store::RegistryOutcome::ReservedWord, Status::Negative,
                   "refused: 空 marks a removed entry and is never listed", Subject::Nothing},
    RegistryReport{store::RegistryOutcome::TooLong, Status::Negative,
                   "refused: a path longer than 10239 bytes would read back cut", Subject::Nothing},
    RegistryReport{store::RegistryOutcome::LineBreak, Status::Negative,
                   "refused: the registry cannot hold a line break", Subject::Nothing},
    RegistryReport{store::RegistryOutcome::WriteFailed, Status::FileError, "cannot write",
                   Subject::SettingsFile},
};

// path is what the operation looked for: the registered path, or the old one of a rename.
Status ReportRegistry(const Invocation& run, store::RegistryOutcome outcome, const store::Path& ini,
                      const Text& path) {
    const auto report = std::find_if(kRegistryReports.begin(), kRegistryReports.end(),
                                     [&](const RegistryReport& r) { return r.outcome == outcome; });
    // An outcome that has no row is reported as a failed write of the settings file.
    if (report == kRegistryReports.end()) {
        return WriteFailed(run, ini);
    }
    // Subject decides what the message names: nothing, the path the operation looked for, or the
    // settings file through PathWithProblem.
    switch (report->subject) {
    case Subject::Nothing:
        // Done has an empty message, so success prints nothing.
        if (!report->message.empty()) {
            run.console.Complain(report->message);
        }
        break;
    case Subject::Path:
        run.console.Complain(report->message, path);
        break;
    case Subject::SettingsFile:
        run.console.Complain(report->message, PathWithProblem(ini));
        break;
    }
    return report->status;
}

} // namespace

// The arguments are INI, section, key and an optional default. The value is printed with a newline
// and the result is Success whatever ReadSetting gives.
Status GetCommand(const Invocation& run) {
    const store::Settings settings(run.arguments[0]);
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    // With only three arguments the default is empty.
    const Text defaultValue = run.arguments.size() > 3 ? run.arguments[3] : Text();
    run.console.Out(settings.ReadSetting(run.arguments[1], run.arguments[2], defaultValue));
    run.console.Out("\n");
    return Status::Success;
}

Status SetCommand(const Invocation& run) {
    store::Settings settings(run.arguments[0]);
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    // Written maps to Success, Refused and TooLong map to Negative, and WriteFailed falls through
    // to the shared write-failure report below.
    switch (settings.WriteSetting(run.arguments[1], run.arguments[2], run.arguments[3])) {
    case store::ProfileWriteOutcome::Written:
        return Status::Success;
    case store::ProfileWriteOutcome::Refused:
        run.console.Complain("refused: the settings file cannot hold that section, key or value");
        return Status::Negative;
    case store::ProfileWriteOutcome::TooLong:
        run.console.Complain("refused: a value longer than 10239 bytes would read back cut");
        return Status::Negative;
    case store::ProfileWriteOutcome::WriteFailed:
        break;
    }
    return WriteFailed(run, settings.path());
}

Status RegistryCommand(const Invocation& run) {
    const store::Settings settings(run.arguments[0]);
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    // Prints one registered path per line, in the order EnumerateRegistry gives them.
    for (const Text& path : store::EnumerateRegistry(settings)) {
        run.console.Out(path);
        run.console.Out("\n");
    }
    return Status::Success;
}

Status RegisterCommand(const Invocation& run) {
    store::Settings settings(run.arguments[0]);
    const Text& path = run.arguments[1];
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    return ReportRegistry(run, store::RegisterDocument(settings, path), settings.path(), path);
}

Status UnregisterCommand(const Invocation& run) {
    store::Settings settings(run.arguments[0]);
    const Text& path = run.arguments[1];
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    store::RegistryOutcome outcome = store::UnregisterDocument(settings, path);
    if (outcome == store::RegistryOutcome::NotThere) {
        // This makes unregister idempotent: running it twice succeeds both times, and says nothing
        // either time.
        outcome = store::RegistryOutcome::Done; // a path not registered is already unregistered
    }
    return ReportRegistry(run, outcome, settings.path(), path);
}

Status ReregisterCommand(const Invocation& run) {
    store::Settings settings(run.arguments[0]);
    const Text& oldPath = run.arguments[1];
    const Text& newPath = run.arguments[2];
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    // As register does: a path is listed once, or the window would show its document twice.
    if (newPath != oldPath && std::ranges::count(store::EnumerateRegistry(settings), newPath) > 0) {
        return ReportRegistry(run, store::RegistryOutcome::AlreadyThere, settings.path(), newPath);
    }
    // Every report after the rename names the old path; for example, NotThere names the path that
    // was looked for.
    return ReportRegistry(run, store::RenameRegisteredDocument(settings, oldPath, newPath),
                          settings.path(), oldPath);
}

} // namespace quorvel::cli
