#include "workspace/Trash.h"

#include "store/FileIo.h"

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
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::workspace {
namespace {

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

} // namespace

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

} // namespace quorvel::workspace
