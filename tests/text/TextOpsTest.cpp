/*
 * Checks the code-page-aware text helpers: ASCII case folding, equality, substring search,
 * last-character search, splitting, and cutting at a character boundary. Each case first sets the
 * code page with a CodePageScope, so the same bytes are read either as UTF-8 or as Gbk. In Gbk a
 * lead byte such as 0x81 makes the next byte a trail byte, and a trail byte is never folded,
 * matched or split on as if it stood alone. Most checks are table rows run as gtest parameterized
 * suites, labelled through CaseName(). The last test compares FindText with PlainFind, a slow
 * step-by-character search, on random texts.
 */
#include "text/TextOps.h"

#include "support/CaseName.h"
#include "support/CodePageScope.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quorvel::text {
namespace {

using testing::CaseName;
using testing::CodePageScope;
// The value every search helper here is expected to return when nothing is found.
constexpr std::size_t npos = std::string_view::npos;

// One row: the input bytes, the code page they are read in, and what lowering and raising them
// must give. name labels the generated test.
struct CaseFoldCase {
    const char* name;
    CodePage codePage;
    std::string value;
    std::string lower;
    std::string upper;
};

class CaseFoldTest : public ::testing::TestWithParam<CaseFoldCase> {};

TEST_P(CaseFoldTest, FoldsOnlySingleByteAsciiLetters) {
    const CaseFoldCase& c = GetParam();
    // The scope stays alive across both calls, so lowering and raising read the value in the same
    // code page.
    const CodePageScope scope(c.codePage);
    EXPECT_EQ(ToAsciiLower(c.value), c.lower);
    EXPECT_EQ(ToAsciiUpper(c.value), c.upper);
}

// The same bytes fold differently per code page. "\x81A\x81a" lowers to "\x81a\x81a" in UTF-8,
// where each 0x81 is a lone byte. In Gbk it stays as it is, because each letter is a trail byte.
// In the long Gbk row the "z" after 0xC5 is a trail byte and keeps its case, while the UTF-8 row
// raises it to "Z".
INSTANTIATE_TEST_SUITE_P(
    Values, CaseFoldTest,
    ::testing::Values(
        CaseFoldCase{"AsciiSentence", CodePage::Utf8, "Hello, World 9!", "hello, world 9!",
                     "HELLO, WORLD 9!"},
        CaseFoldCase{"AsciiBetweenCharacters", CodePage::Utf8, "配Ab置", "配ab置", "配AB置"},
        // Letters outside A to Z stay, in any code page.
        CaseFoldCase{"AccentedLettersStay", CodePage::Utf8, "\xC3\x89\xC3\xA9", "\xC3\x89\xC3\xA9",
                     "\xC3\x89\xC3\xA9"},
        CaseFoldCase{"NeighboursOfLettersStay", CodePage::Utf8, "@[`{", "@[`{", "@[`{"},
        // In UTF-8 0x81 is a byte of its own, so the letter after it is a character.
        CaseFoldCase{"Utf8LoneByteThenLetter", CodePage::Utf8,
                     "\x81"
                     "A\x81"
                     "a",
                     "\x81"
                     "a\x81"
                     "a",
                     "\x81"
                     "A\x81"
                     "A"},
        // In code page 936 the letter after 0x81 is the trail byte of a character.
        CaseFoldCase{"GbkTrailByteLetters", CodePage::Gbk,
                     "\x81"
                     "A\x81"
                     "a",
                     "\x81"
                     "A\x81"
                     "a",
                     "\x81"
                     "A\x81"
                     "a"},
        CaseFoldCase{"GbkTrailByteAmongLetters", CodePage::Gbk,
                     "Q\x81"
                     "Ab",
                     "q\x81"
                     "Ab",
                     "Q\x81"
                     "AB"},
        CaseFoldCase{"GbkLettersBetweenCharacters", CodePage::Gbk, "\xC5\xE4Xy\xD6\xC3",
                     "\xC5\xE4xy\xD6\xC3", "\xC5\xE4XY\xD6\xC3"},
        CaseFoldCase{"GbkLeadByteAtEnd", CodePage::Gbk, "Ab\x81", "ab\x81", "AB\x81"},
        // Stretches of single bytes longer than a machine word, a character on either side of
        // a word's edge, trail bytes that are letters.
        CaseFoldCase{"GbkLongStretchesBetweenCharacters", CodePage::Gbk,
                     "abcdefghiJ\x81"
                     "AbcdefGH\xC5"
                     "z\x81"
                     "aQrstuvwxyz",
                     "abcdefghij\x81"
                     "Abcdefgh\xC5"
                     "z\x81"
                     "aqrstuvwxyz",
                     "ABCDEFGHIJ\x81"
                     "ABCDEFGH\xC5"
                     "z\x81"
                     "aQRSTUVWXYZ"},
        CaseFoldCase{"Utf8LongStretchesBetweenCharacters", CodePage::Utf8,
                     "abcdefghiJ中AbcdefGH\xC5zQrstuvwxyz", "abcdefghij中abcdefgh\xC5zqrstuvwxyz",
                     "ABCDEFGHIJ中ABCDEFGH\xC5ZQRSTUVWXYZ"}),
    CaseName());

// Expected results of comparing a with b exactly and while ignoring ASCII case.
struct EqualCase {
    const char* name;
    CodePage codePage;
    std::string a;
    std::string b;
    bool exact;
    bool ignoringCase;
};

class EqualTextTest : public ::testing::TestWithParam<EqualCase> {};

TEST_P(EqualTextTest, ComparesBytesOrFoldedAsciiLetters) {
    const EqualCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    // The same pair is checked in both modes, so each row pins down both answers.
    EXPECT_EQ(EqualText(c.a, c.b, CaseSensitivity::Exact), c.exact);
    EXPECT_EQ(EqualText(c.a, c.b, CaseSensitivity::IgnoreAsciiCase), c.ignoringCase);
}

// "\x81A" against "\x81a" is equal when ignoring case in UTF-8, but not in Gbk, where the letter
// is a trail byte and is compared exactly. BracketAndBrace checks that "[" and "{" stay unequal,
// although they differ by the same 32 as the two cases of a letter.
INSTANTIATE_TEST_SUITE_P(
    Values, EqualTextTest,
    ::testing::Values(EqualCase{"SameBytes", CodePage::Utf8, "Label", "Label", true, true},
                      EqualCase{"DifferentCase", CodePage::Utf8, "Label", "lABEL", false, true},
                      EqualCase{"TrailingSpace", CodePage::Utf8, "Label", "Label ", false, false},
                      EqualCase{"BothEmpty", CodePage::Utf8, "", "", true, true},
                      EqualCase{"Utf8LoneByteThenLetter", CodePage::Utf8,
                                "\x81"
                                "A",
                                "\x81"
                                "a",
                                false, true},
                      EqualCase{"GbkTrailByteLetterNotFolded", CodePage::Gbk,
                                "\x81"
                                "A",
                                "\x81"
                                "a",
                                false, false},
                      EqualCase{"GbkLetterBeforeCharacter", CodePage::Gbk, "A\xC5\xE4", "a\xC5\xE4",
                                false, true},
                      EqualCase{"BracketAndBrace", CodePage::Gbk, "[", "{", false, false}),
    CaseName());

// from is the byte offset where the search begins. expected is the byte offset of the match, or
// npos.
struct FindCase {
    const char* name;
    CodePage codePage;
    std::string haystack;
    std::string needle;
    std::size_t from;
    CaseSensitivity sensitivity;
    std::size_t expected;
};

class FindTextTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, MatchesOnlyAtCharacterStarts) {
    const FindCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    EXPECT_EQ(FindText(c.haystack, c.needle, c.from, c.sensitivity), c.expected);
}

// Short names for the two modes, shared by the tables and the random test.
constexpr auto kExact = CaseSensitivity::Exact;
constexpr auto kIgnore = CaseSensitivity::IgnoreAsciiCase;

// AfterCharacters gives 6 because the two characters before "[" take three bytes each. FromTheEnd
// starts at the size and finds nothing, while an empty needle returns from itself, 2.
// AfterLoneByte gives 1 because in UTF-8 the lone 0x81 is a whole character and the "A" after it
// starts one.
INSTANTIATE_TEST_SUITE_P(
    Utf8, FindTextTest,
    ::testing::Values(
        FindCase{"Found", CodePage::Utf8, "abcabc", "bc", 0, kExact, 1},
        FindCase{"FoundFromLater", CodePage::Utf8, "abcabc", "bc", 2, kExact, 4},
        FindCase{"NotFound", CodePage::Utf8, "abcabc", "bd", 0, kExact, npos},
        FindCase{"NeedleLongerThanText", CodePage::Utf8, "abc", "abcd", 0, kExact, npos},
        FindCase{"FromTheEnd", CodePage::Utf8, "abc", "c", 3, kExact, npos},
        FindCase{"EmptyNeedle", CodePage::Utf8, "abc", "", 2, kExact, 2},
        FindCase{"AfterCharacters", CodePage::Utf8, "配置[#a]", "[#a]", 0, kExact, 6},
        FindCase{"AfterLoneByte", CodePage::Utf8,
                 "\x81"
                 "AA",
                 "A", 0, kExact, 1},
        FindCase{"IgnoringCase", CodePage::Utf8, "xyABC", "abc", 0, kIgnore, 2},
        FindCase{"CaseDiffersExact", CodePage::Utf8, "xyABC", "abc", 0, kExact, npos}),
    CaseName());

// In "\x81[#a][#a]", bytes 0 and 1 form one character, so the first "[" is a trail byte and the
// match is at 5. In "\xB0\xA1\xA1\xA1\xA1" characters start at 0, 2 and 4, so the needle fits at 2
// but not at 1. In "X\x81A" the character at 1 equals the needle byte for byte, so it matches
// there.
INSTANTIATE_TEST_SUITE_P(
    Gbk, FindTextTest,
    ::testing::Values(
        // "[" as the trail byte of a character never starts a header.
        FindCase{"BracketAsTrailByte", CodePage::Gbk, "\x81[#a]", "[#a]", 0, kExact, npos},
        FindCase{"HeaderAfterTrailBracket", CodePage::Gbk, "\x81[#a][#a]", "[#a]", 0, kExact, 5},
        FindCase{"LetterAsTrailByte", CodePage::Gbk,
                 "\x81"
                 "AA",
                 "A", 0, kExact, 2},
        // A two-byte needle whose bytes straddle two characters.
        FindCase{"StraddlesTwoCharacters", CodePage::Gbk, "\xB0\xA1\xA1", "\xA1\xA1", 0, kExact,
                 npos},
        FindCase{"AfterStraddle", CodePage::Gbk, "\xB0\xA1\xA1\xA1\xA1", "\xA1\xA1", 0, kExact, 2},
        FindCase{"SecondCharacter", CodePage::Gbk, "\xC5\xE4\xD6\xC3", "\xD6\xC3", 0, kExact, 2},
        // Ignoring case never folds a trail byte, in the haystack or in the needle.
        FindCase{"TrailByteInTextNotFolded", CodePage::Gbk,
                 "\x81"
                 "a",
                 "A", 0, kIgnore, npos},
        FindCase{"MatchAfterTrailByte", CodePage::Gbk,
                 "\x81"
                 "aA",
                 "a", 0, kIgnore, 2},
        FindCase{"TrailByteInNeedleNotFolded", CodePage::Gbk,
                 "\x81"
                 "a",
                 "\x81"
                 "A",
                 0, kIgnore, npos},
        FindCase{"TrailByteInNeedleAfterLetter", CodePage::Gbk,
                 "X\x81"
                 "A",
                 "\x81"
                 "A",
                 0, kIgnore, 1},
        FindCase{"LabelAfterCharacter", CodePage::Gbk, "\xC5\xE4LaBeL", "label", 0, kIgnore, 2}),
    CaseName());

// In UTF-8 "a/b\x81/" gives 4, since 0x81 stands alone. In Gbk it gives 1, since "\x81/" is one
// character whose trail byte is "/". For the same reason "\x81/" alone gives npos. "\xC5\xE4/x"
// gives 2.
TEST(FindLastChar, FindsTheLastSingleByteCharacter) {
    struct Case {
        CodePage codePage;
        std::string haystack;
        std::size_t expected;
    };
    const Case cases[] = {
        {CodePage::Utf8, "a/b/c", 3},     {CodePage::Utf8, "abc", npos},
        {CodePage::Utf8, "", npos},       {CodePage::Utf8, "a/b\x81/", 4},
        {CodePage::Gbk, "a/b\x81/", 1},   {CodePage::Gbk, "\x81/", npos},
        {CodePage::Gbk, "\xC5\xE4/x", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.haystack);
        const CodePageScope scope(c.codePage);
        EXPECT_EQ(FindLastChar(c.haystack, '/'), c.expected);
    }
}

TEST(SplitText, SplitsAtSeparatorsThatAreCharacters) {
    using Pieces = std::vector<std::string_view>;
    struct Case {
        CodePage codePage;
        std::string value;
        Pieces expected;
    };
    // n separators give n + 1 pieces, so empty text gives one empty piece and "||" gives three. In
    // Gbk the "|" after 0x81 is a trail byte, so "\x81|b" stays one piece. A lead byte at the end,
    // as in "x|\x81", is kept as a piece of its own.
    const Case cases[] = {
        {CodePage::Utf8, "a|b|c", {"a", "b", "c"}},
        {CodePage::Utf8, "", {""}},
        {CodePage::Utf8, "||", {"", "", ""}},
        {CodePage::Utf8, "a|", {"a", ""}},
        {CodePage::Utf8, "a|\x81|b", {"a", "\x81", "b"}},
        {CodePage::Gbk, "a|\x81|b|", {"a", "\x81|b", ""}},
        {CodePage::Gbk, "\xC5\xE4|\xD6\xC3", {"\xC5\xE4", "\xD6\xC3"}},
        {CodePage::Gbk, "x|\x81", {"x", "\x81"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const CodePageScope scope(c.codePage);
        EXPECT_EQ(SplitText(c.value, '|'), c.expected);
    }
}

TEST(CutAtCharBoundary, KeepsWholeCharactersOnly) {
    struct Case {
        CodePage codePage;
        std::string value;
        std::size_t maxBytes;
        std::string expected;
    };
    // The result is the longest prefix of at most maxBytes that ends where a character ends. "a配"
    // cut to 3 keeps only "a", because the character needs bytes 1 to 3. "a\x80\x80" cut to 2
    // keeps "a\x80", each lone continuation byte being one character. In Gbk "a\x81/b" cut to 2
    // gives "a", because "\x81/" is one two-byte character.
    const Case cases[] = {
        {CodePage::Utf8, "abc", 5, "abc"},
        {CodePage::Utf8, "abc", 3, "abc"},
        {CodePage::Utf8, "abc", 2, "ab"},
        {CodePage::Utf8, "abc", 0, ""},
        {CodePage::Utf8, "a配", 3, "a"},
        {CodePage::Utf8, "a配", 4, "a配"},
        {CodePage::Utf8, "a\x80\x80", 2, "a\x80"},
        {CodePage::Gbk, "ab\xC5\xE4", 3, "ab"},
        {CodePage::Gbk, "ab\xC5\xE4", 4, "ab\xC5\xE4"},
        {CodePage::Gbk, "\xC5\xE4\xD6\xC3", 3, "\xC5\xE4"},
        {CodePage::Gbk, "\xC5\xE4\xD6\xC3", 1, ""},
        {CodePage::Gbk, "a\x81/b", 2, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " / " + std::to_string(c.maxBytes));
        const CodePageScope scope(c.codePage);
        EXPECT_EQ(CutAtCharBoundary(c.value, c.maxBytes), c.expected);
    }
}

} // namespace
} // namespace quorvel::text

namespace quorvel::text {
namespace {

// The search described plainly: step over the text's characters from the start; a match begins
// at one, ends at one or at the end, and compares each character whole, an ASCII letter of one
// byte in either case when case is ignored.
std::size_t PlainFind(std::string_view haystack, std::string_view needle,
                      CaseSensitivity sensitivity) {
    // Marks each offset where a character begins by stepping with CharLength. The extra slot at
    // the end lets a match finish exactly at the end of the text.
    std::vector<bool> starts(haystack.size() + 1, false);
    for (std::size_t pos = 0; pos < haystack.size(); pos += CharLength(haystack, pos)) {
        starts[pos] = true;
    }
    starts[haystack.size()] = true;
    // Folds only A to Z, by adding 32, with no locale involved.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t pos = 0; pos + needle.size() <= haystack.size(); ++pos) {
        // A candidate must begin and end on character boundaries. A needle ending inside a
        // character is skipped.
        if (!starts[pos] || !starts[pos + needle.size()]) {
            continue;
        }
        bool equal = true;
        // Walks in steps of the haystack's character lengths, not the needle's. Because pos +
        // needle.size() is a boundary, i + length never runs past the needle.
        for (std::size_t i = 0; i < needle.size() && equal;) {
            const std::size_t length = CharLength(haystack, pos + i);
            // Only one-byte characters fold, so a trail byte is compared exactly on both sides, in
            // the haystack and in the needle.
            const bool folds = length == 1 && sensitivity == CaseSensitivity::IgnoreAsciiCase;
            for (std::size_t k = 0; k < length && equal; ++k) {
                const char a = haystack[pos + i + k];
                const char b = needle[i + k];
                equal = folds ? lower(a) == lower(b) : a == b;
            }
            i += length;
        }
        if (equal) {
            return pos;
        }
    }
    return npos;
}

// Random texts over bytes that meet the edges (letters in both cases, lead, trail and
// continuation bytes, a lone high byte), long enough to cross the sixteen-byte blocks of the
// fast search, with needles taken from them or made up, short and long.
TEST(FindTextAgainstPlainSearch, AgreesOnRandomTexts) {
    constexpr std::string_view kBytes = "aAbB[#\n\x81\xa1\xb8\xe4\xad\x80\xf0 zZ";
    // The fixed seed makes every run draw the same texts, so a failing round number repeats.
    std::mt19937 random(13);
    const auto text = [&](std::size_t length) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) {
            bytes.push_back(kBytes[random() % kBytes.size()]);
        }
        return bytes;
    };
    for (const CodePage codePage : {CodePage::Utf8, CodePage::Gbk}) {
        const CodePageScope scope(codePage);
        for (const CaseSensitivity sensitivity : {kExact, kIgnore}) {
            for (int round = 0; round < 3000; ++round) {
                // Haystacks run from 0 to 119 bytes. Even rounds take a needle from the haystack,
                // usually giving a match, which may be cut short by the end. Odd rounds make up
                // one to three bytes.
                const std::string haystack = text(random() % 120);
                const std::size_t length = 1 + random() % 40;
                const std::size_t at = haystack.empty() ? 0 : random() % haystack.size();
                const std::string needle =
                    round % 2 == 0 ? haystack.substr(at, length) : text(1 + random() % 3);
                // A needle can only be empty when the haystack is empty; those rounds compare
                // nothing.
                if (needle.empty()) {
                    continue;
                }
                // The comparison is an assertion, so the first disagreement ends the test, and its
                // message names the code page and the round.
                ASSERT_EQ(FindText(haystack, needle, 0, sensitivity),
                          PlainFind(haystack, needle, sensitivity))
                    << "code page " << static_cast<int>(codePage) << ", round " << round;
            }
        }
    }
}

} // namespace
} // namespace quorvel::text
