#pragma once

#include "text/CodePage.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The text cipher of 加密文本 and 解密文本, also used by quorvel-notes encrypt and decrypt. It
// hides a text from a glance and no more: each byte loses 0 or 1, taken in turn from the bits of
// the password, and is written as two hexadecimal digits. Anyone can read the text back without
// the password, give or take one per byte.
//
// Encryption writes every byte as two uppercase hexadecimal digits, no separators, no line breaks.
// Decryption reads the digits in groups of two (an odd last character is a group of its own), adds
// the key digit to each value modulo 256 and stops before the first zero byte. It never fails: a
// wrong password or a text that is no cipher text still gives bytes.
//
// Everything here counts bytes; the code page plays no part.
namespace quorvel::text {

// The key digits of a password, the characters 0 and 1: each byte's value in base 2, most
// significant digit first, without leading zeros (a byte 0 gives none). "" for "".
Text KeyDigits(std::string_view password);

// The key digits as the numbers 0 and 1 with a cursor going round them, one digit per byte (or per
// group of digits). An empty password gives the single digit 0. Owns its digits and wipes them
// when it goes: they are the password's bits.
class KeyStream {
public:
    explicit KeyStream(std::string_view password);
    ~KeyStream();
    KeyStream(const KeyStream&) = delete;
    KeyStream& operator=(const KeyStream&) = delete;

protected:
    std::vector<unsigned char> digits_; // never empty
    std::size_t cursor_ = 0;            // 0-based, always below digits_.size()
};

// Encrypts a text given in pieces of any size: the key cursor carries on from one piece to the
// next, so the pieces' digits together are the digits of the whole text.
class CipherEncoder : private KeyStream {
public:
    explicit CipherEncoder(std::string_view password) : KeyStream(password) {}

    // Appends two digits per byte to out. A byte 0 (a Text never holds one) with key digit 1 wraps
    // round to FF.
    void Encode(std::string_view bytes, Text& out);
};

// Decrypts cipher text given in pieces of any size, the key cursor and a group cut between two
// pieces carried on. Once it meets the zero byte that ends the text it takes nothing more.
class CipherDecoder : private KeyStream {
public:
    explicit CipherDecoder(std::string_view password) : KeyStream(password) {}

    // Appends the bytes of the groups the piece completes to out.
    void Decode(std::string_view digits, Text& out);
    // The end of the cipher text: a character still waiting is a group of its own.
    void Finish(Text& out);
    // The zero byte was met: the rest of the cipher text makes no difference.
    bool Ended() const { return ended_; }

private:
    void Put(unsigned value, Text& out);

    char waiting_ = 0; // the first character of a group cut between two pieces
    bool hasWaiting_ = false;
    bool ended_ = false;
};

// The whole-text forms.
Text EncryptBytes(std::string_view text, std::string_view password);
Text DecryptDigits(std::string_view digits, std::string_view password);

} // namespace quorvel::text
