/*
 * Loads Qt's own Simplified Chinese texts from a folder and installs them on the application,
 * reporting whether the file was found.
 */
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace quorvel::app {

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// A failed load lets the unique_ptr free the translator; on success, parenting it to the
// application keeps it installed for the application's life.
QtTranslation InstallQtTranslation(QCoreApplication& application, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        return QtTranslation::Missing;
    }
    QCoreApplication::installTranslator(translator.get());
    translator.release()->setParent(&application);
    return QtTranslation::Installed;
}

} // namespace quorvel::app
