/*
 * Tests SearchForward and ReplaceEvery on byte strings under UTF-8 and code page 936. Positions
 * are 1-based, a miss returns -1, and a match must begin and end on character boundaries. Ignoring
 * case folds only ASCII letters that are not trail bytes. Fixed tables pin the edge cases. A plain
 * reference walk, built from CharLength and EqualText, is then compared with both functions on
 * random texts, long texts and planted needles. CodePageScope sets the code page for each test,
 * and ReplaceEvery scans left to right without overlap.
 */
#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "text/TextOps.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quorvel::text {
namespace {

using testing::CaseName;
using testing::CodePageScope;

constexpr auto kExact = CaseSensitivity::Exact;
constexpr auto kIgnore = CaseSensitivity::IgnoreAsciiCase;

// One SearchForward vector. The code page decides where characters start, and a start below 1 acts
// as 1.
struct SearchCase {
    const char* name;
    CodePage codePage;
    std::string text;
    std::string needle;
    std::int64_t start; // 1-based
    CaseSensitivity sensitivity;
    std::int64_t expected; // 1-based, or -1
};

class SearchForwardTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchForwardTest, FindsTheFirstMatchFromTheStartPosition) {
    const SearchCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    EXPECT_EQ(SearchForward(c.text, c.needle, c.start, c.sensitivity), c.expected);
}

// An empty needle returns 1, not the start, whenever the start still lies inside the text. So
// "abc" from 3 gives 1, while from 4 it gives -1.
INSTANTIATE_TEST_SUITE_P(
    Positions, SearchForwardTest,
    ::testing::Values(
        SearchCase{"FromTheStart", CodePage::Utf8, "abcabc", "bc", 1, kExact, 2},
        SearchCase{"StartBelowOneIsTheStart", CodePage::Utf8, "abcabc", "ab", -7, kExact, 1},
        SearchCase{"MatchBeforeTheStartIsSkipped", CodePage::Utf8, "abab", "ab", 2, kExact, 3},
        SearchCase{"MatchAtTheStartIsTaken", CodePage::Utf8, "abab", "ab", 3, kExact, 3},
        SearchCase{"NeverWraps", CodePage::Utf8, "abab", "ab", 4, kExact, -1},
        SearchCase{"NotFound", CodePage::Utf8, "abab", "ba b", 1, kExact, -1},
        SearchCase{"StartPastTheEnd", CodePage::Utf8, "ab", "b", 10, kExact, -1},
        SearchCase{"NeedleLongerThanTheRest", CodePage::Utf8, "abcd", "cde", 3, kExact, -1},
        SearchCase{"MatchEndingTheText", CodePage::Utf8, "xxab", "ab", 1, kExact, 3},
        // An empty needle finds the start of the text while a byte remains from the start.
        SearchCase{"EmptyNeedleWithBytesLeft", CodePage::Utf8, "abc", "", 3, kExact, 1},
        SearchCase{"EmptyNeedleAtTheEnd", CodePage::Utf8, "abc", "", 4, kExact, -1},
        SearchCase{"EmptyNeedleInEmptyText", CodePage::Utf8, "", "", 1, kExact, -1},
        SearchCase{"EmptyText", CodePage::Utf8, "", "a", 1, kIgnore, -1}),
    CaseName());

// '@' and '[' differ from '`' and '{' by 0x20, like upper and lower letters. Folding by that bit
// alone would match "[" with "{", but the expected results show that only letters fold. In the 936
// cases, "\x81a" is one character, so its 'a' is a trail byte and the first match ignoring case is
// the 'A' at 3.
INSTANTIATE_TEST_SUITE_P(
    Case, SearchForwardTest,
    ::testing::Values(
        SearchCase{"IgnoringCaseUpperFindsLower", CodePage::Utf8, "xx abc", "ABC", 1, kIgnore, 4},
        SearchCase{"IgnoringCaseMixed", CodePage::Utf8, "xx aBc", "AbC", 1, kIgnore, 4},
        SearchCase{"ExactNeedsTheSameCase", CodePage::Utf8, "xx abc ABC", "ABC", 1, kExact, 8},
        SearchCase{"NeighboursOfLettersDoNotFold", CodePage::Utf8, "@[`{", "`{", 1, kIgnore, 3},
        SearchCase{"NoFoldOfBracketOntoBrace", CodePage::Utf8, "{", "[", 1, kIgnore, -1},
        // Letters beyond ASCII are bytes like any other.
        SearchCase{"AccentedLettersMatchByteForByte", CodePage::Utf8, "\xC3\xA9", "\xC3\x89", 1,
                   kIgnore, -1},
        SearchCase{"AccentedLetterItself", CodePage::Utf8, "x\xC3\xA9", "\xC3\xA9", 1, kIgnore, 2},
        // Code page 936: a letter that is a trail byte never folds, in the text or the needle.
        SearchCase{"GbkTrailLetterNotFolded", CodePage::Gbk,
                   "\x81"
                   "aA",
                   "a", 1, kIgnore, 3},
        SearchCase{"GbkCharacterWithTrailLetter", CodePage::Gbk,
                   "\x81"
                   "a\x81"
                   "A",
                   "\x81"
                   "A",
                   1, kIgnore, 3},
        SearchCase{"GbkLettersAroundCharacter", CodePage::Gbk,
                   "xx\xC5\xE4"
                   "Ab",
                   "\xC5\xE4"
                   "aB",
                   1, kIgnore, 3}),
    CaseName());

// In "\xB0\xA1\xA1\xA1" the characters start at 1 and 3. The bytes A1 A1 at 2 straddle both, so
// the match is at 3. A lead byte with no trail at the end of the text is a character on its own,
// and so is a UTF-8 continuation byte that follows a complete character.
INSTANTIATE_TEST_SUITE_P(
    Characters, SearchForwardTest,
    ::testing::Values(
        // The start may fall inside a character: the search goes on from the next one.
        SearchCase{"Utf8StartInsideCharacter", CodePage::Utf8, "中中", "中", 2, kExact, 4},
        SearchCase{"GbkStartInsideCharacter", CodePage::Gbk, "\xD6\xD0\xD6\xD0", "\xD6\xD0", 2,
                   kExact, 3},
        SearchCase{"GbkStartOnTrailAfterRun", CodePage::Gbk, "a\xB0\xA1\xB0\xA1\xB0\xA1",
                   "\xB0\xA1", 3, kExact, 4},
        // Bytes that straddle two characters are no match.
        SearchCase{"GbkStraddle", CodePage::Gbk, "\xB0\xA1\xA1\xA1", "\xA1\xA1", 1, kExact, 3},
        SearchCase{"GbkOnlyStraddles", CodePage::Gbk, "\xB0\xA1\xA1", "\xA1\xA1", 1, kExact, -1},
        SearchCase{"GbkAsciiTrailNotAStart", CodePage::Gbk, "\x81[#a]", "[#a]", 1, kExact, -1},
        SearchCase{"Utf8InnerBytes", CodePage::Utf8, "中文", "\xB8\xAD", 1, kExact, -1},
        // A needle that ends inside a character of the text matches nothing there.
        SearchCase{"Utf8NeedleEndsInsideCharacter", CodePage::Utf8, "中x", "\xE4\xB8", 1, kExact,
                   -1},
        SearchCase{"GbkNeedleEndsInsideCharacter", CodePage::Gbk, "\xD6\xD0x", "\xD6", 1, kExact,
                   -1},
        SearchCase{"GbkLoneLeadAtTheEnd", CodePage::Gbk, "a\xD6", "\xD6", 1, kExact, 2},
        // In UTF-8 a byte no lead takes in is a character of its own.
        SearchCase{"Utf8LoneContinuationByte", CodePage::Utf8, "中\x80", "\x80", 1, kExact, 4},
        SearchCase{"Utf8ContinuationAfterBrokenLead", CodePage::Utf8, "\xE4x\x80", "\x80", 1,
                   kExact, 3},
        SearchCase{"Utf8FourByteCharacter", CodePage::Utf8, "\xF0\x9F\x98\x80\x80", "\x80", 1,
                   kExact, 5}),
    CaseName());

// One ReplaceEvery vector; replacement may be empty, which deletes each match.
struct ReplaceCase {
    const char* name;
    CodePage codePage;
    std::string text;
    std::string needle;
    std::string replacement;
    CaseSensitivity sensitivity;
    std::string expected;
};

class ReplaceEveryTest : public ::testing::TestWithParam<ReplaceCase> {};

// "aaa" with "aa" gives "ba", because the scan resumes after each match and never overlaps. The
// replacement is never searched, so "a" to "aa" does not loop. In the 936 straddle case, only the
// character A1 A1 at 3 is replaced, giving "\xB0\xA1Z\xA1".
TEST_P(ReplaceEveryTest, ReplacesFromLeftToRightWithoutOverlap) {
    const ReplaceCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    EXPECT_EQ(ReplaceEvery(c.text, c.needle, c.replacement, c.sensitivity), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceEveryTest,
    ::testing::Values(
        ReplaceCase{"NoOverlap", CodePage::Utf8, "aaa", "aa", "b", kExact, "ba"},
        ReplaceCase{"Adjacent", CodePage::Utf8, "abab", "ab", "X", kExact, "XX"},
        ReplaceCase{"ReplacementNotSearchedAgain", CodePage::Utf8, "ab", "a", "aa", kExact, "aab"},
        ReplaceCase{"Longer", CodePage::Utf8, "x.y.z", ".", "---", kExact, "x---y---z"},
        ReplaceCase{"Deleting", CodePage::Utf8, "a, b, c", ", ", "", kExact, "abc"},
        ReplaceCase{"NothingFound", CodePage::Utf8, "abc", "d", "X", kExact, "abc"},
        ReplaceCase{"EmptyNeedle", CodePage::Utf8, "abc", "", "X", kExact, "abc"},
        ReplaceCase{"EmptyText", CodePage::Utf8, "", "a", "X", kExact, ""},
        ReplaceCase{"WholeText", CodePage::Utf8, "abc", "abc", "", kExact, ""},
        ReplaceCase{"IgnoringCase", CodePage::Utf8, "Abc aBC abd", "ABC", "x", kIgnore, "x x abd"},
        ReplaceCase{"ExactCase", CodePage::Utf8, "Abc aBC abc", "abc", "x", kExact, "Abc aBC x"},
        ReplaceCase{"Utf8Characters", CodePage::Utf8, "中文中", "中", "Z", kExact, "Z文Z"},
        ReplaceCase{"Utf8InnerBytesStay", CodePage::Utf8, "中文", "\xB8\xAD", "Z", kExact, "中文"},
        ReplaceCase{"GbkStraddleStays", CodePage::Gbk, "\xB0\xA1\xA1\xA1\xA1", "\xA1\xA1", "Z",
                    kExact, "\xB0\xA1Z\xA1"},
        ReplaceCase{"GbkTrailLetterStays", CodePage::Gbk,
                    "\x81"
                    "aA",
                    "a", "-", kIgnore,
                    "\x81"
                    "a-"}),
    CaseName());

// --- Against the plain walk ------------------------------------------------------------------

// The search as the plain definition reads: every character start of the whole text from the
// first, compared with the needle by EqualText, the end on a character boundary too.
std::vector<bool> CharacterStarts(std::string_view text) {
    std::vector<bool> starts(text.size() + 1, false);
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
        starts[pos] = true;
    }
    starts[text.size()] = true;
    return starts;
}

std::size_t PlainFind(std::string_view text, const std::vector<bool>& starts,
                      std::string_view needle, std::size_t from, CaseSensitivity sensitivity) {
    // Brute force: every position from 'from' on, accepted only when both its first byte and the
    // byte after its last are character starts.
    for (std::size_t pos = from; pos + needle.size() <= text.size(); ++pos) {
        if (starts[pos] && starts[pos + needle.size()] &&
            EqualText(text.substr(pos, needle.size()), needle, sensitivity)) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::int64_t PlainSearch(std::string_view text, std::string_view needle, std::int64_t start,
                         CaseSensitivity sensitivity) {
    // Converts 1-based to 0-based, treating any start of 1 or less as 0. A start past the last
    // byte returns -1 before the empty-needle rule. That rule returns 1, matching the table.
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (from >= text.size()) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    const std::size_t found = PlainFind(text, CharacterStarts(text), needle, from, sensitivity);
    return found == std::string_view::npos ? -1 : static_cast<std::int64_t>(found) + 1;
}

std::string PlainReplace(std::string_view text, std::string_view needle,
                         std::string_view replacement, CaseSensitivity sensitivity) {
    // An empty needle would match everywhere and never advance, so it returns the text unchanged,
    // like an empty text does.
    if (text.empty() || needle.empty()) {
        return std::string(text);
    }
    const std::vector<bool> starts = CharacterStarts(text);
    std::string result;
    std::size_t copied = 0;
    // Each search resumes at copied, just past the previous match, so matches never overlap.
    // Boundaries come from the original text, so the inserted replacement is never searched.
    for (std::size_t found = PlainFind(text, starts, needle, 0, sensitivity);
         found != std::string_view::npos;
         found = PlainFind(text, starts, needle, copied, sensitivity)) {
        result.append(text.substr(copied, found - copied)).append(replacement);
        copied = found + needle.size();
    }
    // Whatever follows the last match is copied unchanged.
    return result.append(text.substr(copied));
}

// Bytes that make every kind of boundary likely: letters of both cases, lead, trail and lone
// bytes of both code pages.
std::string RandomText(std::mt19937& random, std::size_t length) {
    static constexpr char kBytes[] = {'a',    'A',    'b',    'B',    'x',    '[',
                                      '\xE4', '\xB8', '\xAD', '\xC3', '\xA9', '\x80',
                                      '\xB0', '\xA1', '\x81', '\xF0', '\x9F', '\x98'};
    // KBytes is a brace-initialised array with no terminating zero, so sizeof counts exactly its
    // 18 entries.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
    std::string text(length, ' ');
    for (char& c : text) {
        c = kBytes[pick(random)];
    }
    return text;
}

class SearchAgreesWithPlainWalk : public ::testing::TestWithParam<CodePage> {};

TEST_P(SearchAgreesWithPlainWalk, OnRandomTextsAndNeedles) {
    const CodePageScope scope(GetParam());
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> textLength(0, 40);
    std::uniform_int_distribution<std::size_t> needleLength(1, 4);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(random, textLength(random));
        // Half the needles are taken from the text, case flipped at random, so most rounds match.
        std::string needle = RandomText(random, needleLength(random));
        // On even rounds the needle is cut from the text, so a match exists at least by bytes.
        // Every fourth round it is uppercased, so an exact search may miss while an ignoring-case
        // search must still agree.
        if (round % 2 == 0 && text.size() >= needle.size()) {
            const std::size_t at =
                std::uniform_int_distribution<std::size_t>(0, text.size() - needle.size())(random);
            needle = text.substr(at, needle.size());
            if (round % 4 == 0) {
                needle = ToAsciiUpper(needle);
            }
        }
        // Starts run from 0 to size + 1, covering starts below 1 and past the end.
        const std::int64_t start = std::uniform_int_distribution<std::int64_t>(
            0, static_cast<std::int64_t>(text.size()) + 1)(random);
        for (const CaseSensitivity sensitivity : {kExact, kIgnore}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", start " << start);
            // ASSERT stops the test at the first disagreement instead of reporting every later
            // round.
            ASSERT_EQ(SearchForward(text, needle, start, sensitivity),
                      PlainSearch(text, needle, start, sensitivity));
            ASSERT_EQ(ReplaceEvery(text, needle, "<>", sensitivity),
                      PlainReplace(text, needle, "<>", sensitivity));
        }
    }
}

// Ignoring case the text is searched in folded blocks: matches across their borders and deep in
// long runs of two-byte characters are found like any other.
TEST_P(SearchAgreesWithPlainWalk, OnLongTexts) {
    const CodePageScope scope(GetParam());
    // Longer than the needles looked for directly, planted now and then.
    const std::string longNeedle = "x\xB0\xA1\xB0\xA1"
                                   "aBa" +
                                   std::string(30, 'b') + "\xE4\xB8\xAD";
    std::mt19937 random(7);
    std::string text;
    // Each chunk adds 11 random bytes and three B0 A1 characters, with "aBa" every fifth chunk.
    // The 9000 chunks make a text well over 100000 bytes.
    for (int i = 0; i < 9000; ++i) {
        text += RandomText(random, 11) + "\xB0\xA1\xB0\xA1\xB0\xA1" + (i % 5 == 0 ? "aBa" : "") +
                (i % 97 == 0 ? longNeedle : "");
    }
    // "\xA1\xB0" can only straddle two characters, and "\xB0\xA1\xB0" and "x\xE4\xB8" end inside
    // one, so all three match only by bytes.
    for (const std::string& needle :
         {std::string("aba"), std::string("ABA"), std::string("\xA1\xB0"),
          std::string("\xB0\xA1\xB0"), std::string("x\xE4\xB8"), longNeedle,
          ToAsciiUpper(longNeedle)}) {
        for (const CaseSensitivity sensitivity : {kExact, kIgnore}) {
            // The last start leaves 40 bytes, too few for the 41-byte needle.
            for (const std::int64_t start : {std::int64_t{1}, std::int64_t{32768},
                                             static_cast<std::int64_t>(text.size()) - 40}) {
                SCOPED_TRACE(needle + " from " + std::to_string(start));
                EXPECT_EQ(SearchForward(text, needle, start, sensitivity),
                          PlainSearch(text, needle, start, sensitivity));
            }
            EXPECT_EQ(ReplaceEvery(text, needle, "#", sensitivity),
                      PlainReplace(text, needle, "#", sensitivity));
        }
    }
}

// Short and long needles are searched for in different ways; both find every place.
TEST(SearchForwardLongText, FindsAMatchAtEveryPlace) {
    const std::string shortNeedle = "aBcD";
    const std::string longNeedle = "aBcD-" + std::string(40, 'E') + "-fGh";
    for (const std::string& needle : {shortNeedle, longNeedle}) {
        const std::string folded = ToAsciiLower(needle);
        for (std::size_t power = 1024; power <= (256u << 10); power *= 2) {
            for (const std::size_t at : {power - 2, power - 1, power, power + 1}) {
                std::string text(300u << 10, 'x');
                text.replace(at, needle.size(), needle);
                SCOPED_TRACE(needle + " at " + std::to_string(at));
                const auto expected = static_cast<std::int64_t>(at) + 1;
                EXPECT_EQ(SearchForward(text, ToAsciiUpper(needle), 1, kIgnore), expected);
                EXPECT_EQ(SearchForward(text, needle, 1, kExact), expected);
                // Removing the lowercased needle ignoring case must delete exactly the planted
                // copy and leave only 'x'.
                EXPECT_EQ(ReplaceEvery(text, folded, "", kIgnore),
                          std::string(text.size() - needle.size(), 'x'));
            }
        }
    }
}

// Gives the code-page instances readable names instead of numeric indices.
INSTANTIATE_TEST_SUITE_P(CodePages, SearchAgreesWithPlainWalk,
                         ::testing::Values(CodePage::Utf8, CodePage::Gbk),
                         [](const ::testing::TestParamInfo<CodePage>& param) {
                             return param.param == CodePage::Utf8 ? "Utf8" : "Gbk";
                         });

} // namespace
} // namespace quorvel::text
