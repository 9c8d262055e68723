#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The submenu 系统工具: seven desktop programs, each started from the first installed program of
// its own list of candidates. Nothing is reported when none is installed or a start fails.
namespace quorvel::app {

enum class SystemTool {
    Calculator,
    ProcessManager,
    ControlPanel,
    CommandPrompt,
    RegistryEditor,
    DiskCleanup,
    DiskCheck,
};

// A program to start: the path found on the search path and its arguments.
struct ProgramStart {
    QString program;
    QStringList arguments;

    bool operator==(const ProgramStart&) const = default;
};

// Starts a program without waiting for it or looking at the result.
using ProgramStarter = std::function<void(const ProgramStart&)>;

// QProcess::startDetached in the current directory.
void StartDetached(const ProgramStart& start);

// Holds the starter and the search path it was given; owned by the main window.
class SystemTools {
public:
    // An empty searchPath is the environment's PATH.
    SystemTools(ProgramStarter starter, QStringList searchPath);

    // The program the tool would start now, or nothing when no candidate is installed.
    std::optional<ProgramStart> Resolve(SystemTool tool) const;
    void LaunchTool(SystemTool tool) const;

private:
    QString Find(const char* name) const;

    ProgramStarter starter_;
    QStringList searchPath_;
};

} // namespace quorvel::app
