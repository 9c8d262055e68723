#pragma once

#include <string>
#include <vector>

class QApplication;

// The program from start to end: the program-wide state, the main window and its message loop,
// then the release of the state. The arguments are those after the program's name, as bytes.
namespace quorvel::app {

int ProgramEntry(QApplication& application, std::vector<std::string> arguments);

// What the program sets up in the application before its first window: its name and icon
// theme for the desktop, and Qt's own texts in Chinese. A benchmark that starts the window in a
// process of its own does the same, so that it measures the start-up a user meets.
void PrepareApplication(QApplication& application);

} // namespace quorvel::app
