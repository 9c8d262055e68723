/*
 * Tests the notes search, which reports each matching line with the label of the section holding
 * it, the line's number and start offset within that section's text, the line itself and the
 * offset of every match in it. Each fixed case runs three ways: SearchContent on the whole text,
 * SearchDocument on a seeded file, and SearchContentInPieces with pieces of a few bytes. All three
 * must render the same lines. Further tests cover shown text standing in for a section, cancelling
 * before and during a search, a sink that stops it, unreadable paths, counting across large
 * pieces, and SearchLabelText on a lone text.
 */
#include "store/NotesSearch.h"

#include "DocumentTestSupport.h"

#include <atomic>
#include <sys/stat.h>

namespace quorvel::testing {
namespace {

using store::LineMatch;
using store::SearchOutcome;
using store::SearchQuery;
using text::CaseSensitivity;

// A matching line as label|line number|line start|line|match starts; "-" for no label.
std::string Render(const LineMatch& match) {
    // Starts are offsets within the line, not the document: "intro x" matching "x" renders 6.
    std::string starts;
    for (const std::size_t start : match.matchStarts) {
        starts += (starts.empty() ? "" : ",") + std::to_string(start);
    }
    // An absent label renders as "-", which keeps text before the first header apart from the
    // empty label, which renders as nothing, as in "|1|0|foo|0".
    return (match.label ? *match.label : "-") + "|" + std::to_string(match.lineNumber) + "|" +
           std::to_string(match.lineStart) + "|" + std::string(match.line) + "|" + starts;
}

// Outcome starts as Searched; each helper overwrites it with what the search returned.
struct Collected {
    SearchOutcome outcome = SearchOutcome::Searched;
    std::vector<std::string> lines;
};

// The sink keeps a reference to lines and returns true so the search goes on to the next match.
store::MatchSink Into(std::vector<std::string>& lines) {
    return [&lines](const LineMatch& match) {
        lines.push_back(Render(match));
        return true;
    };
}

// A default SearchControl passes no cancel flag and no shown text; tests fill it as {cancel flag,
// shown text}.
Collected InContent(std::string_view content, const SearchQuery& query,
                    const store::SearchControl& control = {}) {
    Collected got;
    got.outcome = store::SearchContent(content, query, Into(got.lines), control);
    return got;
}

// The content is handed over pieceSize bytes at a time, so the search must carry state across
// pieces.
Collected InPieces(std::string_view content, std::size_t pieceSize, const SearchQuery& query) {
    Collected got;
    got.outcome = store::SearchContentInPieces(content, pieceSize, query, Into(got.lines));
    return got;
}

Collected InFile(const std::string& path, const SearchQuery& query,
                 const store::SearchControl& control = {}) {
    Collected got;
    got.outcome = store::SearchDocument(path, query, Into(got.lines), control);
    return got;
}

struct SearchCase {
    const char* name;
    std::string content;
    std::string needle;
    std::vector<std::string> lines;
    // Exact case and UTF-8 are the defaults, so most cases name neither.
    CaseSensitivity sensitivity = CaseSensitivity::Exact;
    CodePage codePage = CodePage::Utf8;
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class SearchCases : public DocumentTest, public ::testing::WithParamInterface<SearchCase> {};

// Every case is searched whole, from a file, and handed over in pieces of a few bytes, so that
// a header line, a break or a zero byte across the edge of a piece changes nothing.
TEST_P(SearchCases, FindsTheLinesOfEachLabelsText) {
    const SearchCase& c = GetParam();
    const CodePageScope codePage(c.codePage);
    const SearchQuery query{c.needle, c.sensitivity};
    const Collected whole = InContent(c.content, query);
    // The outcome is checked on the whole-text search only; the file and piece searches are
    // compared on lines.
    EXPECT_EQ(whole.outcome, SearchOutcome::Searched);
    EXPECT_EQ(whole.lines, c.lines);
    Seed(c.content);
    EXPECT_EQ(InFile(path_, query).lines, c.lines);
    // Pieces of 1, 2, 3 and 7 bytes put each break, header, zero byte and multibyte character
    // across an edge.
    for (const std::size_t pieceSize : {1, 2, 3, 7}) {
        SCOPED_TRACE(pieceSize);
        EXPECT_EQ(InPieces(c.content, pieceSize, query).lines, c.lines);
    }
}

const SearchCase kSearchCases[] = {
    {"BeforeTheFirstHeader",
     "intro x\r\nmore\r\n[#a]\r\nx\r\n",
     "x",
     {"-|1|0|intro x|6", "a|1|0|x|0"}},
    {"OwnTextWithoutHeaders", "x\r\nyx", "x", {"-|1|0|x|0", "-|2|3|yx|1"}},
    {"HeaderLinesNeverMatch", "[#find]\r\nnothing\r\n[#b]\r\nfind me", "find", {"b|1|0|find me|0"}},
    {"QuotedHeadersAreText",
     "[#a]\r\nsee [#x] here\r\na[#x]\r\n[#x]\r\nx text",
     "[#x]",
     {"a|1|0|see [#x] here|4", "a|2|15|a[#x]|1"}},
    {"QuotedHeaderDoesNotStealTheLabel",
     "[#a]\r\nquote [#b]\r\n[#b]\r\nbody\r\n",
     "b",
     {"a|1|0|quote [#b]|8", "b|1|0|body|0"}},
    {"LfBreaks",
     "[#a]\nfoo\nbar foo\n[#b]\nfoo",
     "foo",
     {"a|1|0|foo|0", "a|2|4|bar foo|4", "b|1|0|foo|0"}},
    {"CrLfBreaks",
     "[#a]\r\nfoo\r\nbar foo\r\n[#b]\r\nfoo\r\n",
     "foo",
     {"a|1|0|foo|0", "a|2|5|bar foo|4", "b|1|0|foo|0"}},
    {"LoneCrStaysInTheLine", "[#a]\r\nfoo\rfoo\r", "foo", {"a|1|0|foo\rfoo\r|0,4"}},
    {"EmptyLinesCounted", "[#a]\n\n\n\nfoo", "foo", {"a|4|3|foo|0"}},
    {"ZeroByteEndsTheText",
     "[#a]\r\nfoo\r\n[#b]\r\nfoo\0foo\r\nfoo\r\n"s,
     "foo",
     {"a|1|0|foo|0", "b|1|0|foo|0"}},
    {"ZeroByteInOwnTextEndsItAndTheListing", "foo\0foo\r\n[#a]\r\nfoo"s, "foo", {"-|1|0|foo|0"}},
    {"ZeroByteBeforeALaterHeader", "[#a]\r\nfoo\r\n\0\r\n[#b]\r\nfoo"s, "foo", {"a|1|0|foo|0"}},
    {"CtrlZEndsTheListingNotTheText",
     "[#a]\r\nfoo\x1a foo\r\n[#b]\r\nfoo",
     "foo",
     {"a|1|0|foo\x1a foo|0,5"}},
    {"LabelListedTwiceSearchedOnce",
     "[#a]\r\nfoo\r\n[#a]\r\nfoo again\r\n[#b]\r\nfoo",
     "foo",
     {"a|1|0|foo|0", "b|1|0|foo|0"}},
    {"ListedLabelReadPastTheListingEnd", "[#a]x\r\n\0\r\n[#a]]\r\nfoo"s, "foo", {"a]|1|0|foo|0"}},
    {"LineNotEndingInBracketHasNoText", "[#a] x\r\nfoo\r\n", "foo", {}},
    {"EmptyLabel", "[#]\r\nfoo", "foo", {"|1|0|foo|0"}},
    {"MatchesDoNotOverlap", "[#a]\r\naaaaa", "aa", {"a|1|0|aaaaa|0,2"}},
    {"NeedleWithALineBreakMatchesNothing", "[#a]\r\nfoo\r\nbar", "foo\r\nbar", {}},
    {"ExactCase", "[#a]\r\nFoo foo", "foo", {"a|1|0|Foo foo|4"}},
    {"IgnoringAsciiCase",
     "[#a]\r\nFoo fOO\r\n[#B]\r\nfoo",
     "FOO",
     {"a|1|0|Foo fOO|0,4", "B|1|0|foo|0"},
     CaseSensitivity::IgnoreAsciiCase},
    {"Utf8NeverInsideACharacter", "[#a]\r\n\xe4\xb8\xad\xe6\x96\x87\r\n", "\xb8\xad", {}},
    {"Utf8WholeCharacters",
     "[#a]\r\n\xe4\xb8\xad\xe6\x96\x87\r\n",
     "\xe6\x96\x87",
     {"a|1|0|\xe4\xb8\xad\xe6\x96\x87|3"}},
    {"GbkNeverInsideACharacter",
     "[#a]\r\n\xb1\xea\xc7\xa9\r\n",
     "\xea\xc7",
     {},
     CaseSensitivity::Exact,
     CodePage::Gbk},
    {"GbkTrailByteIsNoLetter",
     "[#a]\r\n\x81\x41 A\r\n",
     "a",
     {"a|1|0|\x81\x41 A|3"},
     CaseSensitivity::IgnoreAsciiCase,
     CodePage::Gbk},
    {"GbkWholeCharacters",
     "[#\xb1\xea]\r\n\xb1\xea\xc7\xa9\r\n",
     "\xc7\xa9",
     {"\xb1\xea|1|0|\xb1\xea\xc7\xa9|2"},
     CaseSensitivity::Exact,
     CodePage::Gbk},
};

INSTANTIATE_TEST_SUITE_P(Cases, SearchCases, ::testing::ValuesIn(kSearchCases), CaseName());

class SearchControls : public DocumentTest {};

TEST_F(SearchControls, ShownTextTakesThePlaceOfItsSection) {
    const std::string content = "[#a]\nfoo on disk\n[#b]\nfoo\n";
    // Section a's disk text is never reported: "typed foo\nfoo" gives two lines, the second
    // starting at 10, just after "typed foo\n".
    const store::ShownText shown{"a", "typed foo\nfoo"};
    const SearchQuery query{"foo"};
    const std::vector<std::string> expected = {"a|1|0|typed foo|6", "a|2|10|foo|0", "b|1|0|foo|0"};
    EXPECT_EQ(InContent(content, query, {nullptr, &shown}).lines, expected);
    Seed(content);
    EXPECT_EQ(InFile(path_, query, {nullptr, &shown}).lines, expected);
    // A label the document does not hold adds nothing.
    const store::ShownText elsewhere{"c", "foo"};
    EXPECT_EQ(InContent(content, query, {nullptr, &elsewhere}).lines,
              (std::vector<std::string>{"a|1|0|foo on disk|0", "b|1|0|foo|0"}));
}

TEST_F(SearchControls, CancelledBeforeTheStartHandsOnNothing) {
    // The flag is set before the search starts, so not even the first match reaches the sink.
    const std::atomic<bool> cancelled = true;
    const Collected got = InContent("[#a]\r\nfoo", SearchQuery{"foo"}, {&cancelled, nullptr});
    EXPECT_EQ(got.outcome, SearchOutcome::Cancelled);
    EXPECT_TRUE(got.lines.empty());
}

// Cancelling from another thread is seen at the next piece; set from the sink here, so the
// moment is known.
TEST_F(SearchControls, CancelledPartWayStopsAtTheNextPiece) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Nine-byte "foo line\n" lines to over 3 MiB make every line match and make the file span
    // several pieces.
    std::string content = "[#a]\n";
    while (content.size() < 3 * kMiB) {
        content += "foo line\n";
    }
    Seed(content);
    std::atomic<bool> cancelled = false;
    std::size_t calls = 0;
    const auto sink = [&](const LineMatch&) {
        ++calls;
        // Setting the flag at the first match fixes when cancelling happens, so the count of
        // matches handed on can be bounded.
        cancelled = true;
        return true;
    };
    EXPECT_EQ(store::SearchDocument(path_, SearchQuery{"foo"}, sink, {&cancelled, nullptr}),
              SearchOutcome::Cancelled);
    EXPECT_GT(calls, 0U);
    // Nine-byte lines in one mebibyte number 116508; two more allow for lines cut by the piece's
    // edges.
    EXPECT_LT(calls, kMiB / 9 + 2); // no more than one piece's lines
}

// Returning false ends the search after the first match, yet the outcome stays Searched, not
// Cancelled.
TEST_F(SearchControls, SinkStopsTheSearch) {
    std::size_t calls = 0;
    const auto sink = [&](const LineMatch&) {
        ++calls;
        return false;
    };
    EXPECT_EQ(store::SearchContent("[#a]\nfoo\nfoo\n[#b]\nfoo", SearchQuery{"foo"}, sink),
              SearchOutcome::Searched);
    EXPECT_EQ(calls, 1U);
}

TEST_F(SearchControls, UnreadableDocuments) {
    // Nothing is seeded, so path_ names no file; a folder and a FIFO are unreadable as well.
    EXPECT_EQ(InFile(path_, SearchQuery{"foo"}).outcome, SearchOutcome::Unreadable); // missing
    EXPECT_EQ(InFile(dir_.path(), SearchQuery{"foo"}).outcome, SearchOutcome::Unreadable);
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(InFile(fifo, SearchQuery{"foo"}).outcome, SearchOutcome::Unreadable);
}

// Line numbers and starts keep counting across the pieces a large document is read in.
TEST_F(SearchControls, LinesCountedAcrossPieces) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::string content = "[#a]\r\n";
    std::size_t lines = 0;
    // Eleven-byte filler lines push the matching line past 2 MiB, so its number and start are
    // counted across piece edges.
    while (content.size() < 2 * kMiB + 100) {
        content += "some text\r\n";
        ++lines;
    }
    // Taking off the six bytes of "[#a]\r\n" makes the start relative to section a's text; the
    // line number is lines + 1 because the filler lines come first.
    const std::size_t lineStart = content.size() - 6;
    content += "x foo\r\n[#b]\r\nfoo";
    Seed(content);
    const std::vector<std::string> expected = {"a|" + std::to_string(lines + 1) + "|" +
                                                   std::to_string(lineStart) + "|x foo|2",
                                               "b|1|0|foo|0"};
    EXPECT_EQ(InFile(path_, SearchQuery{"foo"}).lines, expected);
}

TEST(SearchLabelText, SearchesTheTextAlone) {
    std::vector<std::string> lines;
    EXPECT_TRUE(
        store::SearchLabelText("a", "[#foo]\r\nfoo\r\nFOO", SearchQuery{"foo"}, Into(lines)));
    EXPECT_EQ(lines, (std::vector<std::string>{"a|1|0|[#foo]|2", "a|2|8|foo|0", "a|3|13|FOO|0"}));
}

} // namespace
} // namespace quorvel::testing
