#include "workspace/DocumentCommands.h"

#include "store/Backup.h"
#include "store/FileIo.h"
#include "store/Path.h"
#include "store/Settings.h"
#include "text/TextOps.h"
#include "text/Words.h"
#include "ui/ByteCodec.h"
#include "ui/Dialogs.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Messages.h"
#include "workspace/Workspace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::workspace {
namespace {

// The caption after a new document is this command's own, not the WindowTitle.
constexpr std::string_view kNewDocumentCaption = "Quorvel--";

// Folders of a trash are made for their owner only: a trash holds what its owner threw away.
constexpr mode_t kOwnerOnly = 0700;

// A path as the file system spells it.
QByteArray PathBytes(const QString& path) {
    return QFile::encodeName(path);
}

// Makes the folder where it is missing; true when a folder is there afterwards.
bool MakeFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), kOwnerOnly) == 0) {
        return true;
    }
    struct stat info {};
    return errno == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder and every missing folder above it.
bool MakeFolders(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash != -1;
         slash = path.indexOf('/', slash + 1)) {
        if (!MakeFolder(path.left(slash))) {
            return false;
        }
    }
    return MakeFolder(path);
}

// The data home of the XDG base directories: $XDG_DATA_HOME, or ~/.local/share where it is unset
// or relative, as the base directories say.
QString DataHome() {
    const QString dataHome = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (QDir::isAbsolutePath(dataHome)) {
        return QDir::cleanPath(dataHome);
    }
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

// Qt's own test: a file of the home's file system goes into the home trash, any other into a trash
// at the top of its file system first. Where the trash Qt picks is missing, Qt makes files/ and
// info/ in the working directory instead, where no trash viewer looks.
bool OnHomeFileSystem(const QString& path) {
    return QStorageInfo(path) == QStorageInfo(QDir::home());
}

// Makes the home trash with its files and info folders, where Qt will look for it. False when
// it cannot be made, or when Qt looks elsewhere: Qt 6.4 takes a relative XDG_DATA_HOME as it is,
// against the working directory.
bool MakeHomeTrash(const QString& dataHome) {
    const QString qtDataHome =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (qtDataHome != dataHome || !MakeFolders(PathBytes(dataHome))) {
        return false;
    }
    const QByteArray trash = PathBytes(dataHome + QStringLiteral("/Trash"));
    if (::mkdir(trash.constData(), kOwnerOnly) == 0) {
        ::chmod(trash.constData(), kOwnerOnly); // mkdir's mode passes through the umask
    }
    return MakeFolder(trash) && MakeFolder(trash + "/files") && MakeFolder(trash + "/info");
}

// Whether Qt put the file into the files folder of a trash a viewer shows: the home trash, or
// one of the two a mounted file system may have at its top.
bool IsInATrash(const QString& trashed, const QString& dataHome, const QString& topDirectory) {
    const QString folder = QFileInfo(QFileInfo(trashed).absolutePath()).canonicalFilePath();
    const QString user = QString::number(::getuid());
    const QStringList trashes{
        dataHome + QStringLiteral("/Trash/files"),
        topDirectory + QStringLiteral("/.Trash/") + user + QStringLiteral("/files"),
        topDirectory + QStringLiteral("/.Trash-") + user + QStringLiteral("/files"),
    };
    return !folder.isEmpty() && std::any_of(trashes.begin(), trashes.end(), [&](const QString& t) {
        return QFileInfo(t).canonicalFilePath() == folder;
    });
}

// The folders Qt would make in the working directory when it finds no trash; taking a file back
// removes those of them it made.
QStringList MissingFallbackFolders() {
    QStringList missing;
    for (const QString& name : {QStringLiteral("files"), QStringLiteral("info")}) {
        if (!QDir::current().exists(name)) {
            missing.push_back(name);
        }
    }
    return missing;
}

// Moves a file Qt put outside any trash back to its path, and removes the .trashinfo Qt wrote
// for it and the folders Qt made for them.
bool PutBack(const QString& trashed, const store::Path& path, const QStringList& madeFolders) {
    const QFileInfo moved(trashed);
    if (::rename(PathBytes(moved.absoluteFilePath()).constData(), path.c_str()) != 0) {
        return false;
    }
    QDir trash(moved.absolutePath());
    trash.cdUp();
    trash.remove(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo"));
    for (const QString& name : madeFolders) {
        QDir::current().rmdir(name); // only when empty: anything else there is not ours
    }
    return true;
}

enum class TrashOutcome {
    Trashed,
    NoTrash, // no trash takes the file; it is where it was
    Failed,  // a missing file or a directory; or a file moved astray that could not come back
};

// Moves the file to the desktop's trash, making the home trash first where it is missing. A file
// Qt puts anywhere else is taken back.
TrashOutcome MoveToTrash(const store::Path& path) {
    if (!store::FileExists(path)) {
        return TrashOutcome::Failed;
    }
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    const QString name = QFile::decodeName(bytes);
    // A name that does not come back as the same bytes would trash some other file.
    if (PathBytes(name) != bytes) {
        return TrashOutcome::NoTrash;
    }
    const QString absolute = QFileInfo(name).absoluteFilePath();
    const QString dataHome = DataHome();
    if (OnHomeFileSystem(absolute) && !MakeHomeTrash(dataHome)) {
        return TrashOutcome::NoTrash;
    }
    const QString topDirectory = QStorageInfo(absolute).rootPath();
    const QStringList missing = MissingFallbackFolders();
    QString trashed;
    if (!QFile::moveToTrash(name, &trashed)) {
        return TrashOutcome::NoTrash;
    }
    if (IsInATrash(trashed, dataHome, topDirectory)) {
        return TrashOutcome::Trashed;
    }
    return PutBack(trashed, path, missing) ? TrashOutcome::NoTrash : TrashOutcome::Failed;
}

bool RemoveFile(const store::Path& path) {
    ::unlink(path.c_str());
    return !store::FileExists(path);
}

} // namespace

std::string DocumentCommands::StartDirectory() const {
    const Text& current = workspace_.CurrentDocument();
    return current.empty() ? std::string() : store::SplitPath(current).directory;
}

// A path that would break the settings file's one-line values.
bool DocumentCommands::RefusesPath(const Text& path) {
    if (!text::HoldsLineBreak(path)) {
        return false;
    }
    ShowMessage(dialogs_, MessageId::FileNameHasLineBreak);
    return true;
}

void DocumentCommands::NewDocument() {
    const std::optional<std::string> chosen = dialogs_.AskSaveFile(
        text::InterfaceText(kNewDocumentTitle), StartDirectory(), ui::ExistingFile::ConfirmReplace);
    if (!chosen || RefusesPath(*chosen)) {
        return;
    }
    if (workspace_.LeaveShownText() != LeaveOutcome::Left) {
        return;
    }
    // A failed write still adds the document: it shows as a node whose file is missing.
    store::WriteFileAtomic(*chosen, {});
    workspace_.AddDocument(*chosen, DocumentKind::New);
    workspace_.SetCaption(Text(kNewDocumentCaption), workspace_.CurrentDocument());
    workspace_.ShowText(Text());
}

void DocumentCommands::OpenDocument() {
    const std::optional<std::string> chosen =
        dialogs_.AskOpenFile(text::InterfaceText(kOpenTitle), StartDirectory());
    if (!chosen || RefusesPath(*chosen)) {
        return;
    }
    // Every path the run has seen counts, including documents whose nodes were removed since.
    const std::vector<Text>& documents = workspace_.DocumentList();
    if (std::find(documents.begin(), documents.end(), *chosen) != documents.end()) {
        ShowMessage(dialogs_, MessageId::AlreadyOpen);
        return;
    }
    if (workspace_.LeaveShownText() != LeaveOutcome::Left) {
        return;
    }
    workspace_.AddDocument(*chosen, DocumentKind::Opened);
    workspace_.SetCaptionToDocument(*chosen);
}

void DocumentCommands::SaveDocumentCopy() {
    const Text source = workspace_.CurrentDocument();
    if (source.empty()) {
        ShowMessage(dialogs_, MessageId::NoDocumentToSave);
        return;
    }
    const std::optional<std::string> chosen = dialogs_.AskSaveFile(
        text::InterfaceText(kSaveAsTitle), StartDirectory(), ui::ExistingFile::ConfirmReplace);
    if (!chosen) {
        return;
    }
    // The file as it is on disk: a pending edit is not saved first.
    if (store::CopyFileAtomic(source, *chosen) != store::IoOutcome::Done) {
        ShowMessage(dialogs_, MessageId::SaveFileFailed);
    }
}

DocumentCommands::DeleteOutcome DocumentCommands::TrashOrDelete(const Text& path) {
    switch (MoveToTrash(path)) {
    case TrashOutcome::Trashed:
        return DeleteOutcome::Deleted;
    case TrashOutcome::Failed:
        ShowMessage(dialogs_, MessageId::DeleteFileFailed);
        return DeleteOutcome::Kept;
    case TrashOutcome::NoTrash:
        break;
    }
    // Nothing brings the file back once it is deleted outright, so the user says so once more.
    if (ShowMessage(dialogs_, MessageId::ConfirmDeleteWithoutTrash, ui::FileNameAsText(path)) !=
        ui::MessageAnswer::Yes) {
        return DeleteOutcome::Kept;
    }
    if (!RemoveFile(path)) {
        ShowMessage(dialogs_, MessageId::DeleteFileFailed);
        return DeleteOutcome::Kept;
    }
    return DeleteOutcome::Deleted;
}

void DocumentCommands::DeleteDocumentFile() {
    const int selected = workspace_.Tree().Selection();
    if (selected == ui::kNoNode) {
        ShowMessage(dialogs_, MessageId::SelectFileToDelete);
        return;
    }
    // The selected node's own document, whichever is current.
    const Text path = workspace_.DocumentPathOf(selected);
    const int documentNode = workspace_.DocumentNodeIndexOf(selected);
    if (ShowMessage(dialogs_, MessageId::ConfirmDeleteFile, ui::FileNameAsText(path)) !=
        ui::MessageAnswer::Yes) {
        return;
    }
    if (TrashOrDelete(path) != DeleteOutcome::Deleted) {
        return;
    }
    // An edit of the current label belongs to the deleted file when that file is current;
    // saving it would bring the file back. A current label elsewhere keeps its edit.
    const Workspace::PendingEdit pending = path == workspace_.CurrentDocument()
                                               ? Workspace::PendingEdit::Drop
                                               : Workspace::PendingEdit::Save;
    workspace_.DeleteNodeWithoutWriteBack(documentNode, pending);
    store::UnregisterDocument(workspace_.Settings(), path);
}

void DocumentCommands::ManualBackup() {
    const Text& document = workspace_.CurrentDocument();
    if (document.empty()) {
        return;
    }
    const bool made = store::ManualBackupCopy(document) == store::BackupOutcome::Made;
    ShowMessage(dialogs_, made ? MessageId::BackupMade : MessageId::BackupFailed);
}

void DocumentCommands::RestoreBackup(std::string_view prefix) {
    if (workspace_.CurrentDocument().empty()) {
        return;
    }
    // The file replaced is the one whose node is reloaded afterwards: the selected node's
    // document (the current one, as a selection is always loaded), else the current one.
    const int selected = workspace_.Tree().Selection();
    const Text document = selected == ui::kNoNode ? workspace_.CurrentDocument()
                                                  : workspace_.DocumentPathOf(selected);
    switch (store::RestoreBackupCopy(document, prefix)) {
    case store::RestoreOutcome::NoBackup:
        ShowMessage(dialogs_, MessageId::BackupMissing);
        return;
    case store::RestoreOutcome::CopyFailed:
        ShowMessage(dialogs_, MessageId::RestoreFailed);
        return;
    case store::RestoreOutcome::Restored:
        workspace_.ForgetDiskCopy(document);
        break;
    }
    // Reloads the selected node as a selection change would: a pending edit of the current
    // label is auto-saved into the restored file first.
    workspace_.HandleTreeSelection();
    ShowMessage(dialogs_, MessageId::RestoreDone);
}

} // namespace quorvel::workspace
