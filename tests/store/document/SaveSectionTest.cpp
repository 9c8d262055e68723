/*
 * Checks how SaveSection writes a label's text into a document file. It refuses invalid labels,
 * and refuses Create on a label already present. Otherwise it creates a missing file, appends a
 * new section, or replaces the text of the first section with that label, and reports which of
 * these happened. Each row seeds the file or leaves it missing, then compares the outcome, the
 * exact bytes afterwards, and that no other entry is left in the folder. Further tests read back
 * and list what was saved. Others pass a print of the section as its writer last read it, so that
 * a save refuses with ChangedElsewhere once the file no longer holds that section.
 */
#include "DocumentTestSupport.h"

namespace quorvel::testing {
namespace {

using store::SaveMode;
using store::SaveOutcome;

// One save case: the file before (nullopt when missing), the label, mode and text to save, and the
// expected outcome and bytes after.
struct SaveCase {
    const char* name;
    std::optional<std::string> file; // nullopt: the file is missing
    Text label;
    SaveMode mode;
    Text text;
    SaveOutcome outcome;
    std::optional<std::string> fileAfter; // nullopt: still missing
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveSectionCases : public DocumentTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveSectionCases, WritesExactlyTheExpectedBytes) {
    const SaveCase& c = GetParam();
    Seed(c.file);
    EXPECT_EQ(store::SaveSection(path_, c.label, c.mode, c.text), c.outcome);
    ASSERT_EQ(Exists(), c.fileAfter.has_value());
    if (c.fileAfter) {
        EXPECT_EQ(Bytes(), *c.fileAfter);
    }
    // One entry when the file exists and none when it is missing, so a save may leave no second
    // file in the folder.
    EXPECT_EQ(DirectoryEntries().size(), Exists() ? 1u : 0u);
}

constexpr SaveMode kSave = SaveMode::Save;
constexpr SaveMode kCreate = SaveMode::Create;

// Save with empty text saves nothing, even over an existing section. Create writes only a header
// and ignores its text. The label is checked before anything else, so Create of "a\r" with empty
// text gives InvalidLabel. LF is written only in files whose breaks are all LF; a mixed file or
// one with no break gets CR LF. An empty file does not end with LF, so AppendToEmptyFile writes
// "\r\n" before "[#a]".
const SaveCase kSaveCases[] = {
    // Nothing to do
    {"EmptyTextKeepsExistingSection", "[#a]\r\nold", "a", kSave, "", SaveOutcome::NothingToSave,
     "[#a]\r\nold"},
    {"EmptyTextCreatesNoFile", std::nullopt, "a", kSave, "", SaveOutcome::NothingToSave,
     std::nullopt},
    {"CreateOnExistingLabel", "[#a]\r\nold", "a", kCreate, "x", SaveOutcome::LabelExists,
     "[#a]\r\nold"},
    {"LabelWithLf", "[#a]\r\nold", "a\nb", kSave, "x", SaveOutcome::InvalidLabel, "[#a]\r\nold"},
    {"LabelWithCr", std::nullopt, "a\r", kCreate, "", SaveOutcome::InvalidLabel, std::nullopt},
    {"LabelWithZeroByte", "[#a]\r\nold", "a\0b"s, kSave, "x", SaveOutcome::InvalidLabel,
     "[#a]\r\nold"},
    {"LabelWithEndOfFileByte", "[#a]\r\nold", "b\x1a", kCreate, "", SaveOutcome::InvalidLabel,
     "[#a]\r\nold"},
    // A new file holds the section alone, without a break after it
    {"CreateOnMissingFile", std::nullopt, "a", kCreate, "ignored", SaveOutcome::CreatedFile,
     "[#a]"},
    {"SaveOnMissingFile", std::nullopt, "a", kSave, "one", SaveOutcome::CreatedFile, "[#a]\r\none"},
    // Appending: a break first unless the file ends with LF, a break after
    {"AppendToEmptyFile", "", "a", kSave, "text", SaveOutcome::Appended, "\r\n[#a]\r\ntext\r\n"},
    {"CreateInEmptyFile", "", "a", kCreate, "", SaveOutcome::Appended, "\r\n[#a]\r\n"},
    {"AppendAfterCrLf", "[#x]\r\none\r\n", "a", kSave, "t", SaveOutcome::Appended,
     "[#x]\r\none\r\n[#a]\r\nt\r\n"},
    {"AppendAfterText", "[#x]\r\none", "a", kSave, "t", SaveOutcome::Appended,
     "[#x]\r\none\r\n[#a]\r\nt\r\n"},
    {"AppendToFileWithoutBreaks", "notes", "a", kSave, "t", SaveOutcome::Appended,
     "notes\r\n[#a]\r\nt\r\n"},
    {"AppendToLfFile", "[#x]\none", "a", kSave, "t", SaveOutcome::Appended, "[#x]\none\n[#a]\nt\n"},
    {"AppendToLfFileEndingWithLf", "[#x]\none\n", "a", kCreate, "", SaveOutcome::Appended,
     "[#x]\none\n[#a]\n"},
    {"AppendToMixedFile", "[#x]\none\r\n", "a", kSave, "t", SaveOutcome::Appended,
     "[#x]\none\r\n[#a]\r\nt\r\n"},
    {"AppendAfterLoneCr", "[#a]\r", "a", kSave, "t", SaveOutcome::Appended,
     "[#a]\r\r\n[#a]\r\nt\r\n"},
    // An LF there would make "[#a]\r" a header line that hides the appended section.
    {"AppendAfterLoneCrInLfFile", "[#x]\n[#a]\r", "a", kSave, "t", SaveOutcome::Appended,
     "[#x]\n[#a]\r\r\n[#a]\nt\n"},
    {"OtherCaseIsAnotherLabel", "[#A]\r\nupper", "a", kSave, "low", SaveOutcome::Appended,
     "[#A]\r\nupper\r\n[#a]\r\nlow\r\n"},
    {"AppendLabelHoldingHeaderOpen", "[#x]\r\none", "y[#z", kSave, "t", SaveOutcome::Appended,
     "[#x]\r\none\r\n[#y[#z]\r\nt\r\n"},
    // Replacing: the header line and text up to the break before the next header line
    {"ReplaceMiddle", "[#a]\r\none\r\n[#b]\r\ntwo\r\n[#c]\r\n", "b", kSave, "TWO",
     SaveOutcome::Replaced, "[#a]\r\none\r\n[#b]\r\nTWO\r\n[#c]\r\n"},
    {"ReplaceLastDropsTrailingBreak", "[#a]\r\none\r\n[#b]\r\ntwo\r\n", "b", kSave, "TWO",
     SaveOutcome::Replaced, "[#a]\r\none\r\n[#b]\r\nTWO"},
    {"ReplaceHeaderFollowedByHeader", "[#a]\r\n[#b]\r\ntwo", "a", kSave, "one",
     SaveOutcome::Replaced, "[#a]\r\none\r\n[#b]\r\ntwo"},
    {"ReplaceHeaderFollowedByHeaderLf", "[#a]\n[#b]\ntwo", "a", kSave, "one", SaveOutcome::Replaced,
     "[#a]\none\n[#b]\ntwo"},
    {"ReplaceHeaderAtEndOfFile", "[#x]\r\n[#a]", "a", kSave, "t", SaveOutcome::Replaced,
     "[#x]\r\n[#a]\r\nt"},
    {"ReplaceKeepsBytesBeforeFirstHeader", "intro\r\n[#a]\r\nold", "a", kSave, "new",
     SaveOutcome::Replaced, "intro\r\n[#a]\r\nnew"},
    {"ReplaceFirstOfTwoEqualLabels", "[#a]\r\n1\r\n[#a]\r\n2", "a", kSave, "X",
     SaveOutcome::Replaced, "[#a]\r\nX\r\n[#a]\r\n2"},
    {"ReplaceExactCaseOnly", "[#A]\r\nupper\r\n[#a]\r\nlower", "a", kSave, "new",
     SaveOutcome::Replaced, "[#A]\r\nupper\r\n[#a]\r\nnew"},
    {"ReplaceLabelHoldingHeaderOpen", "[#y[#z]\r\nold\r\n[#b]\r\ntwo", "y[#z", kSave, "new",
     SaveOutcome::Replaced, "[#y[#z]\r\nnew\r\n[#b]\r\ntwo"},
    {"ReplaceTextThatQuotesAHeader", "[#a]\r\nold [#b] old\r\n[#b]\r\ntwo", "a", kSave,
     "new [#b] new", SaveOutcome::Replaced, "[#a]\r\nnew [#b] new\r\n[#b]\r\ntwo"},
    {"ReplaceInMixedFileUsesCrLf", "[#a]\nold\r\n[#b]", "a", kSave, "new", SaveOutcome::Replaced,
     "[#a]\r\nnew\r\n[#b]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveSectionCases, ::testing::ValuesIn(kSaveCases), CaseName());

class SaveSectionRoundTrip : public DocumentTest {};

// The appended section keeps the break written after it, so it reads back as "text\r\n".
TEST_F(SaveSectionRoundTrip, AppendedSectionReadsBackAndLists) {
    WriteBytes(path_, "");
    ASSERT_EQ(store::SaveSection(path_, "a", kSave, "text"), SaveOutcome::Appended);
    EXPECT_EQ(store::ListLabels(path_), std::vector<Text>{"a"});
    const store::SectionRead read = store::ReadSection(path_, "a");
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.text, "text\r\n");
}

// A text holding "[#" in the middle of a line is one section; a line of the text that begins
// with "[#" starts a section of its own.
TEST_F(SaveSectionRoundTrip, TextWithHeaderOpenIsSavedAndReadWhole) {
    WriteBytes(path_, "[#a]\r\nold\r\n[#b]\r\ntwo");
    // Both "[#b]" and "[#a]" sit mid-line, so no header line is made: "a" reads back whole and "b"
    // still holds "two".
    const Text text = "x [#b] y\r\nz [#a]";
    ASSERT_EQ(store::SaveSection(path_, "a", kSave, text), SaveOutcome::Replaced);
    EXPECT_EQ(store::ReadSection(path_, "a").text, text);
    EXPECT_EQ(store::ReadSection(path_, "b").text, "two");
    EXPECT_EQ(store::ListLabels(path_), (std::vector<Text>{"a", "b"}));

    // This text has a line that starts with "[#c]", so it becomes a section of its own: "a" holds
    // "x" and "c" holds "y".
    ASSERT_EQ(store::SaveSection(path_, "a", kSave, "x\r\n[#c]\r\ny"), SaveOutcome::Replaced);
    EXPECT_EQ(store::ReadSection(path_, "a").text, "x");
    EXPECT_EQ(store::ReadSection(path_, "c").text, "y");
}

// Nothing is seeded. The first Create makes "[#a]", and the second appends "\r\n[#b]\r\n" because
// "[#a]" does not end with LF. IsAdded is false for the third save, where "a" exists, and for the
// fourth, where the path is a directory.
TEST_F(SaveSectionRoundTrip, IsAddedOnlyWhenTheHeaderWasAdded) {
    EXPECT_TRUE(store::IsAdded(store::SaveSection(path_, "a", kCreate, "")));
    EXPECT_TRUE(store::IsAdded(store::SaveSection(path_, "b", kCreate, "")));
    EXPECT_FALSE(store::IsAdded(store::SaveSection(path_, "a", kCreate, "")));
    EXPECT_FALSE(store::IsAdded(store::SaveSection(dir_.path(), "c", kCreate, "")));
    EXPECT_EQ(Bytes(), "[#a]\r\n[#b]\r\n");
}

// A save that expects the section as its writer last saw it writes only while it still is so.
struct ExpectedCase {
    const char* name;
    std::optional<std::string> file; // nullopt: the file is missing
    // The print of the section as its writer last read it; a default print means the section was
    // absent.
    store::SectionPrint expected;
    Text text;
    SaveOutcome outcome;
    std::optional<std::string> fileAfter;
    friend void PrintTo(const ExpectedCase& c, std::ostream* os) { *os << c.name; }
};

// Differs from PrintOfText(""), so an empty section and a missing one are told apart.
const store::SectionPrint kAbsent{};

// ChangedToTheSameText shows that a file already holding the new text counts as Replaced, although
// its print differs from the expected one. FileDeletedSince leaves the file missing rather than
// creating it. In SeenUpToAZeroByte only "ol", the bytes before the zero byte, is replaced, so
// "\0d\r\n" stays after "new".
const ExpectedCase kExpectedCases[] = {
    {"StillAsSeen", "[#a]\r\nold\r\n[#b]", store::PrintOfText("old"), "new", SaveOutcome::Replaced,
     "[#a]\r\nnew\r\n[#b]"},
    {"ChangedSince", "[#a]\r\nOLD\r\n[#b]", store::PrintOfText("old"), "new",
     SaveOutcome::ChangedElsewhere, "[#a]\r\nOLD\r\n[#b]"},
    {"ChangedToTheSameText", "[#a]\r\nnew\r\n[#b]", store::PrintOfText("old"), "new",
     SaveOutcome::Replaced, "[#a]\r\nnew\r\n[#b]"},
    // The section after it went: the file's final break is now read as part of its text.
    {"NowTheLastSection", "[#a]\r\nold\r\n", store::PrintOfText("old"), "new",
     SaveOutcome::Replaced, "[#a]\r\nnew"},
    {"DeletedSince", "[#b]\r\ntwo", store::PrintOfText("old"), "new", SaveOutcome::ChangedElsewhere,
     "[#b]\r\ntwo"},
    {"FileDeletedSince", std::nullopt, store::PrintOfText("old"), "new",
     SaveOutcome::ChangedElsewhere, std::nullopt},
    {"AddedSince", "[#b]\r\ntwo\r\n[#a]\r\ntheirs", kAbsent, "mine", SaveOutcome::ChangedElsewhere,
     "[#b]\r\ntwo\r\n[#a]\r\ntheirs"},
    {"StillAbsent", "[#b]\r\ntwo", kAbsent, "mine", SaveOutcome::Appended,
     "[#b]\r\ntwo\r\n[#a]\r\nmine\r\n"},
    {"StillAbsentFileMissing", std::nullopt, kAbsent, "mine", SaveOutcome::CreatedFile,
     "[#a]\r\nmine"},
    // A section reads up to its first zero byte; what follows it is not what was seen.
    {"SeenUpToAZeroByte", "[#a]\r\nol\0d\r\n[#b]"s, store::PrintOfText("ol"), "new",
     SaveOutcome::Replaced, "[#a]\r\nnew\0d\r\n[#b]"s},
};

class SaveSectionExpecting : public DocumentTest,
                             public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(SaveSectionExpecting, WritesOnlyOverWhatItExpects) {
    const ExpectedCase& c = GetParam();
    Seed(c.file);
    // The extra argument is the expected print, and every row saves label "a".
    EXPECT_EQ(store::SaveSection(path_, "a", kSave, c.text, c.expected), c.outcome);
    ASSERT_EQ(Exists(), c.fileAfter.has_value());
    if (c.fileAfter) {
        EXPECT_EQ(Bytes(), *c.fileAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveSectionExpecting, ::testing::ValuesIn(kExpectedCases),
                         CaseName());

TEST_F(SaveSectionRoundTrip, ThePrintOfASectionReadIsThePrintOfItsText) {
    WriteBytes(path_, "[#a]\r\nold\r\n[#b]\r\n");
    // "b" ends the file right after its header's break, so its text is "" and its print is that of
    // empty text. "c" is not found and gives the default print.
    EXPECT_EQ(store::PrintOf(store::ReadSection(path_, "a")), store::PrintOfText("old"));
    EXPECT_EQ(store::PrintOf(store::ReadSection(path_, "b")), store::PrintOfText(""));
    EXPECT_EQ(store::PrintOf(store::ReadSection(path_, "c")), store::SectionPrint{});
    EXPECT_NE(store::PrintOfText(""), store::SectionPrint{});
}

} // namespace
} // namespace quorvel::testing
