#include "DocumentTestSupport.h"
#include "store/FileView.h"

#include <functional>
#include <sys/stat.h>

namespace quorvel::testing {
namespace {

struct ListCase {
    const char* name;
    std::string file;
    std::vector<Text> labels;
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ListLabelsCases : public DocumentTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListLabelsCases, ListsTheHeaderLines) {
    Seed(GetParam().file);
    EXPECT_EQ(store::ListLabels(path_), GetParam().labels);
}

const ListCase kListCases[] = {
    {"FileOrderWithDuplicates", "[#b]\r\none\r\n[#a]\r\ntwo\r\n[#b]\r\n", {"b", "a", "b"}},
    {"LfBreaks", "[#a]\none\n[#b]\n", {"a", "b"}},
    {"EmptyLabels", "[#\r\n[#x\r\n[#]\r\n", {"", "", ""}},
    {"BytesAfterTheBracket", "[#a] x\r\n", {"a] "}},
    {"LastByteDroppedWhateverItIs", "[#abc\r\n", {"ab"}},
    {"LastLineWithoutBreak", "text\r\n[#last]", {"last"}},
    {"OnlyAtLineStart", "x[#a]\r\n [#b]\r\ntext [#c]\r\n#[d]\r\n[x#e]\r\n", {}},
    {"ZeroByteEndsTheListing", "[#a]\r\n[#b]\0\r\n[#c]\r\n"s, {"a", "b"}},
    {"ZeroByteAtLineStart", "[#a]\r\n\0[#b]\r\n"s, {"a"}},
    {"CtrlZEndsTheListing", "[#a]\r\n[#b]\x1a\r\n[#c]\r\n", {"a", "b"}},
    {"CtrlZInsideTheHeaderLine", "[#ab\x1a]\r\n", {"a"}},
    {"OneCrBeforeLfBelongsToTheBreak", "[#a]\r\r\n[#b]\r\n", {"a]", "b"}},
    {"CrAtEndOfFileIsPartOfTheLine", "[#a]\r", {"a]"}},
    {"CrBeforeZeroByteIsPartOfTheLine", "[#a]\r\0"s, {"a]"}},
    {"LoneCrDoesNotEndALine", "[#a]\r[#b]\r\n", {"a]\r[#b"}},
    {"Gbk2ByteCharactersKept", "[#\xb1\xea\xc7\xa9]\r\n", {"\xb1\xea\xc7\xa9"}},
    {"EmptyFile", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListLabelsCases, ::testing::ValuesIn(kListCases), CaseName());

class ListLabelsFile : public DocumentTest {};

TEST_F(ListLabelsFile, MissingFileOrDirectoryHasNoLabels) {
    EXPECT_TRUE(store::ListLabels(path_).empty());
    EXPECT_TRUE(store::ListLabels(dir_.path()).empty());
}

// The file is read in pieces; a header line, its CR LF or a stopping byte that straddles the
// edge of a piece must list as if the file were read whole.
TEST_F(ListLabelsFile, LinesAcrossReadBoundaries) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    for (std::size_t headerAt = kMiB - 8; headerAt <= kMiB + 1; ++headerAt) {
        SCOPED_TRACE(headerAt);
        const std::string before = std::string(headerAt - 1, 'x') + "\n";
        WriteBytes(path_, before + "[#ab]\r\n[#c]\r\n");
        EXPECT_EQ(store::ListLabels(path_), (std::vector<Text>{"ab", "c"}));
        WriteBytes(path_, before + "[#ab]\0[#c]\r\n"s);
        EXPECT_EQ(store::ListLabels(path_), std::vector<Text>{"ab"});
        WriteBytes(path_, std::string(headerAt, 'x') + "[#no]\r\n[#c]\r\n");
        EXPECT_EQ(store::ListLabels(path_), std::vector<Text>{"c"});
    }
}

TEST_F(ListLabelsFile, HeaderLineLongerThanAReadPiece) {
    const std::string label(3 * (std::size_t{1} << 20) + 17, 'L');
    WriteBytes(path_, std::string(5000, 'y') + "\r\n[#" + label + "]\r\n[#next]");
    EXPECT_EQ(store::ListLabels(path_), (std::vector<Text>{label, "next"}));
}

// Files are read through a buffer each thread keeps. A sink that lists another file while it
// holds a piece of the first must still be handed that piece unchanged.
TEST_F(ListLabelsFile, ListingInsideAStreamLeavesTheStreamedPieceAlone) {
    std::string streamed;
    for (int line = 0; streamed.size() < (std::size_t{1} << 19); ++line) {
        streamed += "line " + std::to_string(line) + "\r\n";
    }
    WriteBytes(path_, streamed);
    const Text other = dir_.File("other.txt");
    WriteBytes(other, std::string(1 << 18, 'o') + "\n[#o]\r\n");

    Text received;
    const store::StreamOutcome outcome =
        store::StreamWholeDocument(path_, [&](std::string_view piece) {
            EXPECT_EQ(store::ListLabels(other), std::vector<Text>{"o"});
            received.append(piece);
            return true;
        });
    EXPECT_EQ(outcome, store::StreamOutcome::Done);
    EXPECT_EQ(received, streamed);
}

// Start-up lists most documents in one opening each; what it gives must be what StampOf and
// ListLabels give, and anything it does not handle is left to them.
TEST_F(ListLabelsFile, OneOpeningGivesWhatStampOfAndListLabelsGive) {
    struct Case {
        const char* name;
        std::function<void(const Text&)> make;
        bool handled;
    };
    const Case cases[] = {
        {"Small", [](const Text& p) { WriteBytes(p, "x\r\n[#a]\r\none\r\n[#b]\r\n"); }, true},
        {"Empty", [](const Text& p) { WriteBytes(p, ""); }, true},
        {"StopsAtZero", [](const Text& p) { WriteBytes(p, "[#a]\r\n\0[#b]\r\n"s); }, true},
        {"Missing", [](const Text&) {}, false},
        {"Directory", [](const Text& p) { std::filesystem::create_directory(p); }, false},
        {"Fifo", [](const Text& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"AsLargeAsMapped",
         [](const Text& p) { WriteBytes(p, std::string(store::kMappedPieceSize, 'x') + "\n[#a]"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text path = dir_.File(c.name);
        c.make(path);
        const std::optional<store::StampedLabels> listed = store::ListSmallFileLabels(path);
        ASSERT_EQ(listed.has_value(), c.handled);
        if (listed) {
            EXPECT_EQ(listed->stamp, store::StampOf(path));
            EXPECT_EQ(listed->labels, store::ListLabels(path));
        }
    }
}

// A text holds a header line when saving it into a section would split it: any line that begins
// with "[#", as a listing counts them, wherever it stands in the text.
TEST(HoldsHeaderLine, TellsTextsThatWouldSplitFromOnesThatStayOneSection) {
    struct Case {
        Text text;
        bool holds;
    };
    const Case cases[] = {
        {"", false},
        {"plain\r\ntext", false},
        {"x [#a] y", false},
        {"[#a", true},
        {"[#a]x", true},
        {"[#a]", true},
        {"one\r\n[#b]", true},
        {"one\n[#b]\ntwo", true},
        {"\xE4\xB8\xAD\r\n[#\xE4\xB8\xAD]\r\n", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store::HoldsHeaderLine(c.text), c.holds) << c.text;
    }
}

} // namespace
} // namespace quorvel::testing
