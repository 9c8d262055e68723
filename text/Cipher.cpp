/*
 * Each byte has a key digit (0 or 1) subtracted from it, taken in turn from the password's bits,
 * and is written as two uppercase hexadecimal digits; decryption reverses this. ForEachKeyDigit
 * produces the bits once: KeyDigits renders them as characters, and KeyStream stores them as
 * numbers for the encoder and decoder. Both keep cursor_ across calls, so a text fed in pieces
 * gives the same result as the whole text. The decoder also holds one character when a piece ends
 * mid-group and stops at the first zero byte. Pieces must be decoded in order, with Finish called
 * once after the last.
 */
#include "text/Cipher.h"

#include <array>
#include <cstring>
#include <string.h> // explicit_bzero

namespace quorvel::text {
namespace {

// The two uppercase digits of every byte value.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t value = 0; value < pairs.size(); ++value) {
        // The high four bits pick the first digit and the low four the second: 0xAF gives 'A' and
        // 'F'.
        pairs[value] = {kDigits[value >> 4], kDigits[value & 0xF]};
    }
    return pairs;
}();

constexpr signed char kNotHex = -1;

// The value of each hexadecimal digit, letters of either case; kNotHex for any other byte.
constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(kNotHex);
    for (int digit = 0; digit < 10; ++digit) {
        values['0' + digit] = static_cast<signed char>(digit);
    }
    for (int letter = 0; letter < 6; ++letter) {
        values['a' + letter] = static_cast<signed char>(10 + letter);
        values['A' + letter] = static_cast<signed char>(10 + letter);
    }
    return values;
}();

int HexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

// A group read as a hexadecimal number: the reading stops at the first character that is no
// hexadecimal digit, and a group that starts with one is 0.
unsigned GroupValue(char first, char second) {
    const int high = HexValue(first);
    if (high == kNotHex) {
        return 0;
    }
    const int low = HexValue(second);
    // A lone valid digit keeps its own value: "4G" reads as 4, not 0x40.
    return static_cast<unsigned>(low == kNotHex ? high : high * 16 + low);
}

unsigned GroupValue(char single) {
    const int value = HexValue(single);
    return value == kNotHex ? 0 : static_cast<unsigned>(value);
}

// Appends the byte's digits, most significant first, without leading zeros.
template <typename Sink> void ForEachKeyDigit(std::string_view password, Sink&& sink) {
    for (const char c : password) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte has no set bit, so the search below would never stop; skipping it gives that
        // byte no digits.
        if (byte == 0) {
            continue;
        }
        int top = 7;
        // Finds the highest set bit: byte 5 (binary 101) gives top 2 and the digits 1, 0, 1.
        while (((byte >> top) & 1U) == 0) {
            --top;
        }
        for (int bit = top; bit >= 0; --bit) {
            sink(static_cast<unsigned char>((byte >> bit) & 1U));
        }
    }
}

} // namespace

Text KeyDigits(std::string_view password) {
    Text digits;
    digits.reserve(8 * password.size());
    ForEachKeyDigit(password, [&digits](unsigned char digit) {
        digits.push_back(static_cast<char>('0' + digit));
    });
    return digits;
}

KeyStream::KeyStream(std::string_view password) {
    // Eight digits per byte at most, plus room for the lone 0 pushed when every byte is zero.
    digits_.reserve(8 * password.size() + 1);
    ForEachKeyDigit(password, [this](unsigned char digit) { digits_.push_back(digit); });
    if (digits_.empty()) {
        digits_.push_back(0); // the digit every byte gets under an empty password
    }
}

KeyStream::~KeyStream() {
    digits_.resize(digits_.capacity()); // no reallocation: the spare room is wiped too
    explicit_bzero(digits_.data(), digits_.size());
}

void CipherEncoder::Encode(std::string_view bytes, Text& out) {
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* to = out.data() + start;
    const unsigned char* key = digits_.data();
    const std::size_t length = digits_.size();
    std::size_t cursor = cursor_;
    for (const char c : bytes) {
        // Subtraction wraps modulo 256: 'A' (0x41) with key digit 1 gives 0x40, written "40".
        const unsigned value = (static_cast<unsigned char>(c) - key[cursor]) & 0xFFU;
        std::memcpy(to, kHexPairs[value].data(), 2);
        to += 2;
        if (++cursor == length) {
            cursor = 0;
        }
    }
    cursor_ = cursor;
}

void CipherDecoder::Put(unsigned value, Text& out) {
    // This is the same step as the main loop in Decode, for a group assembled from a waiting
    // character.
    const unsigned byte = (value + digits_[cursor_]) & 0xFFU;
    if (byte == 0) {
        ended_ = true;
        return;
    }
    out.push_back(static_cast<char>(byte));
    if (++cursor_ == digits_.size()) {
        cursor_ = 0;
    }
}

void CipherDecoder::Decode(std::string_view digits, Text& out) {
    // An empty piece leaves any waiting character untouched for the next piece or for Finish.
    if (ended_ || digits.empty()) {
        return;
    }
    std::size_t next = 0;
    if (hasWaiting_) {
        hasWaiting_ = false;
        // The held character and this piece's first character form one group: "4" then "1A" gives
        // the group "41", and "A" is left waiting.
        Put(GroupValue(waiting_, digits[0]), out);
        next = 1;
        if (ended_) {
            return;
        }
    }
    const std::size_t groups = (digits.size() - next) / 2;
    const std::size_t start = out.size();
    // The output grows by every complete group first; it is cut back after the loop to the bytes
    // actually written, fewer if a zero byte ends the text.
    out.resize(start + groups);
    char* to = out.data() + start;
    const unsigned char* key = digits_.data();
    const std::size_t length = digits_.size();
    std::size_t cursor = cursor_;
    const char* from = digits.data() + next;
    for (const char* end = from + 2 * groups; from != end; from += 2) {
        const unsigned byte = (GroupValue(from[0], from[1]) + key[cursor]) & 0xFFU;
        if (byte == 0) {
            ended_ = true;
            break;
        }
        *to++ = static_cast<char>(byte);
        if (++cursor == length) {
            cursor = 0;
        }
    }
    cursor_ = cursor;
    out.resize(static_cast<std::size_t>(to - out.data()));
    // Only an odd final character can remain, because the loop moves in steps of two.
    if (!ended_ && from != digits.data() + digits.size()) {
        waiting_ = *from;
        hasWaiting_ = true;
    }
}

void CipherDecoder::Finish(Text& out) {
    if (ended_ || !hasWaiting_) {
        return;
    }
    hasWaiting_ = false;
    // A single leftover character is read as one hexadecimal digit, so "4" gives 4 before the key
    // digit is added.
    Put(GroupValue(waiting_), out);
}

Text EncryptBytes(std::string_view text, std::string_view password) {
    CipherEncoder encoder(password);
    Text digits;
    digits.reserve(2 * text.size());
    encoder.Encode(text, digits);
    return digits;
}

Text DecryptDigits(std::string_view digits, std::string_view password) {
    CipherDecoder decoder(password);
    Text text;
    // The extra byte is room for an odd final character, which decodes as a group of its own.
    text.reserve(digits.size() / 2 + 1);
    decoder.Decode(digits, text);
    decoder.Finish(text);
    return text;
}

} // namespace quorvel::text
