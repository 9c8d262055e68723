#include "Subprocess.h"
#include "support/TempDir.h"
#include "text/Cipher.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace quorvel::testing {
namespace {

// Any bytes but 0; line breaks included.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    return bytes;
}

ProcessOptions Input(std::string input, const char* codePage) {
    ProcessOptions options;
    options.input = std::move(input);
    options.environment = {{"LC_ALL", "C.UTF-8"}, {"QUORVEL_CODEPAGE", codePage}};
    options.terminal = Terminal::None;
    return options;
}

// Inputs of several megabytes go through in pieces: the key cursor and a group cut between two
// pieces carry on, so the digits are those of the whole text and decrypt gives every byte back,
// in either code page.
TEST(QuorvelNotesCipher, ALargeInputComesBackThroughEncryptAndDecrypt) {
    std::mt19937 random(64);
    for (const char* codePage : {"utf-8", "936"}) {
        SCOPED_TRACE(codePage);
        const TempDir dir;
        std::string password = RandomBytes(random, 24);
        std::erase_if(password, [](char c) { return c == '\r' || c == '\n'; });
        WriteBytes(dir.File("password"), password + "\r\nnot the password");
        const std::string text = RandomBytes(random, (std::size_t{3} << 20) + 5);

        const ProcessResult encrypted =
            RunProcess(QUORVEL_NOTES_PATH, {"encrypt", "--password-file", dir.File("password")},
                       Input(text, codePage));
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        EXPECT_TRUE(encrypted.out == text::EncryptBytes(text, password))
            << encrypted.out.size() << " digits";

        const ProcessResult decrypted =
            RunProcess(QUORVEL_NOTES_PATH, {"decrypt", "--password-file", dir.File("password")},
                       Input(encrypted.out, codePage));
        ASSERT_EQ(decrypted.status, 0) << decrypted.err;
        EXPECT_TRUE(decrypted.out == text) << decrypted.out.size() << " bytes";
    }
}

TEST(QuorvelNotesCipher, WithoutAPasswordFileThePasswordIsTypedOnTheTerminalUnseen) {
    ProcessOptions options = Input("abc", "utf-8");
    options.terminal = Terminal::Pseudo;
    options.terminalTyping = "a\n";
    const ProcessResult result = RunProcess(QUORVEL_NOTES_PATH, {"encrypt"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "606163");
    EXPECT_EQ(result.err, "");
    // The prompt and the line break after the typing; the typed password is not shown.
    EXPECT_EQ(result.terminal, "Password: \r\n");
}

} // namespace
} // namespace quorvel::testing
