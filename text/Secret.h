#pragma once

#include "text/CodePage.h"

#include <span>
#include <string_view>

// Secrets (the cipher password) are wiped from memory once they are no longer needed, so that a
// core dump or a later reuse of the memory does not hand them on.
namespace quorvel::text {

// Overwrites the bytes with zeros in a way the compiler may not drop.
void WipeBytes(std::span<char> bytes);

// Overwrites every byte the text holds, its spare capacity included, in a way the compiler may not
// drop, and leaves it empty.
void WipeText(Text& text);

// One secret text, wiped when it is replaced and when the holder goes. Owns its bytes; whoever
// holds the holder decides how long the secret lives.
class SecretText {
public:
    SecretText() = default;
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const Text& View() const { return value_; }

    // Takes the value in place of the old one: the old bytes are wiped, and so is whatever the
    // moved-from text still holds.
    void Replace(Text&& value);
    // Adds bytes at the end; when the room runs out the bytes move to a larger buffer and the old
    // one is wiped, so no copy is left behind.
    void Append(std::string_view bytes);

private:
    Text value_;
};

} // namespace quorvel::text
