/*
 * Works out the user guide's address: the installed guide beside the executable when that file
 * exists, otherwise the path fixed at build time, returned as a file URL in the program's text
 * encoding.
 */
#include "app/Homepage.h"

#include "store/InstallLayout.h"
#include "ui/ByteCodec.h"

#include <QFile>
#include <QUrl>

#ifndef QUORVEL_GUIDE_SOURCE_PATH
#define QUORVEL_GUIDE_SOURCE_PATH ""
#endif

namespace quorvel::app {

store::Path ChooseGuidePath(const store::Path& installedGuide, const store::Path& sourceGuide) {
    // An empty installed path skips the file check; the build-time path is returned even when it
    // is empty.
    if (!installedGuide.empty() && store::FileExists(installedGuide)) {
        return installedGuide;
    }
    return sourceGuide;
}

Text FileUrl(const store::Path& path) {
    // decodeName turns the byte path into a QString using the local file-name encoding.
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    return ui::EncodeFromDisplay(url.toString());
}

Text HomepageAddress() {
    return FileUrl(ChooseGuidePath(store::InstalledGuidePath(store::ExecutableDirectory()),
                                   QUORVEL_GUIDE_SOURCE_PATH));
}

} // namespace quorvel::app
