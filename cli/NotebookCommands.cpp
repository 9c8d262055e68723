/*
 * Implements the document and backup commands over the store: a handler refuses bad labels first,
 * checks that the document can be read, makes one store call and maps its outcome to a message on
 * standard error and a Status. Backup and restore take no label and go to the store directly. Text
 * leaves on standard output unchanged, whole, in 64 KiB batches or streamed. Label outcomes such
 * as not found or already there give Status::Negative, file problems Status::FileError.
 */
#include "cli/Commands.h"
#include "cli/Reports.h"
#include "store/Backup.h"
#include "store/Document.h"
#include "text/Messages.h"

#include <initializer_list>

namespace quorvel::cli {
namespace {

using text::MessageId;
using text::MessageText;

// Shared by the label check before any file is read and by the store's own InvalidLabel outcomes,
// so both read alike.
Status InvalidLabel(const Invocation& run) {
    run.console.Complain(MessageText(MessageId::InvalidLabel));
    return Status::Negative;
}

// Each label argument is checked before any file is touched, so that every command refuses the
// labels the document format cannot hold alike.
bool RefusesLabels(const Invocation& run, std::initializer_list<std::size_t> labelArguments) {
    // The indexes are positions in run.arguments, already checked against the command's count by
    // RunCommandLine; only the first bad label is reported.
    for (const std::size_t index : labelArguments) {
        if (!store::IsValidLabel(run.arguments[index])) {
            InvalidLabel(run);
            return true;
        }
    }
    return false;
}

Status LabelNotFound(const Invocation& run, const Text& label) {
    run.console.Complain("no such label", label);
    return Status::Negative;
}

// Every success outcome, whether nothing changed, a file was created, or a section was appended or
// replaced, gives status 0.
Status ReportSave(const Invocation& run, const store::Path& document, store::SaveOutcome outcome) {
    switch (outcome) {
    case store::SaveOutcome::NothingToSave:
    case store::SaveOutcome::CreatedFile:
    case store::SaveOutcome::Appended:
    case store::SaveOutcome::Replaced:
        return Status::Success;
    case store::SaveOutcome::LabelExists:
        run.console.Complain(MessageText(MessageId::LabelExists));
        return Status::Negative;
    case store::SaveOutcome::InvalidLabel:
        return InvalidLabel(run);
    case store::SaveOutcome::WriteFailed:
    case store::SaveOutcome::ChangedElsewhere: // the tool saves without an expected print
        break;
    }
    // Both failure outcomes end here and are described through WriteFailed with the document's
    // path.
    return WriteFailed(run, document);
}

// The file-name prefix BackupPath and RestoreBackupCopy use to find the chosen backup.
std::string_view PrefixOf(BackupKind kind) {
    return kind == BackupKind::Manual ? store::kManualBackupPrefix : store::kStartupBackupPrefix;
}

} // namespace

Status ListLabelsCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    // Lines go out in large writes: one write per label would cost more than the whole read.
    constexpr std::size_t kBatchSize = std::size_t{1} << 16;
    // A batch is flushed once it reaches 64 KiB, so it can pass that by one label; the final write
    // sends the rest, possibly nothing.
    Text batch;
    for (const Text& label : store::ListLabels(document)) {
        batch.append(label).push_back('\n');
        if (batch.size() >= kBatchSize) {
            run.console.Out(batch);
            batch.clear();
        }
    }
    run.console.Out(batch);
    return Status::Success;
}

Status ReadCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    const Text& label = run.arguments[1];
    // A bad label is refused before the document is probed, so it gives status 1 even for a
    // missing document.
    if (RefusesLabels(run, {1})) {
        return Status::Negative;
    }
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    const store::SectionRead section = store::ReadSection(document, label);
    if (!section.found) {
        return LabelNotFound(run, label);
    }
    run.console.Out(section.text);
    return Status::Success;
}

Status SaveCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    if (RefusesLabels(run, {1})) {
        return Status::Negative;
    }
    // Standard input is read to its end before the document is checked; a read failure stops the
    // command with the document untouched.
    const std::optional<Text> text = ReadAllInput();
    if (!text) {
        run.console.Complain("cannot read standard input");
        return Status::FileError;
    }
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    return ReportSave(run, document,
                      store::SaveSection(document, run.arguments[1], store::SaveMode::Save, *text));
}

Status NewCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    if (RefusesLabels(run, {1})) {
        return Status::Negative;
    }
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    // Create mode with empty text; a LabelExists outcome becomes status 1 through ReportSave.
    return ReportSave(run, document,
                      store::SaveSection(document, run.arguments[1], store::SaveMode::Create, {}));
}

Status RenameCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    // The new label is checked as well as the old, so a rename cannot bring in a label the format
    // cannot hold.
    if (RefusesLabels(run, {1, 2})) {
        return Status::Negative;
    }
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    switch (store::RenameLabel(document, run.arguments[1], run.arguments[2])) {
    case store::RenameOutcome::Renamed:
        return Status::Success;
    case store::RenameOutcome::NotFound:
        run.console.Complain(MessageText(MessageId::RenameFailed));
        return Status::Negative;
    case store::RenameOutcome::LabelExists:
        run.console.Complain(MessageText(MessageId::LabelExists));
        return Status::Negative;
    case store::RenameOutcome::InvalidLabel:
        return InvalidLabel(run);
    case store::RenameOutcome::WriteFailed:
        break;
    }
    return WriteFailed(run, document);
}

Status DeleteCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    if (RefusesLabels(run, {1})) {
        return Status::Negative;
    }
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    switch (store::DeleteSection(document, run.arguments[1])) {
    case store::DeleteOutcome::Deleted:
        return Status::Success;
    case store::DeleteOutcome::NotFound:
        return LabelNotFound(run, run.arguments[1]);
    case store::DeleteOutcome::WriteFailed:
        break;
    }
    return WriteFailed(run, document);
}

Status CatCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    if (CannotRead(run, document)) {
        return Status::FileError;
    }
    // Streamed, so that the document is never held in memory whole.
    const store::StreamOutcome outcome =
        store::StreamWholeDocument(document, [&](std::string_view bytes) {
            run.console.Out(bytes);
            return !run.console.OutputFailed();
        });
    if (outcome == store::StreamOutcome::ReadFailed) {
        run.console.Complain("cannot read", document);
        return Status::FileError;
    }
    return Status::Success; // a failed output is reported with the exit status
}

Status BackupCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    const bool manual = run.backupKind == BackupKind::Manual;
    // No probe comes first: the store decides, and the document is only examined when it reports
    // TooSmall.
    const store::BackupOutcome outcome =
        manual ? store::ManualBackupCopy(document) : store::StartupBackup(document);
    switch (outcome) {
    case store::BackupOutcome::Made:
        return Status::Success;
    case store::BackupOutcome::TooSmall:
        // Nothing was copied from a directory or a FIFO either; that is not a matter of size.
        if (CannotRead(run, document)) {
            return Status::FileError;
        }
        // A document that exists and can be read but made no backup is taken to be 4 bytes or
        // less.
        run.console.Complain(store::FileExists(document) ? "no backup made, 4 bytes or less"
                                                         : "no backup made, no such document",
                             document);
        return Status::Negative;
    case store::BackupOutcome::CopyFailed:
        break;
    }
    // Both paths carry what PathWithProblem can tell, since the copy can fail at the source or at
    // the backup's path.
    run.console.Complain(MessageText(MessageId::BackupFailed) + ": cannot copy " +
                         PathWithProblem(document) + " to " +
                         PathWithProblem(store::BackupPath(document, PrefixOf(run.backupKind))));
    return Status::FileError;
}

Status RestoreCommand(const Invocation& run) {
    const Text& document = run.arguments[0];
    // Computed once for the message; the same prefix goes to RestoreBackupCopy, so both name one
    // file.
    const store::Path backup = store::BackupPath(document, PrefixOf(run.backupKind));
    switch (store::RestoreBackupCopy(document, PrefixOf(run.backupKind))) {
    case store::RestoreOutcome::Restored:
        return Status::Success;
    case store::RestoreOutcome::NoBackup:
        run.console.Complain(MessageText(MessageId::BackupMissing), backup);
        return Status::Negative;
    case store::RestoreOutcome::CopyFailed:
        break;
    }
    run.console.Complain(MessageText(MessageId::RestoreFailed) + ": cannot copy " +
                         PathWithProblem(backup) + " over " + PathWithProblem(document));
    return Status::FileError;
}

} // namespace quorvel::cli
