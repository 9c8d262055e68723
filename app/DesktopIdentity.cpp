#include "app/DesktopIdentity.h"

#include <QGuiApplication>

namespace quorvel::app {

QIcon ProgramIcon() {
    QIcon icon;
    for (const char* file : {":/quorvel/48x48/quorvel.png", ":/quorvel/256x256/quorvel.png"}) {
        icon.addFile(QString::fromLatin1(file));
    }
    return icon;
}

void PresentToDesktop() {
    const QString name = QStringLiteral("quorvel");
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name);
    QGuiApplication::setWindowIcon(ProgramIcon());
}

} // namespace quorvel::app
