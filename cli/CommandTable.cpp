/*
 * Turns the command line into one handler call: the first argument picks a row of the command
 * table, the row's one allowed option is taken off the front of the remaining arguments, their
 * count is checked against the row's bounds, and the handler gets what is left in an Invocation.
 * The same table drives the usage text, so a row added there is both runnable and listed. Every
 * mismatch ends in UsageError, which prints the problem and then the command list on standard
 * error.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

namespace quorvel::cli {
namespace {

// The one option a command takes before its arguments.
enum class CommandOption {
    None,
    Manual,       // --manual: the manual backup
    PasswordFile, // --password-file FILE: the password's file
};

// The upper bound for search, which takes any number of documents after TEXT.
constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// One row of the table; minArguments and maxArguments count what remains after the option is taken
// off, and summary fills the usage line's second column.
struct Command {
    std::string_view name;
    std::string_view arguments; // as shown in the usage text
    std::size_t minArguments;
    std::size_t maxArguments;
    CommandOption option;
    Handler handler;
    std::string_view summary;
};

// Rows appear in usage order, and FindCommand takes the first matching name, so each name must
// appear once. search's -i and --count are not table options: they count as arguments and are left
// to SearchCommand.
constexpr std::array kCommands{
    Command{"labels", "DOC", 1, 1, CommandOption::None, ListLabelsCommand,
            "list the labels of DOC, one a line"},
    Command{"read", "DOC LABEL", 2, 2, CommandOption::None, ReadCommand,
            "print the text of a section"},
    Command{"save", "DOC LABEL", 2, 2, CommandOption::None, SaveCommand,
            "set a section's text from standard input"},
    Command{"new", "DOC LABEL", 2, 2, CommandOption::None, NewCommand,
            "add an empty section for a new label"},
    Command{"rename", "DOC OLD NEW", 3, 3, CommandOption::None, RenameCommand, "rename a label"},
    Command{"delete", "DOC LABEL", 2, 2, CommandOption::None, DeleteCommand, "delete a section"},
    Command{"cat", "DOC", 1, 1, CommandOption::None, CatCommand, "print the whole document"},
    Command{"search", "[-i] [--count] TEXT DOC...", 2, kAnyNumber, CommandOption::None,
            SearchCommand, "print each line of a label holding TEXT"},
    Command{"backup", "[--manual] DOC", 1, 1, CommandOption::Manual, BackupCommand,
            "make the automatic (over 4 bytes) or manual backup"},
    Command{"restore", "[--manual] DOC", 1, 1, CommandOption::Manual, RestoreCommand,
            "copy the automatic or manual backup over DOC"},
    Command{"get", "INI SECTION KEY [DEFAULT]", 3, 4, CommandOption::None, GetCommand,
            "print a setting"},
    Command{"set", "INI SECTION KEY VALUE", 4, 4, CommandOption::None, SetCommand,
            "write a setting"},
    Command{"registry", "INI", 1, 1, CommandOption::None, RegistryCommand,
            "list the registered documents, one a line"},
    Command{"register", "INI PATH", 2, 2, CommandOption::None, RegisterCommand,
            "add a document to the registry"},
    Command{"unregister", "INI PATH", 2, 2, CommandOption::None, UnregisterCommand,
            "remove a document from the registry"},
    Command{"reregister", "INI OLD NEW", 3, 3, CommandOption::None, ReregisterCommand,
            "replace a registered path"},
    Command{"encrypt", "[--password-file FILE]", 0, 0, CommandOption::PasswordFile, EncryptCommand,
            "standard input as cipher text, two hex digits a byte"},
    Command{"decrypt", "[--password-file FILE]", 0, 0, CommandOption::PasswordFile, DecryptCommand,
            "cipher text on standard input back to its bytes"},
};

constexpr std::string_view kManualOption = "--manual";
constexpr std::string_view kPasswordFileOption = "--password-file";

// Pads to column 36, keeping at least two spaces before the summary. Example: "  labels DOC" is 12
// bytes and is padded to 36; "  search [-i] [--count] TEXT DOC..." is 35 bytes and becomes 37.
std::string UsageEntry(std::string_view synopsis, std::string_view summary) {
    constexpr std::size_t kSummaryColumn = 36;
    std::string line = "  " + std::string(synopsis);
    line.resize(std::max(line.size() + 2, kSummaryColumn), ' ');
    return line + std::string(summary) + "\n";
}

std::string UsageText() {
    std::string usage = "Usage: quorvel-notes COMMAND ARGUMENTS...\n\nCommands:\n";
    for (const Command& command : kCommands) {
        usage += UsageEntry(std::string(command.name) + " " + std::string(command.arguments),
                            command.summary);
    }
    usage += UsageEntry("--help", "show this list");
    usage += "\n"
             "Arguments are taken as bytes, as given; output is written byte for byte.\n"
             "QUORVEL_CODEPAGE=936 (or utf-8) sets the code page, else the locale decides.\n"
             "\n"
             "The cipher of encrypt and decrypt is obfuscation, not encryption: anyone can\n"
             "read the text back without the password. The password is the first line of\n"
             "FILE, or is asked on the terminal; it is never taken as an argument.\n"
             "\n"
             "search prints each line holding TEXT as DOC:LABEL:LINE:text (LABEL empty for\n"
             "the text before the first label, LINE counted from 1 within the label's text);\n"
             "--count prints DOC:LABEL:N, the number of such lines; -i ignores ASCII case;\n"
             "--registry INI in place of the DOCs searches every registered document.\n"
             "\n"
             "Exit status: 0 done; 1 not found, already there, refused or nothing made (encrypt:\n"
             "the input holds a zero byte, where decrypt would stop; search: no line holds\n"
             "TEXT); 2 wrong usage or no terminal to ask for the password; 3 a file could not\n"
             "be read or written.\n";
    return usage;
}

// Returns nullptr for any name no row has, including an option given where the command should be.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Help is recognised only as the first argument; after a command name these words are ordinary
// arguments.
bool IsHelp(std::string_view word) {
    return word == "--help" || word == "-h" || word == "help";
}

} // namespace

Status UsageError(const Console& console, std::string_view problem) {
    console.Complain(problem);
    // Appended rather than "\n" + UsageText(): g++ 12 warns (-Wrestrict) on the inlined
    // prepend.
    std::string text = "\n";
    text += UsageText();
    console.Err(text);
    return Status::Usage;
}

Status RunCommandLine(std::span<const Text> arguments, Console& console) {
    if (arguments.empty()) {
        return UsageError(console, "no command given");
    }
    // Help asked for goes to standard output with status 0, whereas a usage error prints the same
    // list on standard error with status 2.
    if (IsHelp(arguments[0])) {
        console.Out(UsageText());
        return Status::Success;
    }
    const Command* command = FindCommand(arguments[0]);
    if (command == nullptr) {
        return UsageError(console, "unknown command: " + arguments[0]);
    }
    // rest is a view into arguments, so the Invocation below borrows the caller's strings for the
    // length of the handler call.
    std::span<const Text> rest = arguments.subspan(1);
    BackupKind backupKind = BackupKind::Startup;
    std::optional<std::string_view> passwordFile;
    // An option is taken only right after the command name and only by a command whose row allows
    // it; otherwise it counts as an argument, so "labels --manual" names a document called
    // --manual.
    if (command->option == CommandOption::Manual && !rest.empty() && rest[0] == kManualOption) {
        backupKind = BackupKind::Manual;
        rest = rest.subspan(1);
    }
    if (command->option == CommandOption::PasswordFile && !rest.empty() &&
        rest[0] == kPasswordFileOption) {
        // The option consumes two arguments; with no FILE after it the run stops here rather than
        // with a wrong argument count.
        if (rest.size() < 2) {
            return UsageError(console, std::string(kPasswordFileOption) + " needs a FILE");
        }
        passwordFile = rest[1];
        rest = rest.subspan(2);
    }
    // Checked after options are removed, so "backup --manual DOC" and "backup DOC" both count one
    // argument.
    if (rest.size() < command->minArguments || rest.size() > command->maxArguments) {
        return UsageError(console, "wrong number of arguments for " + std::string(command->name));
    }
    return command->handler(Invocation{rest, backupKind, passwordFile, console});
}

} // namespace quorvel::cli
