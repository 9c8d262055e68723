#include "cli/Commands.h"
#include "cli/Password.h"
#include "text/Cipher.h"

#include <cstring>

namespace quorvel::cli {
namespace {

// Standard input goes through in pieces this large: the output is written as each is done, and
// a 64 MiB input is never held whole.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

constexpr std::string_view kPrompt = "Password: ";

// The password from --password-file, or else from the terminal; a status other than Success
// when there is none.
Status TakePassword(const Invocation& run, text::SecretText& password) {
    const PasswordOutcome outcome = run.passwordFile
                                        ? ReadPasswordFile(Text(*run.passwordFile), password)
                                        : AskPasswordOnTerminal(kPrompt, password);
    switch (outcome) {
    case PasswordOutcome::Read:
        return Status::Success;
    case PasswordOutcome::Missing:
        run.console.Complain("no such password file", *run.passwordFile);
        return Status::FileError;
    case PasswordOutcome::Unreadable:
        if (run.passwordFile) {
            run.console.Complain("cannot read the password file", *run.passwordFile);
        } else {
            run.console.Complain("cannot read the password from the terminal");
        }
        return Status::FileError;
    case PasswordOutcome::NoTerminal:
        run.console.Complain("no terminal to ask for the password: give --password-file FILE");
        return Status::Usage;
    }
    return Status::Usage;
}

Status InputFailed(const Invocation& run) {
    run.console.Complain("cannot read standard input");
    return Status::FileError;
}

bool HoldsZeroByte(std::string_view bytes) {
    return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
}

} // namespace

Status EncryptCommand(const Invocation& run) {
    text::SecretText password;
    if (const Status status = TakePassword(run, password); status != Status::Success) {
        return status;
    }
    text::CipherEncoder encoder(password.View());
    Text digits;
    digits.reserve(2 * kPieceSize);
    bool heldZeroByte = false;
    const InputEnd end = ReadInputInPieces(kPieceSize, [&](std::string_view piece) {
        heldZeroByte = heldZeroByte || HoldsZeroByte(piece);
        digits.clear();
        encoder.Encode(piece, digits);
        run.console.Out(digits);
        return !run.console.OutputFailed();
    });
    if (end == InputEnd::ReadFailed) {
        return InputFailed(run);
    }
    // The digits are all written, but decrypt would stop at that byte and drop what follows.
    if (heldZeroByte) {
        run.console.Complain("standard input holds a zero byte: decrypt stops there, and what "
                             "follows it would not come back");
        return Status::Negative;
    }
    return Status::Success;
}

Status DecryptCommand(const Invocation& run) {
    text::SecretText password;
    if (const Status status = TakePassword(run, password); status != Status::Success) {
        return status;
    }
    text::CipherDecoder decoder(password.View());
    Text bytes;
    bytes.reserve(kPieceSize / 2 + 1);
    const InputEnd end = ReadInputInPieces(kPieceSize, [&](std::string_view piece) {
        bytes.clear();
        decoder.Decode(piece, bytes);
        run.console.Out(bytes);
        // After the zero byte that ends the text the rest is still read, unused, so that a
        // program writing into the pipe is not cut off.
        return !run.console.OutputFailed();
    });
    if (end == InputEnd::ReadFailed) {
        return InputFailed(run);
    }
    bytes.clear();
    decoder.Finish(bytes);
    run.console.Out(bytes);
    return Status::Success;
}

} // namespace quorvel::cli
