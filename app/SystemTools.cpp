#include "app/SystemTools.h"

#include <QProcess>
#include <QStandardPaths>
#include <array>
#include <utility>
#include <vector>

namespace quorvel::app {
namespace {

// A candidate is a program of its own or, with program nullptr, a command run in the first
// installed terminal; the command counts only while the program it runs (needs) is installed.
struct Candidate {
    const char* program = nullptr;
    const char* needs = nullptr;
    std::vector<const char*> command;
};

Candidate Program(const char* name) {
    return {name, nullptr, {}};
}
Candidate InTerminal(const char* needs, std::vector<const char*> command) {
    return {nullptr, needs, std::move(command)};
}

// A command that prints and ends would close its terminal before it could be read: the shell
// waits for Enter after it.
std::vector<const char*> HeldOpen(const char* commandLine) {
    return {"sh", "-c", commandLine};
}

struct ToolCandidates {
    SystemTool tool;
    std::vector<Candidate> candidates;
};

const std::vector<ToolCandidates>& CandidateTable() {
    static const std::vector<ToolCandidates> table{
        {SystemTool::Calculator,
         {Program("gnome-calculator"), Program("kcalc"), Program("galculator"),
          Program("qalculate-gtk"), Program("xcalc")}},
        {SystemTool::ProcessManager,
         {Program("gnome-system-monitor"), Program("plasma-systemmonitor"), Program("ksysguard"),
          Program("xfce4-taskmanager"), InTerminal("top", {"top"})}},
        {SystemTool::ControlPanel,
         {Program("gnome-control-center"), Program("systemsettings"),
          Program("xfce4-settings-manager")}},
        {SystemTool::CommandPrompt,
         {Program("x-terminal-emulator"), Program("gnome-terminal"), Program("konsole"),
          Program("xfce4-terminal"), Program("xterm")}},
        {SystemTool::RegistryEditor,
         {Program("dconf-editor"), InTerminal("dconf", HeldOpen("dconf dump /; read -r _"))}},
        {SystemTool::DiskCleanup, {Program("baobab"), Program("filelight"), Program("qdirstat")}},
        {SystemTool::DiskCheck,
         {Program("gnome-disks"), Program("partitionmanager"),
          InTerminal("df", HeldOpen("df -h; read -r _"))}},
    };
    return table;
}

// The terminals of 命令行提示符, each with the option after which the rest of its command line is
// the command it runs.
struct Terminal {
    const char* program;
    const char* runOption;
};

constexpr std::array<Terminal, 5> kTerminals{{
    {"x-terminal-emulator", "-e"},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"xterm", "-e"},
}};

// How the candidate starts with the programs find locates; nothing when a program it needs is
// missing.
template <typename FindProgram>
std::optional<ProgramStart> StartOf(const Candidate& candidate, const FindProgram& find) {
    if (candidate.program != nullptr) {
        QString found = find(candidate.program);
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return ProgramStart{std::move(found), {}};
    }
    if (find(candidate.needs).isEmpty()) {
        return std::nullopt; // a terminal would only say the command is missing
    }
    for (const Terminal& terminal : kTerminals) {
        QString found = find(terminal.program);
        if (found.isEmpty()) {
            continue;
        }
        QStringList arguments{QString::fromLatin1(terminal.runOption)};
        for (const char* word : candidate.command) {
            arguments.push_back(QString::fromLatin1(word));
        }
        return ProgramStart{std::move(found), std::move(arguments)};
    }
    return std::nullopt;
}

} // namespace

void StartDetached(const ProgramStart& start) {
    QProcess::startDetached(start.program, start.arguments);
}

SystemTools::SystemTools(ProgramStarter starter, QStringList searchPath)
    : starter_(std::move(starter)), searchPath_(std::move(searchPath)) {}

QString SystemTools::Find(const char* name) const {
    return QStandardPaths::findExecutable(QString::fromLatin1(name), searchPath_);
}

std::optional<ProgramStart> SystemTools::Resolve(SystemTool tool) const {
    const auto find = [this](const char* name) { return Find(name); };
    for (const ToolCandidates& entry : CandidateTable()) {
        if (entry.tool != tool) {
            continue;
        }
        for (const Candidate& candidate : entry.candidates) {
            if (std::optional<ProgramStart> start = StartOf(candidate, find)) {
                return start;
            }
        }
    }
    return std::nullopt;
}

void SystemTools::LaunchTool(SystemTool tool) const {
    if (const std::optional<ProgramStart> start = Resolve(tool)) {
        starter_(*start);
    }
}

} // namespace quorvel::app
