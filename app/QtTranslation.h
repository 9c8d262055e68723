#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (the standard buttons of message boxes, the file dialogs, the edit box's
// right-click menu) in Chinese like the rest of the interface, whatever the locale.
namespace quorvel::app {

enum class QtTranslation { Installed, Missing };

// Where Qt's translations are installed (qt6-translations-l10n puts them there).
QString QtTranslationsFolder();

// Loads qtbase_zh_CN.qm from the folder into the application, which owns the translator from
// then on. Without the file nothing is installed and Qt's English texts stay.
QtTranslation InstallQtTranslation(QCoreApplication& application, const QString& folder);

} // namespace quorvel::app
