#pragma once

#include "store/Path.h"
#include "text/Secret.h"

#include <string_view>

// Where encrypt and decrypt get their password: the first line of a file, or the terminal with
// echo off. Never an argument, which any user of the machine could read in the process list.
namespace quorvel::cli {

enum class PasswordOutcome {
    Read,
    Missing,    // the file is not there
    Unreadable, // the file (or the terminal) cannot be read
    NoTerminal, // no terminal to ask on
};

// The file's bytes up to its first line break (CR or LF), the break left out.
PasswordOutcome ReadPasswordFile(const store::Path& path, text::SecretText& password);

// Shows the prompt on the terminal (/dev/tty, whatever standard input and output are), reads one
// line with echo off and puts echo back, also when a signal ends the program meanwhile.
PasswordOutcome AskPasswordOnTerminal(std::string_view prompt, text::SecretText& password);

} // namespace quorvel::cli
