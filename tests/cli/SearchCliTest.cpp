/*
 * Runs the quorvel-notes search subcommand on fixture documents and registry INI files written to
 * a temporary directory, and compares the exit status, the exact standard output and standard
 * error. Expected lines take the form path:label:line:text; the line number counts from 1 within
 * its label, and lines before any header have an empty label, while --count replaces line and text
 * with the number of matching lines. The case groups fix the statuses: 0 when something matched, 1
 * when nothing did, 3 when a document could not be read while the others were still searched, and
 * 2 for wrong usage. A last test compares peak memory over a small and a 32 MiB document.
 */
#include "Subprocess.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// quorvel-notes search over documents given by name or by the registry of a settings file.
namespace quorvel::testing {
namespace {

using namespace std::string_literals;

// One unlabelled line, then sections a and b with CRLF endings and c with LF endings; "Foo" in a
// matches only under -i, and "foo foo" yields one output line, not two.
const std::string kNotes = "own foo\r\n[#a]\r\nalpha foo\r\nFoo\r\n[#b]\r\nbeta\r\n[#c]\nfoo foo\n";
// Holds a line with a lone CR and a 0xff byte, a section labelled foo whose header line must not
// match, and a last line with no line break, which is printed with a line break added.
const std::string kOther = "[#x]\r\n-i flag\r\n[#y]\r\nBar\rbar\xff\r\n[#foo]\r\nfoo at end";

// Replaces every "{D}", resuming after the inserted directory so a directory name that itself
// holds "{D}" is not expanded again; the registry text below needs two replacements.
std::string Expand(std::string text, const std::string& directory) {
    for (std::size_t at = text.find("{D}"); at != std::string::npos; at = text.find("{D}", at)) {
        text.replace(at, 3, directory);
        at += directory.size();
    }
    return text;
}

void WriteFixture(const TempDir& dir) {
    WriteBytes(dir.File("notes.txt"), kNotes);
    WriteBytes(dir.File("other.txt"), kOther);
    // Entry 2 is not a path; EveryRegisteredDocument expects the same lines as naming both
    // documents and an empty standard error, so that entry is passed over silently.
    WriteBytes(dir.File("kelmora.ini"),
               Expand("[文件]\r\n1={D}/notes.txt\r\n2=空\r\n3={D}/other.txt\r\n", dir.path()));
    // Lists a missing document before other.txt, to show that a failed entry does not stop the
    // ones after it.
    WriteBytes(dir.File("broken.ini"),
               Expand("[文件]\r\n1={D}/gone.txt\r\n2={D}/other.txt\r\n", dir.path()));
    // A directory used both as a document and as a registry.
    std::filesystem::create_directory(dir.File("folder"));
}

struct SearchCliCase {
    std::string name{};
    std::vector<std::string> arguments{}; // after "search"; "{D}" stands for the directory
    int status = 0;
    std::string out{};    // exactly
    std::string errHas{}; // a part of standard error; empty: standard error stays empty
};

class QuorvelNotesSearch : public ::testing::TestWithParam<SearchCliCase> {};

// Standard error holds errHas, or stays empty when errHas is.
void ExpectErrorHolds(const std::string& err, const std::string& errHas) {
    if (errHas.empty()) {
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_NE(err.find(errHas), std::string::npos) << err;
}

TEST_P(QuorvelNotesSearch, PrintsTheMatchingLines) {
    const SearchCliCase& c = GetParam();
    const TempDir dir;
    // An empty path would turn "{D}/notes.txt" into "/notes.txt" and point the search at the file
    // system root.
    ASSERT_FALSE(dir.path().empty());
    WriteFixture(dir);
    std::vector<std::string> arguments{"search"};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(Expand(argument, dir.path()));
    }
    ProcessOptions options;
    options.environment = {{"LC_ALL", "C.UTF-8"}, {"QUORVEL_CODEPAGE", std::nullopt}};
    // A fixed UTF-8 locale keeps error texts independent of the runner's environment; no standard
    // input and no timeout are given.
    const ProcessResult result = RunProcess(QUORVEL_NOTES_PATH, arguments, options);
    EXPECT_EQ(result.status, c.status);
    // Output is compared whole, so order matters: documents in argument order, lines in file
    // order.
    EXPECT_EQ(result.out, Expand(c.out, dir.path()));
    ExpectErrorHolds(result.err, Expand(c.errHas, dir.path()));
}

// Matches for plain foo over both documents; "Foo" at a:2 is absent because case matters, and the
// header [#foo] contributes no line.
const std::string kFooLines = "{D}/notes.txt::1:own foo\n"
                              "{D}/notes.txt:a:1:alpha foo\n"
                              "{D}/notes.txt:c:1:foo foo\n"
                              "{D}/other.txt:foo:1:foo at end\n";

// LineBytesAsTheyAre shows that a lone CR does not split a line and that the 0xff byte is copied
// out unchanged; CountsOfLines prints only labels with a match, with a counting 2 under -i.
INSTANTIATE_TEST_SUITE_P(
    Found, QuorvelNotesSearch,
    ::testing::Values(SearchCliCase{.name = "LinesOfEachLabel",
                                    .arguments = {"foo", "{D}/notes.txt", "{D}/other.txt"},
                                    .out = kFooLines},
                      SearchCliCase{.name = "IgnoringCase",
                                    .arguments = {"-i", "FOO", "{D}/notes.txt"},
                                    .out = "{D}/notes.txt::1:own foo\n"
                                           "{D}/notes.txt:a:1:alpha foo\n"
                                           "{D}/notes.txt:a:2:Foo\n"
                                           "{D}/notes.txt:c:1:foo foo\n"},
                      SearchCliCase{.name = "LineBytesAsTheyAre",
                                    .arguments = {"bar", "{D}/other.txt"},
                                    .out = "{D}/other.txt:y:1:Bar\rbar\xff\n"},
                      SearchCliCase{
                          .name = "CountsOfLines",
                          .arguments = {"--count", "-i", "foo", "{D}/notes.txt", "{D}/other.txt"},
                          .out = "{D}/notes.txt::1\n{D}/notes.txt:a:2\n{D}/notes.txt:c:1\n"
                                 "{D}/other.txt:foo:1\n"},
                      SearchCliCase{.name = "TextAfterDoubleDash",
                                    .arguments = {"--", "-i", "{D}/notes.txt", "{D}/other.txt"},
                                    .out = "{D}/other.txt:x:1:-i flag\n"},
                      SearchCliCase{.name = "EveryRegisteredDocument",
                                    .arguments = {"foo", "--registry", "{D}/kelmora.ini"},
                                    .out = kFooLines}),
    CaseName());

// Nothing matched: status 1 with both outputs empty; a registry that does not exist also ends with
// 1, not 3, while a registry that is a directory ends with 3.
INSTANTIATE_TEST_SUITE_P(
    NotFound, QuorvelNotesSearch,
    ::testing::Values(
        SearchCliCase{
            .name = "NoLineHoldsTheText", .arguments = {"zzz", "{D}/notes.txt"}, .status = 1},
        SearchCliCase{.name = "CaseMatters", .arguments = {"FOO", "{D}/notes.txt"}, .status = 1},
        SearchCliCase{
            .name = "HeaderLinesAreNotText", .arguments = {"[#b]", "{D}/notes.txt"}, .status = 1},
        SearchCliCase{
            .name = "NoRegistry", .arguments = {"foo", "--registry", "{D}/none.ini"}, .status = 1}),
    CaseName());

// Status 3 does not stop the search: readable documents are still searched and printed, even when
// the unreadable one comes first.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, QuorvelNotesSearch,
    ::testing::Values(SearchCliCase{.name = "DirectoryAmongDocuments",
                                    .arguments = {"foo", "{D}/folder", "{D}/other.txt"},
                                    .status = 3,
                                    .out = "{D}/other.txt:foo:1:foo at end\n",
                                    .errHas = "cannot read: {D}/folder\n"},
                      SearchCliCase{
                          .name = "MissingAmongDocuments",
                          .arguments = {"--count", "foo", "{D}/other.txt", "{D}/gone.txt"},
                          .status = 3,
                          .out = "{D}/other.txt:foo:1\n",
                          .errHas = "cannot read: {D}/gone.txt: no such file"},
                      SearchCliCase{.name = "MissingRegisteredDocument",
                                    .arguments = {"foo", "--registry", "{D}/broken.ini"},
                                    .status = 3,
                                    .out = "{D}/other.txt:foo:1:foo at end\n",
                                    .errHas = "cannot read: {D}/gone.txt"},
                      SearchCliCase{.name = "RegistryThatIsADirectory",
                                    .arguments = {"foo", "--registry", "{D}/folder"},
                                    .status = 3,
                                    .errHas = "cannot read: {D}/folder"}),
    CaseName());

// Wrong usage ends with 2, and --registry must stand alone whether it comes before or after a
// document name.
INSTANTIATE_TEST_SUITE_P(
    WrongUsage, QuorvelNotesSearch,
    ::testing::Values(
        SearchCliCase{.name = "NoDocument",
                      .arguments = {"foo"},
                      .status = 2,
                      .errHas = "wrong number of arguments for search"},
        SearchCliCase{.name = "OptionsButNoDocument",
                      .arguments = {"-i", "foo"},
                      .status = 2,
                      .errHas = "search needs a DOC or --registry INI"},
        SearchCliCase{.name = "UnknownOption",
                      .arguments = {"-w", "foo", "{D}/notes.txt"},
                      .status = 2,
                      .errHas = "unknown option for search: -w"},
        SearchCliCase{.name = "EmptyText",
                      .arguments = {"", "{D}/notes.txt"},
                      .status = 2,
                      .errHas = "not empty"},
        SearchCliCase{.name = "TextWithALineBreak",
                      .arguments = {"foo\nbar", "{D}/notes.txt"},
                      .status = 2,
                      .errHas = "cannot hold a line break"},
        SearchCliCase{.name = "RegistryBesideADocument",
                      .arguments = {"foo", "--registry", "{D}/kelmora.ini", "{D}/notes.txt"},
                      .status = 2,
                      .errHas = "--registry takes exactly one INI"},
        SearchCliCase{.name = "RegistryAfterADocument",
                      .arguments = {"foo", "{D}/notes.txt", "--registry", "{D}/kelmora.ini"},
                      .status = 2,
                      .errHas = "--registry takes exactly one INI"}),
    CaseName());

// A document is read in pieces: the peak memory of a search does not grow with the document,
// and the lines of a label are counted across the pieces.
TEST(QuorvelNotesSearchMemory, ReadsALargeDocumentInPieces) {
    const TempDir dir;
    const std::string small = dir.File("small.txt");
    const std::string large = dir.File("large.txt");
    WriteBytes(small, kNotes);
    // 32 MiB, that is 33,554,432 bytes.
    constexpr std::size_t kLargeSize = std::size_t{32} << 20;
    std::size_t sections = 0;
    {
        std::string content;
        // The loop stops only after passing kLargeSize, so the extra room covers the one section
        // that overshoots, about 4 KB.
        content.reserve(kLargeSize + 8192);
        for (; content.size() < kLargeSize; ++sections) {
            content +=
                "[#s" + std::to_string(sections) + "]\r\n" + std::string(4000, 'x') + "\r\nfoo\r\n";
        }
        WriteBytes(large, content);
    } // freed before the runs: a child's peak counts what it shared with this process at fork

    // The small search measures the program's fixed cost, which is subtracted from the large one
    // below.
    const ProcessResult baseline = RunProcess(QUORVEL_NOTES_PATH, {"search", "foo", small});
    const ProcessResult whole = RunProcess(QUORVEL_NOTES_PATH, {"search", "foo", large});
    EXPECT_EQ(whole.status, 0) << whole.err;
    // The last section's match must appear, showing the search reached the end of the file.
    const std::string last = large + ":s" + std::to_string(sections - 1) + ":2:foo\n";
    EXPECT_TRUE(whole.out.ends_with(last)) << whole.out.substr(whole.out.size() - 100);
    // One output line per section: a match cut by a piece boundary would be lost or doubled and
    // change this count.
    EXPECT_EQ(static_cast<std::size_t>(std::count(whole.out.begin(), whole.out.end(), '\n')),
              sections);
    // 32 MiB / 4 / 1024 = 8192 KiB, so the large search may exceed the baseline by less than a
    // quarter of the document's size.
    constexpr long kQuarterKiB = static_cast<long>(kLargeSize / 4 / 1024);
    EXPECT_LT(whole.peakMemoryKiB - baseline.peakMemoryKiB, kQuarterKiB)
        << "peak " << whole.peakMemoryKiB << " KiB, baseline " << baseline.peakMemoryKiB << " KiB";
}

} // namespace
} // namespace quorvel::testing
