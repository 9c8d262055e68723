/*
 * Tests a byte cipher and the buffers that hold passwords. KeyDigits turns each password byte into
 * its base-two digits without leading zeros. EncryptBytes subtracts the next key digit from each
 * text byte and writes two uppercase hex characters. DecryptDigits reads hex groups back, adds the
 * digit, and ends at the first zero byte. Fixed vectors pin the edge cases, and random round trips
 * in both code pages check that decryption gives back the text. CipherEncoder and CipherDecoder,
 * fed the same bytes in random pieces, must equal the whole-string functions; WipeText and
 * SecretText are checked last.
 */
#include "text/Cipher.h"

#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "text/Secret.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quorvel::text {
namespace {

using namespace std::string_literals;
using testing::CaseName;
using testing::CodePageScope;

// Passwords by their key digits: "\x01" gives 1, "\x02" gives 1 0, "a" (0x61) gives 1100001.
const std::string kDigitOne = "\x01";
const std::string kOneZero = "\x02";

// One vector for KeyDigits; name labels the generated test and digits is the expected string of
// '0' and '1' characters.
struct KeyDigitsCase {
    const char* name;
    std::string password;
    std::string digits;
};

class KeyDigitsTest : public ::testing::TestWithParam<KeyDigitsCase> {};

// The digits of each byte are concatenated in byte order, so "ab" gives the 7 digits of 0x61
// followed by the 7 of 0x62. A zero byte adds nothing, so a password "\x00\x01" keys exactly like
// "\x01".
TEST_P(KeyDigitsTest, WritesEachByteInBaseTwoWithoutLeadingZeros) {
    EXPECT_EQ(KeyDigits(GetParam().password), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, KeyDigitsTest,
    ::testing::Values(KeyDigitsCase{"Empty", "", ""}, KeyDigitsCase{"One", "\x01", "1"},
                      KeyDigitsCase{"Two", "\x02", "10"}, KeyDigitsCase{"LetterA", "a", "1100001"},
                      KeyDigitsCase{"TwoLetters", "ab",
                                    "1100001"
                                    "1100010"},
                      KeyDigitsCase{"HighBitGivesEight", "\x80", "10000000"},
                      KeyDigitsCase{"AllOnes", "\xFF", "11111111"},
                      // Both bytes of a double-byte character, each on its own.
                      KeyDigitsCase{"Gbk936Character", "\xD6\xD0",
                                    "11010110"
                                    "11010000"},
                      KeyDigitsCase{"ZeroByteGivesNone", "\x00\x01"s, "1"}),
    CaseName());

// One vector for EncryptBytes; digits holds the expected hex output, not key digits.
struct EncryptCase {
    const char* name;
    std::string text;
    std::string password;
    std::string digits;
};

class EncryptBytesTest : public ::testing::TestWithParam<EncryptCase> {};

// Worked case: "\n" is 0x0A, and with key digit 1 it becomes 0x09, written "09". With an empty
// password no digit is ever taken, so the output is plain hex, two characters per byte.
TEST_P(EncryptBytesTest, WritesEachByteLessItsKeyDigitInUppercaseHex) {
    const EncryptCase& c = GetParam();
    EXPECT_EQ(EncryptBytes(c.text, c.password), c.digits);
}

// CursorGoesRound: key "\x02" gives digits 1 0, so four 0x62 bytes less 1, 0, 1, 0 give 61 62 61
// 62. In the long-key case 0x61 less 1,1,0,0,0,0,1 and then 1,1 gives 60 60 61 61 61 61 60 60 60.
// The double-byte case uses key 11: D6 becomes D5 and D0 becomes CF. For a zero byte, 0x00 less 1
// wraps to FF.
INSTANTIATE_TEST_SUITE_P(
    Vectors, EncryptBytesTest,
    ::testing::Values(
        EncryptCase{"EmptyPasswordIsPlainHex", "abc", "", "616263"},
        EncryptCase{"EmptyText", "", "a", ""},
        EncryptCase{"LineFeedWithDigitOne", "\n", kDigitOne, "09"},
        EncryptCase{"ByteOneWithDigitOneIsZero", "\x01", kDigitOne, "00"},
        EncryptCase{"LineBreakWithZeroDigitsStaysOnOneLine", "\r\n", "", "0D0A"},
        EncryptCase{"UppercaseLettersAndLeadingZero", "\x0B\xFF\xAB", "", "0BFFAB"},
        EncryptCase{"CursorGoesRound", "bbbb", kOneZero, "61626162"},
        // 1100001 then from the start again: 1 1.
        EncryptCase{"CursorGoesRoundALongKey", "aaaaaaaaa", "a", "606061616161606060"},
        EncryptCase{"DoubleByteCharacterByteByByte", "\xD6\xD0", "\x03", "D5CF"},
        // A Text never holds a zero byte; the streamed command may meet one and wraps round.
        EncryptCase{"ZeroByteWrapsRound", "\x00"s, kDigitOne, "FF"}),
    CaseName());

// One vector for DecryptDigits; digits is the cipher text read and text the expected bytes.
struct DecryptCase {
    const char* name;
    std::string digits;
    std::string password;
    std::string text;
};

class DecryptDigitsTest : public ::testing::TestWithParam<DecryptCase> {};

// Worked cases: "60FF61" with digit 1 gives 60+1 = 'a', then FF+1 wraps to 00 and ends the text,
// so 61 is never read. "60F" gives 'a' and then the lone "F" as 0x0F+1 = 0x10. In "616G62" the
// group "6G" stops at G and is worth 6. "0x41" starts with the group "0x", worth 0, which ends the
// text at once. With key 1 0 0, "6162\n" gives 62, 62, then a zero group, so the result is "bb".
TEST_P(DecryptDigitsTest, AddsTheKeyDigitToEachGroupAndStopsAtAZeroByte) {
    const DecryptCase& c = GetParam();
    EXPECT_EQ(DecryptDigits(c.digits, c.password), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, DecryptDigitsTest,
    ::testing::Values(
        DecryptCase{"EmptyPasswordIsPlainHex", "616263", "", "abc"},
        DecryptCase{"Empty", "", "a", ""}, DecryptCase{"LowercaseAsUppercase", "6a6A", "", "jj"},
        DecryptCase{"DigitOneAdded", "09", kDigitOne, "\n"},
        DecryptCase{"CursorGoesRound", "61626162", kOneZero, "bbbb"},
        DecryptCase{"OddLastCharacterIsAGroup", "616", "", "a\x06"},
        DecryptCase{"OddLastCharacterGetsItsKeyDigit", "60F", kDigitOne, "a\x10"},
        DecryptCase{"FFWithDigitOneEndsTheText", "60FF61", kDigitOne, "a"},
        DecryptCase{"ffWithDigitOneEndsTheText", "ff", kDigitOne, ""},
        DecryptCase{"ZeroGroupEndsTheText", "610062", "", "a"},
        DecryptCase{"LineBreakGroupWithDigitZeroEndsTheText", "6162\r\n6364", "", "ab"},
        DecryptCase{"LineBreakGroupWithDigitOneIsByteOne", "6061\r\n6263", kDigitOne,
                    "ab\x01"
                    "cd"},
        DecryptCase{"ReadingStopsAtTheSecondCharacter", "616G62", "",
                    "a\x06"
                    "b"},
        DecryptCase{"GroupStartingWithANonHexCharacterIsZero", "G6", kDigitOne, "\x01"},
        DecryptCase{"PrefixLettersAreNoDigits", "0x41", "", ""},
        DecryptCase{"DoubleByteCharacterGroupIsZero",
                    "61\xD6\xD0"
                    "62",
                    "", "a"},
        // Key digits 1 0 0: the line break's group gets a 0.
        DecryptCase{"LineBreakAfterTheDigitsEndsTheText", "6162\n", "\x04", "bb"},
        // Decrypting with a wrong password moves bytes by one where the digits differ.
        DecryptCase{"WrongPasswordMovesBytesByOne", "606162", "", "`ab"}),
    CaseName());

// Texts made of the characters a notebook holds in the code page: ASCII, both line breaks and
// double-byte characters.
std::string RandomText(std::mt19937& random, CodePage codePage) {
    // None of these pieces holds a zero byte, so decryption never ends early. The code page 936
    // pieces are raw two-byte characters, while the UTF-8 list uses source literals.
    const std::vector<std::string> pieces =
        codePage == CodePage::Gbk
            ? std::vector<std::string>{"a",        "Z",        "0",        " ",        "\r\n", "\n",
                                       "\xD6\xD0", "\xCE\xC4", "\x81\x40", "\xFE\xFE", "~"}
            : std::vector<std::string>{
                  "a",        "Z", "0", " ", "\r\n", "\n", "中", "文", "\xF0\x9F\x99\x82",
                  "\xC3\xA9", "~"};
    // The count is in pieces, not bytes, and can be 0, so empty texts are covered.
    std::uniform_int_distribution<std::size_t> length(0, 200);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t count = length(random); count > 0; --count) {
        text += pieces[pick(random)];
    }
    return text;
}

// Any byte but 0, as a password typed in either code page may hold.
std::string RandomPassword(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> length(0, 16);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string password;
    for (std::size_t count = length(random); count > 0; --count) {
        password.push_back(static_cast<char>(byte(random)));
    }
    return password;
}

// All_of on an empty string is true, so an empty cipher text passes.
bool IsUppercaseHex(const std::string& digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Each round checks three things: two characters per byte, uppercase hex only, and an exact round
// trip under random passwords, including the empty one.
TEST(Cipher, DecryptionGivesBackEveryTextUnderAnyPassword) {
    for (const CodePage codePage : {CodePage::Utf8, CodePage::Gbk}) {
        const CodePageScope scope(codePage);
        // The seed depends only on the code page, so a failing round repeats on every run.
        std::mt19937 random(codePage == CodePage::Gbk ? 936 : 8);
        for (int round = 0; round < 300; ++round) {
            const std::string text = RandomText(random, codePage);
            const std::string password = RandomPassword(random);
            const std::string digits = EncryptBytes(text, password);
            SCOPED_TRACE(::testing::PrintToString(text) + " under " +
                         ::testing::PrintToString(password));
            EXPECT_EQ(digits.size(), 2 * text.size());
            EXPECT_TRUE(IsUppercaseHex(digits)) << digits;
            EXPECT_EQ(DecryptDigits(digits, password), text);
        }
    }
}

// Cuts the bytes at random places, empty pieces included.
std::vector<std::string> RandomPieces(std::mt19937& random, const std::string& bytes) {
    std::uniform_int_distribution<std::size_t> step(0, 7);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = std::min(step(random), bytes.size() - at);
        pieces.push_back(bytes.substr(at, length));
        at += length;
    }
    return pieces;
}

// The encoder must carry its key-digit cursor from one Encode call to the next. Otherwise each
// piece would restart the key and differ from EncryptBytes on the whole text.
TEST(Cipher, TheEncoderInPiecesWritesTheDigitsOfTheWholeText) {
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomText(random, CodePage::Utf8);
        const std::string password = RandomPassword(random);
        CipherEncoder encoder(password);
        std::string digits;
        for (const std::string& piece : RandomPieces(random, text)) {
            encoder.Encode(piece, digits);
        }
        EXPECT_EQ(digits, EncryptBytes(text, password));
    }
}

// The decoder must hold half a hex group across pieces, keep its cursor, and honour an early end.
// Its output is compared with DecryptDigits rather than the plain text, because the spoiled cipher
// texts no longer decode to it.
TEST(Cipher, TheDecoderInPiecesGivesTheBytesOfTheWholeDigits) {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> spoil(0, 3);
    for (int round = 0; round < 500; ++round) {
        const std::string password = RandomPassword(random);
        std::string digits = EncryptBytes(RandomText(random, CodePage::Utf8), password);
        // Some cipher texts get an odd end, a stray line break or lowercase digits.
        switch (spoil(random)) {
        case 0:
            // An odd trailing character becomes a group of its own, which only Finish can emit.
            digits += "7";
            break;
        case 1:
            // The cipher text has even length, but half of it can be odd, so the line break can
            // land inside a hex pair.
            digits.insert(digits.size() / 2, "\r\n");
            break;
        case 2:
            std::transform(digits.begin(), digits.end(), digits.begin(),
                           [](char c) { return static_cast<char>(std::tolower(c)); });
            break;
        default:
            break;
        }
        CipherDecoder decoder(password);
        std::string text;
        for (const std::string& piece : RandomPieces(random, digits)) {
            decoder.Decode(piece, text);
        }
        // Without Finish, a trailing single character still held by the decoder would be lost.
        decoder.Finish(text);
        SCOPED_TRACE(digits);
        EXPECT_EQ(text, DecryptDigits(digits, password));
    }
}

// After the zero group in "6100", later pieces and the leftover "6" passed to Finish add nothing.
TEST(Cipher, TheDecoderTakesNothingAfterTheZeroByte) {
    CipherDecoder decoder("");
    std::string text;
    decoder.Decode("6100", text);
    EXPECT_TRUE(decoder.Ended());
    decoder.Decode("62", text);
    decoder.Decode("6", text);
    decoder.Finish(text);
    EXPECT_EQ(text, "a");

    // A group cut between two pieces that makes the zero byte.
    CipherDecoder cut(kDigitOne);
    std::string cutText;
    // The decoder emits 'a' from 60+1 and keeps the lone "F". The next piece completes FF, which
    // plus 1 wraps to 00 and ends the text, so 61 is ignored.
    cut.Decode("60F", cutText);
    EXPECT_FALSE(cut.Ended());
    cut.Decode("F61", cutText);
    EXPECT_TRUE(cut.Ended());
    EXPECT_EQ(cutText, "a");
}

TEST(Secret, WipingOverwritesTheWholeBufferAndEmptiesTheText) {
    std::string secret(100, 'p');
    // Shrinking keeps the buffer, so the capacity still holds the old 'p' bytes beyond the size.
    secret.resize(10); // the spare room still holds 90 bytes of the longer value
    const char* buffer = secret.data();
    const std::size_t capacity = secret.capacity();
    WipeText(secret);
    EXPECT_TRUE(secret.empty());
    // The buffer must be the same one. Otherwise the count below would read memory the string no
    // longer owns.
    ASSERT_EQ(secret.data(), buffer);
    // Every byte up to capacity must be zero, not just the first 10.
    EXPECT_EQ(std::count(buffer, buffer + capacity, '\0'), static_cast<std::ptrdiff_t>(capacity));
}

TEST(Secret, AppendingKeepsTheBytesInOrderAcrossGrowth) {
    SecretText secret;
    std::string expected;
    // Pieces of 1 to 7 bytes, 200 times, make the buffer grow many times; order must survive each
    // growth.
    for (int piece = 0; piece < 200; ++piece) {
        const std::string bytes(static_cast<std::size_t>(piece % 7 + 1),
                                static_cast<char>('a' + piece % 26));
        secret.Append(bytes);
        expected += bytes;
    }
    EXPECT_EQ(secret.View(), expected);

    std::string replacement = "another password, long enough to live on the heap";
    // Replace takes the new value by move; the 50-byte text is longer than a short-string buffer.
    secret.Replace(std::move(replacement));
    EXPECT_EQ(secret.View(), "another password, long enough to live on the heap");
}

} // namespace
} // namespace quorvel::text
