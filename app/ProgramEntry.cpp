#include "app/ProgramEntry.h"

#include "app/Arguments.h"
#include "app/DesktopIdentity.h"
#include "app/MainWindow.h"
#include "app/ProgramState.h"
#include "app/QtTranslation.h"
#include "app/Screenshot.h"
#include "store/SettingsLocation.h"

#include <QApplication>

namespace quorvel::app {

void PrepareApplication(QApplication& application) {
    PresentToDesktop();
    // Before any window: Qt looks its texts up as each widget is made. A missing file leaves them
    // in English, which is no reason not to start.
    InstallQtTranslation(application, QtTranslationsFolder());
}

int ProgramEntry(QApplication& application, std::vector<std::string> arguments) {
    PrepareApplication(application);
    std::unique_ptr<ProgramState> state = CreateProgramState();
    {
        StartupOptions options;
        options.arguments = std::move(arguments);
        options.workingDirectory = CurrentWorkingDirectory();
        options.labelIndexFile = store::LabelIndexFilePath(store::CurrentSettingsEnvironment());
        MainWindow window(*state, std::move(options));
        window.show();
        ScheduleScreenshot(window);
        application.exec();
    }
    ReleaseProgramState(state);
    return 0;
}

} // namespace quorvel::app
