#include "app/DesktopIdentity.h"

#include <QGuiApplication>

namespace quorvel::app {
namespace {

// Without a desktop session (a bare window manager, a virtual display) Qt knows no icon theme
// but hicolor, which has no edit or document icons, and the toolbar falls back to the style's
// generic pictures (a tick for 粘贴). A desktop's own theme always wins.
void FindAnIconTheme() {
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor")) {
        return;
    }
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (!QIcon::hasThemeIcon(QStringLiteral("edit-copy"))) {
        QIcon::setThemeName(current);
    }
}

} // namespace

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
    FindAnIconTheme();
}

void ShowProgramIcon() {
    QGuiApplication::setWindowIcon(ProgramIcon());
}

} // namespace quorvel::app
