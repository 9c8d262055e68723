/*
 * Makes and restores whole-file backups beside a document. BackupPath builds the backup's path,
 * and each backup or restore copies one file onto the other with CopyFileAtomic, turning its
 * IoOutcome into an outcome for the caller.
 */
#include "store/Backup.h"

#include "text/Words.h"

namespace quorvel::store {
namespace {

// Used for the manual backup. Unlike StartupBackupTo, it applies no size check.
BackupOutcome CopyToBackup(const Path& documentPath, std::string_view prefix) {
    return CopyFileAtomic(documentPath, BackupPath(documentPath, prefix)) == IoOutcome::Done
               ? BackupOutcome::Made
               : BackupOutcome::CopyFailed;
}

} // namespace

Path BackupPath(const Path& documentPath, std::string_view prefix) {
    const SplitPathResult parts = SplitPath(documentPath);
    return parts.directory + text::InterfaceText(prefix) + parts.fileName;
}

BackupOutcome StartupBackup(const Path& documentPath) {
    return StartupBackupTo(documentPath, BackupPath(documentPath, kStartupBackupPrefix));
}

BackupOutcome StartupBackupTo(const Path& documentPath, const Path& backupPath) {
    const std::optional<std::uint64_t> size = FileSize(documentPath);
    // A missing or non-regular file has no size and counts as too small, as does a file of exactly
    // 4 bytes.
    if (!size || *size <= 4) {
        return BackupOutcome::TooSmall;
    }
    return CopyFileAtomic(documentPath, backupPath) == IoOutcome::Done ? BackupOutcome::Made
                                                                       : BackupOutcome::CopyFailed;
}

BackupOutcome ManualBackupCopy(const Path& documentPath) {
    return CopyToBackup(documentPath, kManualBackupPrefix);
}

RestoreOutcome RestoreBackupCopy(const Path& documentPath, std::string_view prefix) {
    const Path backup = BackupPath(documentPath, prefix);
    // Checked first so that a missing backup reports NoBackup rather than CopyFailed.
    if (!FileExists(backup)) {
        return RestoreOutcome::NoBackup;
    }
    return CopyFileAtomic(backup, documentPath) == IoOutcome::Done ? RestoreOutcome::Restored
                                                                   : RestoreOutcome::CopyFailed;
}

} // namespace quorvel::store
