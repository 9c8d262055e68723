/*
 * Checks that ReadLabelsAndSection, which gives a document's labels and one labelled section in a
 * single read, returns exactly what ListLabels and ReadSection return when each reads the file on
 * its own. Every document is read at each chunk size in kChunks, so no result can depend on where
 * a piece edge falls. Fixed cases cover break forms, header look-alikes, zero bytes and the
 * end-of-file mark. Random documents built from the format's significant bytes cover the rest, and
 * a missing file or a folder must give no labels and no section.
 */
#include "store/LabelsAndSection.h"

#include "DocumentTestSupport.h"

#include <array>
#include <random>

namespace quorvel::testing {
namespace {

using store::LabelsAndSection;
using store::ReadLabelsAndSection;

// Pieces as small as one byte put every line, header and break across piece boundaries; the
// default piece holds these documents whole.
constexpr std::array<std::size_t, 6> kChunks = {1, 2, 3, 5, 16, store::kLabelsAndSectionChunk};

// The one pass must agree with ListLabels and ReadSection, each reading the file on its own.
void ExpectSameAsSeparateReads(const std::string& path, const Text& label,
                               const std::string& context) {
    // The separate reads are taken once, before the loop, so every chunk size is compared against
    // the same reference.
    const std::vector<Text> labels = store::ListLabels(path);
    const store::SectionRead section = store::ReadSection(path, label);
    for (const std::size_t chunk : kChunks) {
        const LabelsAndSection both = ReadLabelsAndSection(path, label, chunk);
        EXPECT_EQ(both.labels, labels) << context << " chunk " << chunk;
        EXPECT_EQ(both.section.found, section.found) << context << " chunk " << chunk;
        EXPECT_EQ(both.section.text, section.text) << context << " chunk " << chunk;
        EXPECT_EQ(both.section.lineBreak, section.lineBreak) << context << " chunk " << chunk;
    }
}

struct OnePassCase {
    const char* name;
    std::string bytes;
    Text label;
};

// Reported parameters then show only the case name instead of the raw document bytes.
void PrintTo(const OnePassCase& c, std::ostream* os) {
    *os << c.name;
}

// The zero-byte cases pass an explicit length to std::string so the bytes after the embedded zero
// are kept.
const OnePassCase kCases[] = {
    {"MiddleSection", "[#a]\r\none\r\n[#b]\r\ntwo\r\n[#c]\r\nthree", "b"},
    {"FirstSection", "[#a]\r\none\r\n[#b]\r\ntwo", "a"},
    {"LastSectionWithFinalBreak", "[#a]\r\none\r\n[#b]\r\ntwo\r\n", "b"},
    {"LfOnly", "[#a]\none\n[#b]\ntwo\nlines\n[#c]\n", "b"},
    {"EmptySectionBeforeNextHeader", "[#a]\r\n[#b]\r\ntwo", "a"},
    {"BlankLineSection", "[#a]\n\n[#b]\ntwo", "a"},
    {"CrLineSection", "[#a]\r\n\r\n[#b]\r\ntwo", "a"},
    {"HeaderAtEndWithoutBreak", "[#a]\r\none\r\n[#b]", "b"},
    {"LfHeaderAtEndWithoutBreak", "[#a]\none\r\ntwo\n[#b]", "b"},
    {"Missing", "[#a]\r\none", "b"},
    {"OnlyOtherCase", "[#A]\r\none", "a"},
    {"HeaderQuotedInsideALine", "[#a]\r\nsee [#b]\r\n[#b]\r\nreal", "b"},
    {"HeaderWithTextAfterIt", "[#b] not a header\r\n[#b]\r\nreal", "b"},
    {"DuplicateLabelFirstWins", "[#b]\r\nfirst\r\n[#b]\r\nsecond", "b"},
    {"TextBeforeFirstHeader", "preface\r\n[#a]\r\none", "a"},
    {"HeaderishLineEndsSection", "[#a]\r\none\r\n[#not closed\r\nmore", "a"},
    {"ZeroByteInSection", std::string("[#a]\r\non\0e\r\n[#b]\r\ntwo", 22), "a"},
    {"ZeroByteBeforeSection", std::string("[#a]\r\n\0\r\n[#b]\r\ntwo", 19), "b"},
    {"EndOfFileMarkStopsListingOnly", "[#a]\r\none\x1a\r\n[#b]\r\ntwo", "b"},
    {"LoneCrIsNoBreak", "[#a]\rtext\r\n[#b]\r\ntwo", "b"},
    {"EmptyLabel", "[#]\r\nnothing named\r\n[#a]\r\none", ""},
    {"Chinese", "[#标签]\r\n会议记录\r\n[#项目]\r\n进度", "项目"},
    {"EmptyFile", "", "a"},
};

// The fixture supplies Seed and path_; the parameter interface runs each kCases entry as its own
// test.
class OnePass : public DocumentTest, public ::testing::WithParamInterface<OnePassCase> {};

TEST_P(OnePass, GivesWhatListLabelsAndReadSectionGive) {
    const OnePassCase& c = GetParam();
    Seed(c.bytes);
    ExpectSameAsSeparateReads(path_, c.label, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, OnePass, ::testing::ValuesIn(kCases), CaseName());

TEST_F(DocumentTest, OnePassOfAMissingFileOrAFolderFindsNothing) {
    // Nothing is seeded in this test, so path_ names no file; the fixture's folder is the second
    // path.
    for (const std::string& path : {path_, dir_.path()}) {
        const LabelsAndSection both = ReadLabelsAndSection(path, "a", 4);
        EXPECT_TRUE(both.labels.empty()) << path;
        EXPECT_FALSE(both.section.found) << path;
    }
}

// Documents made of the bytes that matter to the format, against the separate reads.
TEST_F(DocumentTest, OnePassAgreesWithSeparateReadsOnRandomDocuments) {
    // The format reacts to header openings and closings, each break form, the zero byte and 0x1a,
    // and whole headers are added so that random joins often make and split headers.
    constexpr std::array<std::string_view, 12> kPieces = {
        "[#",   "a",        "b",     "]", "\r", "\n", "\r\n", "x", std::string_view("\0", 1),
        "\x1a", "[#a]\r\n", "[#b]\n"};
    // A fixed seed builds the same 400 documents on every run, so a failure reported by round
    // number can be reproduced.
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        // From zero to 39 pieces; zero pieces gives the empty file.
        const int pieces = static_cast<int>(random() % 40);
        for (int i = 0; i < pieces; ++i) {
            bytes.append(kPieces[random() % kPieces.size()]);
        }
        WriteBytes(path_, bytes);
        // The empty label is searched too, since "[#]" and other header-like joins list as empty
        // labels.
        for (const Text label : {"a", "b", ""}) {
            ExpectSameAsSeparateReads(path_, label, "round " + std::to_string(round));
        }
        if (HasFailure()) {
            break; // one document that differs says enough
        }
    }
}

} // namespace
} // namespace quorvel::testing
