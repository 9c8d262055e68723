/*
 * Runs the quorvel-notes program as a child process in a fresh fixture directory, then checks its
 * exit status, standard output, standard error and the bytes of named files. Each CliCase row is
 * fed to the one parameterized test, RunsAsDescribed. That test writes the fixture and replaces
 * "{D}" with the directory in the arguments, the expected output, the error text and the file
 * contents. It runs the program with a fixed locale, no terminal and, for some rows, a 4-byte file
 * size limit. Across the tables, status 0 is success, 1 a refusal, a missing item or a warning, 2
 * a usage error and 3 a read or write failure. Separate tests cover the help text, a large save
 * with zero bytes, and the peak memory of cat on a 32 MiB document.
 */
#include "Subprocess.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {
namespace {

using namespace std::string_literals;

// The fixture every run starts from, in a fresh directory.
const std::string kDoc = "[#a]\r\nalpha\r\n[#b]\r\nbeta";
// The s literal keeps the zero byte inside the string; a plain char literal would end there. Read
// and cat of this file stop at that byte, giving "before" and "[#z]\r\nbefore".
const std::string kZeroDoc = "[#z]\r\nbefore\0after\r\n"s;
// Differs from kDoc, so a restore from the manual backup, or an overwrite of it, shows in the
// compared bytes.
const std::string kManualBackup = "manual copy";
// The registry section has 2=空, a removed entry. Registry skips it, register numbers the next
// entry 4 rather than reusing 2, and unregister writes 空 in place instead of renumbering.
const std::string kIni =
    "[配置]\r\n当前文件=/n/work.txt\r\n[文件]\r\n1=/n/a.txt\r\n2=空\r\n3=/n/b.txt\r\n";

// Every case starts with all of these files, so a case that checks only some names still runs with
// the rest present. tiny.txt is exactly 4 bytes, the size the automatic backup refuses, and folder
// is the directory used for the read and write failures.
void WriteFixture(const TempDir& dir) {
    WriteBytes(dir.File("doc.txt"), kDoc);
    WriteBytes(dir.File("zero.txt"), kZeroDoc);
    WriteBytes(dir.File("tiny.txt"), "abcd");
    WriteBytes(dir.File("手备_doc.txt"), kManualBackup);
    WriteBytes(dir.File("kelmora.ini"), kIni);
    // The cipher's passwords: "a" gives the key digits 1100001; the others' first lines are empty.
    WriteBytes(dir.File("password.txt"), "a");
    // Cut at the LF or at the CR, the first line is empty. Encrypting under such a password gives
    // the plain uppercase hex of the input, e.g. "abc" becomes "616263" and "ab\r\n" becomes
    // "61620D0A". The "secret" after the break shows that the rest of the file is not used.
    WriteBytes(dir.File("lf-password.txt"), "\nsecret");
    WriteBytes(dir.File("cr-password.txt"), "\rsecret");
    std::filesystem::create_directory(dir.File("folder"));
}

// Replaces every "{D}" with the directory, e.g. "{D}/doc.txt" with "/tmp/x" gives
// "/tmp/x/doc.txt". The search resumes after the inserted text, so a directory name that itself
// holds "{D}" is not expanded again. Text without "{D}" comes back unchanged.
std::string Expand(std::string text, const std::string& directory) {
    for (std::size_t at = text.find("{D}"); at != std::string::npos; at = text.find("{D}", at)) {
        text.replace(at, 3, directory);
        at += directory.size();
    }
    return text;
}

// A file after the run: its bytes, or nullopt when it must not exist.
struct FileCheck {
    // Relative to the fixture directory; it is joined with dir.File.
    std::string name;
    // Also expanded, so an expected file may contain the directory's path.
    std::optional<std::string> bytes;
};

// Full sets a 4-byte file size limit on the run, so any write that grows a file past 4 bytes
// fails. Roomy leaves no limit.
enum class Disk { Roomy, Full };

// The tables below set these fields with designated initializers, which C++ requires in
// declaration order. Reordering the fields breaks every row that names them in the old order. Left
// at its defaults, a row expects status 0, no output, an empty standard error and checks no files.
struct CliCase {
    std::string name{};
    std::vector<std::string> arguments{}; // "{D}" stands for the fixture's directory
    std::string input{};
    int status = 0;
    std::string out{};    // exactly
    std::string errHas{}; // a part of standard error; empty: standard error stays empty
    // Only the listed files are compared. Any other file may change unchecked, apart from the
    // dot-name rule at the end of the test.
    std::vector<FileCheck> files{};
    Disk disk = Disk::Roomy;
    // Added after the defaults LC_ALL and QUORVEL_CODEPAGE. The code-page rows rely on their own
    // values taking effect.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
};

class QuorvelNotes : public ::testing::TestWithParam<CliCase> {};

TEST_P(QuorvelNotes, RunsAsDescribed) {
    const CliCase& c = GetParam();
    const TempDir dir;
    // With an empty path, "{D}/doc.txt" would expand to "/doc.txt" at the filesystem root, so the
    // test stops before writing anything.
    ASSERT_FALSE(dir.path().empty());
    WriteFixture(dir);

    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(Expand(argument, dir.path()));
    }
    ProcessOptions options;
    options.input = c.input;
    options.environment = c.environment;
    // Inserted at the front so that a row's own entries come after them. QUORVEL_CODEPAGE is
    // passed with nullopt rather than a value.
    options.environment.insert(options.environment.begin(),
                               {{"LC_ALL", "C.UTF-8"}, {"QUORVEL_CODEPAGE", std::nullopt}});
    if (c.disk == Disk::Full) {
        // Every fixture document except tiny.txt is longer than 4 bytes, so rewriting one fails.
        // The kDocUnchanged and kIniUnchanged checks then show that the original file was left
        // intact.
        options.fileSizeLimit = 4; // no file can grow past 4 bytes
    }
    options.terminal = Terminal::None; // nothing may wait for a password typed on the terminal
    // Blocks until the program exits and returns its status, standard output, standard error and
    // terminal text.
    const ProcessResult result = RunProcess(QUORVEL_NOTES_PATH, arguments, options);

    EXPECT_EQ(result.status, c.status);
    // Compared exactly after expansion, so trailing line breaks count: get prints its value
    // followed by "\n", and labels prints one label per line.
    EXPECT_EQ(result.out, Expand(c.out, dir.path()));
    // An empty errHas demands a silent standard error, so a row with an unexpected warning fails
    // here.
    if (c.errHas.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(Expand(c.errHas, dir.path())), std::string::npos) << result.err;
    }
    for (const FileCheck& file : c.files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.File(file.name);
        // A value means the file must hold exactly these bytes after expansion; nullopt means the
        // file must not exist at all.
        if (file.bytes) {
            EXPECT_EQ(ReadBytes(path), Expand(*file.bytes, dir.path()));
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    // No temporary file is left in the directory, whatever the outcome.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // Temporary files are recognised by a leading dot, and no fixture file starts with one, so
        // any dot name here is leftover. A directory entry's filename is never empty, so front()
        // always has a character.
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// Shared by the failing and refusing rows: the file must stay byte-identical to the fixture.
const FileCheck kDocUnchanged{"doc.txt", kDoc};
const FileCheck kIniUnchanged{"kelmora.ini", kIni};

// Reading rows. For labels and cat, a missing document, or a path under a file, gives status 0 and
// no output. For read, it gives status 1 and "no such label". A directory gives status 3 with
// "cannot read". read prints a section's body without the header and without a trailing line
// break.
INSTANTIATE_TEST_SUITE_P(
    Documents, QuorvelNotes,
    ::testing::Values(
        CliCase{.name = "Labels", .arguments = {"labels", "{D}/doc.txt"}, .out = "a\nb\n"},
        CliCase{.name = "LabelsOfAMissingDocument", .arguments = {"labels", "{D}/missing.txt"}},
        CliCase{.name = "LabelsOfAPathUnderAFile", .arguments = {"labels", "{D}/doc.txt/x"}},
        CliCase{.name = "LabelsOfADirectory",
                .arguments = {"labels", "{D}/folder"},
                .status = 3,
                .errHas = "cannot read: {D}/folder"},
        CliCase{.name = "Read", .arguments = {"read", "{D}/doc.txt", "a"}, .out = "alpha"},
        CliCase{
            .name = "ReadTheLastSection", .arguments = {"read", "{D}/doc.txt", "b"}, .out = "beta"},
        CliCase{.name = "ReadStopsAtAZeroByte",
                .arguments = {"read", "{D}/zero.txt", "z"},
                .out = "before"},
        CliCase{.name = "ReadAMissingLabel",
                .arguments = {"read", "{D}/doc.txt", "A"},
                .status = 1,
                .errHas = "no such label: A"},
        CliCase{.name = "ReadFromAMissingDocument",
                .arguments = {"read", "{D}/missing.txt", "a"},
                .status = 1,
                .errHas = "no such label"},
        CliCase{.name = "ReadFromADirectory",
                .arguments = {"read", "{D}/folder", "a"},
                .status = 3,
                .errHas = "cannot read"},
        CliCase{.name = "Cat", .arguments = {"cat", "{D}/doc.txt"}, .out = kDoc},
        CliCase{.name = "CatStopsAtAZeroByte",
                .arguments = {"cat", "{D}/zero.txt"},
                .out = "[#z]\r\nbefore"},
        CliCase{.name = "CatOfAMissingDocument", .arguments = {"cat", "{D}/missing.txt"}},
        CliCase{.name = "CatOfADirectory",
                .arguments = {"cat", "{D}/folder"},
                .status = 3,
                .errHas = "cannot read: {D}/folder"}),
    CaseName());

// Writing rows. save stores standard input byte for byte as the label's body, keeping zero bytes
// and lone LFs, and writes "\r\n" between that body and the next header. A new label goes after
// kDoc, which has no final break, as "\r\n[#c]\r\ngamma\r\n". A new document gets "[#a]\r\ntext"
// with no final break, and empty input leaves the file alone. Deleting the last section keeps the
// "\r\n" that ended the previous body.
INSTANTIATE_TEST_SUITE_P(
    Changes, QuorvelNotes,
    ::testing::Values(CliCase{.name = "SaveReplacesBytesForBytes",
                              .arguments = {"save", "{D}/doc.txt", "b"},
                              .input = "one\r\ntwo\0three\r\n\r\n"s,
                              .files = {{"doc.txt",
                                         "[#a]\r\nalpha\r\n[#b]\r\none\r\ntwo\0three\r\n\r\n"s}}},
                      CliCase{.name = "SaveKeepsTheSectionsAfter",
                              .arguments = {"save", "{D}/doc.txt", "a"},
                              .input = "A\nlone LF",
                              .files = {{"doc.txt", "[#a]\r\nA\nlone LF\r\n[#b]\r\nbeta"}}},
                      CliCase{.name = "SaveAppendsANewLabel",
                              .arguments = {"save", "{D}/doc.txt", "c"},
                              .input = "gamma",
                              .files = {{"doc.txt", kDoc + "\r\n[#c]\r\ngamma\r\n"}}},
                      CliCase{.name = "SaveCreatesAMissingDocument",
                              .arguments = {"save", "{D}/new.txt", "a"},
                              .input = "text",
                              .files = {{"new.txt", "[#a]\r\ntext"}}},
                      CliCase{.name = "SaveOfEmptyInputDoesNothing",
                              .arguments = {"save", "{D}/doc.txt", "a"},
                              .files = {kDocUnchanged}},
                      CliCase{.name = "SaveUnderAFileFails",
                              .arguments = {"save", "{D}/doc.txt/x", "a"},
                              .input = "text",
                              .status = 3,
                              .errHas = "cannot write: {D}/doc.txt/x"},
                      CliCase{.name = "SaveOnAFullDiskFails",
                              .arguments = {"save", "{D}/doc.txt", "a"},
                              .input = "text",
                              .status = 3,
                              .errHas = "cannot write: {D}/doc.txt",
                              .files = {kDocUnchanged},
                              .disk = Disk::Full},
                      CliCase{.name = "SaveIntoADirectoryFails",
                              .arguments = {"save", "{D}/folder", "a"},
                              .input = "text",
                              .status = 3,
                              .errHas = "{D}/folder"},
                      CliCase{.name = "New",
                              .arguments = {"new", "{D}/doc.txt", "c"},
                              .files = {{"doc.txt", kDoc + "\r\n[#c]\r\n"}}},
                      CliCase{.name = "NewInAMissingDocument",
                              .arguments = {"new", "{D}/new.txt", "c"},
                              .files = {{"new.txt", "[#c]"}}},
                      CliCase{.name = "NewForAnExistingLabel",
                              .arguments = {"new", "{D}/doc.txt", "b"},
                              .status = 1,
                              .errHas = "标签已经存在，请重新输入",
                              .files = {kDocUnchanged}},
                      CliCase{.name = "NewWithALineBreakInTheLabel",
                              .arguments = {"new", "{D}/doc.txt", "c\nd"},
                              .status = 1,
                              .errHas = "标签不能包含换行符、零字节或 0x1A",
                              .files = {kDocUnchanged}},
                      CliCase{.name = "NewUnderAFileFails",
                              .arguments = {"new", "{D}/doc.txt/x", "c"},
                              .status = 3,
                              .errHas = "cannot write: {D}/doc.txt/x"},
                      CliCase{.name = "Rename",
                              .arguments = {"rename", "{D}/doc.txt", "a", "z"},
                              .files = {{"doc.txt", "[#z]\r\nalpha\r\n[#b]\r\nbeta"}}},
                      CliCase{.name = "RenameAMissingLabel",
                              .arguments = {"rename", "{D}/doc.txt", "q", "z"},
                              .status = 1,
                              .errHas = "重命名失败！",
                              .files = {kDocUnchanged}},
                      CliCase{.name = "RenameToAnExistingLabel",
                              .arguments = {"rename", "{D}/doc.txt", "a", "b"},
                              .status = 1,
                              .errHas = "标签已经存在，请重新输入",
                              .files = {kDocUnchanged}},
                      CliCase{.name = "RenameOnAFullDiskFails",
                              .arguments = {"rename", "{D}/doc.txt", "a", "z"},
                              .status = 3,
                              .errHas = "cannot write: {D}/doc.txt",
                              .files = {kDocUnchanged},
                              .disk = Disk::Full},
                      CliCase{.name = "Delete",
                              .arguments = {"delete", "{D}/doc.txt", "a"},
                              .files = {{"doc.txt", "[#b]\r\nbeta"}}},
                      CliCase{.name = "DeleteTheLastSection",
                              .arguments = {"delete", "{D}/doc.txt", "b"},
                              .files = {{"doc.txt", "[#a]\r\nalpha\r\n"}}},
                      CliCase{.name = "DeleteAMissingLabel",
                              .arguments = {"delete", "{D}/doc.txt", "q"},
                              .status = 1,
                              .errHas = "no such label: q",
                              .files = {kDocUnchanged}},
                      CliCase{.name = "DeleteOnAFullDiskFails",
                              .arguments = {"delete", "{D}/doc.txt", "a"},
                              .status = 3,
                              .errHas = "cannot write: {D}/doc.txt",
                              .files = {kDocUnchanged},
                              .disk = Disk::Full}),
    CaseName());

// Backup rows. The automatic backup is the file with the 备_ prefix, the manual one the file with
// the 手备_ prefix. The automatic backup refuses tiny.txt's 4 bytes with status 1, while the manual
// one copies them. A manual backup creates no automatic one, and a restore leaves its backup in
// place. In the code-page and GBK-locale rows, names and messages are expected as the raw bytes
// given, and the UTF-8-named file must not be created.
INSTANTIATE_TEST_SUITE_P(
    Backups, QuorvelNotes,
    ::testing::Values(
        CliCase{.name = "Backup",
                .arguments = {"backup", "{D}/doc.txt"},
                .files = {{"备_doc.txt", kDoc}, {"手备_doc.txt", kManualBackup}}},
        CliCase{.name = "BackupOfFourBytesMakesNone",
                .arguments = {"backup", "{D}/tiny.txt"},
                .status = 1,
                .errHas = "4 bytes or less",
                .files = {{"备_tiny.txt", std::nullopt}}},
        CliCase{.name = "BackupOfAMissingDocumentMakesNone",
                .arguments = {"backup", "{D}/missing.txt"},
                .status = 1,
                .errHas = "no such document",
                .files = {{"备_missing.txt", std::nullopt}}},
        CliCase{.name = "ManualBackupOfFourBytes",
                .arguments = {"backup", "--manual", "{D}/tiny.txt"},
                .files = {{"手备_tiny.txt", "abcd"}}},
        CliCase{.name = "ManualBackupReplacesTheOldOne",
                .arguments = {"backup", "--manual", "{D}/doc.txt"},
                .files = {{"手备_doc.txt", kDoc}, {"备_doc.txt", std::nullopt}}},
        CliCase{.name = "ManualBackupOfAMissingDocumentFails",
                .arguments = {"backup", "--manual", "{D}/missing.txt"},
                .status = 3,
                .errHas = "备份失败",
                .files = {{"手备_missing.txt", std::nullopt}}},
        CliCase{.name = "BackupOnAFullDiskFails",
                .arguments = {"backup", "{D}/doc.txt"},
                .status = 3,
                .errHas = "备份失败: cannot copy {D}/doc.txt to {D}/备_doc.txt",
                .files = {{"备_doc.txt", std::nullopt}},
                .disk = Disk::Full},
        CliCase{.name = "RestoreTheManualBackup",
                .arguments = {"restore", "--manual", "{D}/doc.txt"},
                .files = {{"doc.txt", kManualBackup}, {"手备_doc.txt", kManualBackup}}},
        CliCase{.name = "RestoreAMissingBackup",
                .arguments = {"restore", "{D}/doc.txt"},
                .status = 1,
                .errHas = "找不到备份文件: {D}/备_doc.txt",
                .files = {kDocUnchanged}},
        CliCase{.name = "RestoreOnAFullDiskFails",
                .arguments = {"restore", "--manual", "{D}/doc.txt"},
                .status = 3,
                .errHas = "还原失败",
                .files = {kDocUnchanged},
                .disk = Disk::Full},
        CliCase{.name = "BackupNamesInCodePage936",
                .arguments = {"backup", "{D}/doc.txt"},
                .files = {{"\xB1\xB8_doc.txt", kDoc}, {"备_doc.txt", std::nullopt}},
                .environment = {{"QUORVEL_CODEPAGE", "936"}}},
        CliCase{.name = "BackupNamesInAGbkLocale",
                .arguments = {"backup", "--manual", "{D}/doc.txt"},
                .files = {{"\xCA\xD6\xB1\xB8_doc.txt", kDoc}, {"手备_doc.txt", kManualBackup}},
                .environment = {{"LC_ALL", "zh_CN.GBK"}}},
        // The window's words, in the code page of the path they name.
        CliCase{.name = "RestoreAMissingBackupInCodePage936",
                .arguments = {"restore", "{D}/doc.txt"},
                .status = 1,
                .errHas = "quorvel-notes: \xD5\xD2\xB2\xBB\xB5\xBD\xB1\xB8\xB7\xDD\xCE\xC4"
                          "\xBC\xFE: {D}/\xB1\xB8_doc.txt\n",
                .files = {kDocUnchanged},
                .environment = {{"QUORVEL_CODEPAGE", "936"}}},
        CliCase{.name = "NewForAnExistingLabelInCodePage936",
                .arguments = {"new", "{D}/doc.txt", "b"},
                .status = 1,
                .errHas = "quorvel-notes: \xB1\xEA\xC7\xA9\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA"
                          "\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB\n",
                .files = {kDocUnchanged},
                .environment = {{"QUORVEL_CODEPAGE", "936"}}}),
    CaseName());

// Settings rows. get prints an empty line for a missing key, and prints the default argument when
// one is given, even for a missing file. set adds a new key at the end of its own section, before
// [文件]. Register writes "4=" after the highest number, and on a missing file creates a file with
// only [文件]. Unregister sets the entry to 空, reregister replaces the path in place, and registry
// lists the paths without the 空 entries.
INSTANTIATE_TEST_SUITE_P(
    Settings, QuorvelNotes,
    ::testing::Values(
        CliCase{.name = "Get",
                .arguments = {"get", "{D}/kelmora.ini", "配置", "当前文件"},
                .out = "/n/work.txt\n"},
        CliCase{.name = "GetFromTheRegistrySection",
                .arguments = {"get", "{D}/kelmora.ini", "文件", "1"},
                .out = "/n/a.txt\n"},
        CliCase{.name = "GetAMissingKey",
                .arguments = {"get", "{D}/kelmora.ini", "配置", "没有"},
                .out = "\n"},
        CliCase{.name = "GetAMissingKeyWithADefault",
                .arguments = {"get", "{D}/kelmora.ini", "配置", "没有", "dflt"},
                .out = "dflt\n"},
        CliCase{.name = "GetFromAMissingFile",
                .arguments = {"get", "{D}/missing.ini", "配置", "当前文件", "x"},
                .out = "x\n"},
        CliCase{.name = "GetFromADirectory",
                .arguments = {"get", "{D}/folder", "配置", "当前文件"},
                .status = 3,
                .errHas = "cannot read: {D}/folder"},
        CliCase{
            .name = "SetANewKey",
            .arguments = {"set", "{D}/kelmora.ini", "配置", "自动保存", "真"},
            .files = {{"kelmora.ini", "[配置]\r\n当前文件=/n/work.txt\r\n自动保存=真\r\n[文件]\r\n"
                                      "1=/n/a.txt\r\n2=空\r\n3=/n/b.txt\r\n"}}},
        CliCase{.name = "SetALineBreakIsRefused",
                .arguments = {"set", "{D}/kelmora.ini", "配置", "当前文件", "a\nb"},
                .status = 1,
                .errHas = "refused",
                .files = {kIniUnchanged}},
        CliCase{.name = "SetUnderAFileFails",
                .arguments = {"set", "{D}/doc.txt/x.ini", "配置", "k", "v"},
                .status = 3,
                .errHas = "cannot write: {D}/doc.txt/x.ini"},
        CliCase{.name = "SetOnAFullDiskFails",
                .arguments = {"set", "{D}/kelmora.ini", "配置", "k", "v"},
                .status = 3,
                .errHas = "cannot write: {D}/kelmora.ini",
                .files = {kIniUnchanged},
                .disk = Disk::Full},
        CliCase{.name = "Registry",
                .arguments = {"registry", "{D}/kelmora.ini"},
                .out = "/n/a.txt\n/n/b.txt\n"},
        CliCase{.name = "RegistryOfAMissingFile", .arguments = {"registry", "{D}/none.ini"}},
        CliCase{.name = "Register",
                .arguments = {"register", "{D}/kelmora.ini", "/n/c.txt"},
                .files = {{"kelmora.ini", kIni + "4=/n/c.txt\r\n"}}},
        CliCase{.name = "RegisterCreatesTheFile",
                .arguments = {"register", "{D}/new.ini", "/n/c.txt"},
                .files = {{"new.ini", "[文件]\r\n1=/n/c.txt\r\n"}}},
        CliCase{.name = "RegisterARegisteredPath",
                .arguments = {"register", "{D}/kelmora.ini", "/n/b.txt"},
                .status = 1,
                .errHas = "already registered: /n/b.txt",
                .files = {kIniUnchanged}},
        CliCase{.name = "RegisterALineBreak",
                .arguments = {"register", "{D}/kelmora.ini", "/n/c\n.txt"},
                .status = 1,
                .errHas = "refused",
                .files = {kIniUnchanged}},
        CliCase{.name = "RegisterOnAFullDiskFails",
                .arguments = {"register", "{D}/kelmora.ini", "/n/c.txt"},
                .status = 3,
                .errHas = "cannot write: {D}/kelmora.ini",
                .files = {kIniUnchanged},
                .disk = Disk::Full},
        CliCase{
            .name = "Unregister",
            .arguments = {"unregister", "{D}/kelmora.ini", "/n/a.txt"},
            .files = {{"kelmora.ini", "[配置]\r\n当前文件=/n/work.txt\r\n[文件]\r\n1=空\r\n2=空\r\n"
                                      "3=/n/b.txt\r\n"}}},
        CliCase{.name = "UnregisterAPathNotRegistered",
                .arguments = {"unregister", "{D}/kelmora.ini", "/n/c.txt"},
                .files = {kIniUnchanged}},
        CliCase{.name = "UnregisterOnAFullDiskFails",
                .arguments = {"unregister", "{D}/kelmora.ini", "/n/a.txt"},
                .status = 3,
                .errHas = "cannot write: {D}/kelmora.ini",
                .files = {kIniUnchanged},
                .disk = Disk::Full},
        CliCase{.name = "Reregister",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/b.txt", "/n/B.txt"},
                .files = {{"kelmora.ini",
                           "[配置]\r\n当前文件=/n/work.txt\r\n[文件]\r\n1=/n/a.txt\r\n2=空\r\n"
                           "3=/n/B.txt\r\n"}}},
        CliCase{.name = "ReregisterAPathNotRegistered",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/c.txt", "/n/d.txt"},
                .status = 1,
                .errHas = "not registered: /n/c.txt",
                .files = {kIniUnchanged}},
        CliCase{.name = "ReregisterToAPathRegisteredAlready",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/b.txt", "/n/a.txt"},
                .status = 1,
                .errHas = "already registered: /n/a.txt",
                .files = {kIniUnchanged}},
        CliCase{.name = "ReregisterToALineBreak",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/a.txt", "x\ny"},
                .status = 1,
                .errHas = "refused",
                .files = {kIniUnchanged}},
        CliCase{.name = "ReregisterOnAFullDiskFails",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/a.txt", "/n/z.txt"},
                .status = 3,
                .errHas = "cannot write: {D}/kelmora.ini",
                .files = {kIniUnchanged},
                .disk = Disk::Full}),
    CaseName());

// Matched as a part of standard error, shared by every label refusal below.
const std::string kInvalidLabel = "标签不能包含换行符、零字节或 0x1A";
// 10240 bytes, one more than the 10239 that the refusal names as the longest value that reads back
// whole. SetTheLongestValueThatReadsBack writes exactly 10239 and expects success.
const std::string kTooLongValue(10240, 'v');
// "/" plus 10239 bytes makes 10240, again one past the limit, so register and reregister must
// refuse it.
const std::string kTooLongPath = "/" + std::string(10239, 'p');

// What the document format, the settings file or the registry cannot hold is refused with
// status 1 and nothing written.
INSTANTIATE_TEST_SUITE_P(
    Refusals, QuorvelNotes,
    ::testing::Values(
        CliCase{.name = "NewWith0x1AInTheLabel",
                .arguments = {"new", "{D}/doc.txt", "c\x1a"},
                .status = 1,
                .errHas = kInvalidLabel,
                .files = {kDocUnchanged}},
        CliCase{.name = "SaveWithACarriageReturnInTheLabel",
                .arguments = {"save", "{D}/doc.txt", "c\r"},
                .input = "text",
                .status = 1,
                .errHas = kInvalidLabel,
                .files = {kDocUnchanged}},
        CliCase{.name = "SaveWith0x1AInTheLabel",
                .arguments = {"save", "{D}/doc.txt", "a\x1a"},
                .input = "text",
                .status = 1,
                .errHas = kInvalidLabel,
                .files = {kDocUnchanged}},
        CliCase{.name = "RenameTo0x1A",
                .arguments = {"rename", "{D}/doc.txt", "b", "bad\x1a"},
                .status = 1,
                .errHas = kInvalidLabel,
                .files = {kDocUnchanged}},
        CliCase{.name = "RenameFromALineFeed",
                .arguments = {"rename", "{D}/doc.txt", "a\nb", "c"},
                .status = 1,
                .errHas = kInvalidLabel,
                .files = {kDocUnchanged}},
        CliCase{.name = "ReadWith0x1AInTheLabel",
                .arguments = {"read", "{D}/doc.txt", "a\x1a"},
                .status = 1,
                .errHas = kInvalidLabel},
        CliCase{.name = "DeleteWithALineFeedInTheLabel",
                .arguments = {"delete", "{D}/doc.txt", "a\n"},
                .status = 1,
                .errHas = kInvalidLabel,
                .files = {kDocUnchanged}},
        CliCase{.name = "SetAValueLongerThanAValueReadsBack",
                .arguments = {"set", "{D}/kelmora.ini", "配置", "k", kTooLongValue},
                .status = 1,
                .errHas = "refused: a value longer than 10239 bytes would read back cut",
                .files = {kIniUnchanged}},
        CliCase{.name = "SetTheLongestValueThatReadsBack",
                .arguments = {"set", "{D}/kelmora.ini", "配置", "k", std::string(10239, 'v')},
                .files = {{"kelmora.ini",
                           "[配置]\r\n当前文件=/n/work.txt\r\nk=" + std::string(10239, 'v') +
                               "\r\n[文件]\r\n1=/n/a.txt\r\n2=空\r\n"
                               "3=/n/b.txt\r\n"}}},
        CliCase{.name = "RegisterAPathLongerThanAValueReadsBack",
                .arguments = {"register", "{D}/kelmora.ini", kTooLongPath},
                .status = 1,
                .errHas = "refused: a path longer than 10239 bytes would read back cut",
                .files = {kIniUnchanged}},
        CliCase{.name = "RegisterAnEmptyPath",
                .arguments = {"register", "{D}/kelmora.ini", ""},
                .status = 1,
                .errHas = "refused: an empty path would hide every entry after it",
                .files = {kIniUnchanged}},
        CliCase{.name = "RegisterTheRemovedMark",
                .arguments = {"register", "{D}/kelmora.ini", "空"},
                .status = 1,
                .errHas = "refused: 空 marks a removed entry and is never listed",
                .files = {kIniUnchanged}},
        CliCase{.name = "ReregisterToAnEmptyPath",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/a.txt", ""},
                .status = 1,
                .errHas = "refused: an empty path would hide every entry after it",
                .files = {kIniUnchanged}},
        CliCase{.name = "ReregisterToTheRemovedMark",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/a.txt", "空"},
                .status = 1,
                .errHas = "refused: 空 marks a removed entry and is never listed",
                .files = {kIniUnchanged}},
        CliCase{.name = "ReregisterToAPathLongerThanAValueReadsBack",
                .arguments = {"reregister", "{D}/kelmora.ini", "/n/a.txt", kTooLongPath},
                .status = 1,
                .errHas = "refused: a path longer than 10239 bytes would read back cut",
                .files = {kIniUnchanged}}),
    CaseName());

// Cipher rows, with the password from the fixture files. Output is uppercase hex, e.g. "abc" under
// the password "a" becomes "606163". Decrypt accepts lowercase digits and a lone last digit, which
// becomes one byte: "6a6b6" gives "kl\x06". A zero byte in the input makes encrypt warn with
// status 1 while still writing every digit, and decrypt stops at that byte. Without a password
// file and without a terminal, both commands fail with status 2.
INSTANTIATE_TEST_SUITE_P(
    Cipher, QuorvelNotes,
    ::testing::Values(
        CliCase{.name = "EncryptUnderThePasswordFile",
                .arguments = {"encrypt", "--password-file", "{D}/password.txt"},
                .input = "abc",
                .out = "606163"},
        CliCase{.name = "EncryptTakesTheFirstLineBeforeALineFeed",
                .arguments = {"encrypt", "--password-file", "{D}/lf-password.txt"},
                .input = "abc",
                .out = "616263"},
        CliCase{.name = "EncryptTakesTheFirstLineBeforeACarriageReturn",
                .arguments = {"encrypt", "--password-file", "{D}/cr-password.txt"},
                .input = "ab\r\n",
                .out = "61620D0A"},
        CliCase{.name = "EncryptNothing",
                .arguments = {"encrypt", "--password-file", "{D}/password.txt"}},
        CliCase{.name = "EncryptAZeroByteWarnsThatDecryptStopsThere",
                .arguments = {"encrypt", "--password-file", "{D}/lf-password.txt"},
                .input = "a\0b"s,
                .status = 1,
                .out = "610062",
                .errHas = "zero byte"},
        CliCase{.name = "DecryptUnderThePasswordFile",
                .arguments = {"decrypt", "--password-file", "{D}/password.txt"},
                .input = "606163",
                .out = "abc"},
        CliCase{.name = "DecryptLowercaseAndAnOddLastDigit",
                .arguments = {"decrypt", "--password-file", "{D}/password.txt"},
                .input = "6a6b6",
                .out = "kl\x06"},
        CliCase{.name = "DecryptStopsAtTheZeroByte",
                .arguments = {"decrypt", "--password-file", "{D}/lf-password.txt"},
                .input = "61006263",
                .out = "a"},
        CliCase{.name = "EncryptWithAMissingPasswordFile",
                .arguments = {"encrypt", "--password-file", "{D}/missing.txt"},
                .input = "abc",
                .status = 3,
                .errHas = "no such password file: {D}/missing.txt"},
        CliCase{.name = "DecryptWithAPasswordFileThatIsAFolder",
                .arguments = {"decrypt", "--password-file", "{D}/folder"},
                .input = "616263",
                .status = 3,
                .errHas = "cannot read the password file: {D}/folder"},
        CliCase{.name = "EncryptWithoutATerminalOrAPasswordFile",
                .arguments = {"encrypt"},
                .input = "abc",
                .status = 2,
                .errHas = "no terminal to ask for the password: give --password-file FILE"},
        CliCase{.name = "DecryptWithoutATerminalOrAPasswordFile",
                .arguments = {"decrypt"},
                .input = "616263",
                .status = 2,
                .errHas = "no terminal"},
        CliCase{.name = "APasswordIsNeverAnArgument",
                .arguments = {"encrypt", "secret"},
                .input = "abc",
                .status = 2,
                .errHas = "Usage:"},
        CliCase{.name = "PasswordFileOptionWithoutAFile",
                .arguments = {"decrypt", "--password-file"},
                .status = 2,
                .errHas = "--password-file needs a FILE"}),
    CaseName());

// Argument errors all give status 2, and where files are listed the refused command must not have
// touched them.
INSTANTIATE_TEST_SUITE_P(
    Usage, QuorvelNotes,
    ::testing::Values(
        CliCase{.name = "NoCommand", .arguments = {}, .status = 2, .errHas = "Usage:"},
        CliCase{.name = "UnknownCommand",
                .arguments = {"list", "{D}/doc.txt"},
                .status = 2,
                .errHas = "unknown command: list"},
        CliCase{.name = "TooFewArguments",
                .arguments = {"read", "{D}/doc.txt"},
                .status = 2,
                .errHas = "Usage:"},
        CliCase{.name = "TooManyArguments",
                .arguments = {"labels", "{D}/doc.txt", "a"},
                .status = 2,
                .errHas = "Usage:"},
        CliCase{.name = "ManualWithoutADocument",
                .arguments = {"backup", "--manual"},
                .status = 2,
                .errHas = "Usage:"},
        CliCase{.name = "ManualWhereNotTaken",
                .arguments = {"cat", "--manual", "{D}/doc.txt"},
                .status = 2,
                .errHas = "Usage:"},
        CliCase{.name = "SetWithoutAValue",
                .arguments = {"set", "{D}/kelmora.ini", "配置", "k"},
                .status = 2,
                .errHas = "Usage:",
                .files = {kIniUnchanged}},
        CliCase{.name = "SaveWithAMissingLabelArgument",
                .arguments = {"save", "{D}/doc.txt"},
                .input = "text",
                .status = 2,
                .errHas = "Usage:",
                .files = {kDocUnchanged}}),
    CaseName());

TEST(QuorvelNotesHelp, PrintsTheCommandListOnStandardOutput) {
    // Each of the three spellings must print the same help on standard output, with status 0 and
    // an empty standard error.
    for (const char* word : {"--help", "-h", "help"}) {
        SCOPED_TRACE(word);
        const ProcessResult result = RunProcess(QUORVEL_NOTES_PATH, {word});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // rfind from position 0 checks only that the output starts with this text.
        EXPECT_EQ(result.out.rfind("Usage: quorvel-notes", 0), 0u);
        for (const char* command : {"labels", "read", "save", "new", "rename", "delete", "cat",
                                    "search", "backup", "restore", "get", "set", "registry",
                                    "register", "unregister", "reregister", "encrypt", "decrypt"}) {
            // Each name must start a line, indented two spaces and followed by a space. So
            // "register" is found only on its own line, never inside "\n  unregister " or "\n
            // reregister ".
            EXPECT_NE(result.out.find("\n  "s + command + " "), std::string::npos) << command;
        }
        // A fixed phrase about the cipher, matched exactly, so rewording it in the help breaks
        // this check.
        EXPECT_NE(result.out.find("obfuscation, not encryption"), std::string::npos);
    }
}

TEST(QuorvelNotesSave, LargeInputWithZeroBytesIsSavedAndReadBack) {
    const TempDir dir;
    const std::string document = dir.File("doc.txt");
    WriteBytes(document, kDoc);
    std::string text;
    // 40000 repetitions of 8 bytes ("line", a zero byte, 0xFF, CRLF) make 320000 bytes. The s
    // literal keeps the zero byte in each one.
    for (int i = 0; i < 40000; ++i) {
        text += "line\0\xFF\r\n"s;
    }
    const ProcessResult saved = RunProcess(QUORVEL_NOTES_PATH, {"save", document, "a"}, {text});
    EXPECT_EQ(saved.status, 0) << saved.err;
    // The body is kept byte for byte, and "\r\n" is still added before [#b] even though the text
    // already ends with CRLF.
    EXPECT_EQ(ReadBytes(document), "[#a]\r\n" + text + "\r\n[#b]\r\nbeta");

    // The whole document comes back as it is on disk up to its first zero byte.
    const ProcessResult whole = RunProcess(QUORVEL_NOTES_PATH, {"cat", document});
    EXPECT_EQ(whole.status, 0);
    // cat ends at the first zero byte, right after the first "line".
    EXPECT_EQ(whole.out, "[#a]\r\nline");
}

// cat hands the document on in pieces: its peak memory does not grow with the document.
TEST(QuorvelNotesCat, StreamsALargeDocumentWithoutHoldingIt) {
    const TempDir dir;
    const std::string small = dir.File("small.txt");
    const std::string large = dir.File("large.txt");
    WriteBytes(small, kDoc);
    // 32 MiB, so the 1 MiB buffer is a small fraction of the document.
    constexpr std::size_t kLargeSize = std::size_t{32} << 20;
    {
        std::string content;
        content.reserve(kLargeSize);
        // Appends sections of a header plus 4000 'x' bytes until the size reaches at least
        // kLargeSize, so the last section may overshoot it.
        for (int section = 0; content.size() < kLargeSize; ++section) {
            content += "[#s" + std::to_string(section) + "]\r\n" + std::string(4000, 'x') + "\r\n";
        }
        WriteBytes(large, content);
    } // freed before the runs: a child's peak counts what it shared with this process at fork

    // The peak memory for a tiny document. Subtracting it leaves only what the large document adds
    // to the program's fixed use.
    const ProcessResult baseline = RunProcess(QUORVEL_NOTES_PATH, {"cat", small});
    const ProcessResult whole = RunProcess(QUORVEL_NOTES_PATH, {"cat", large});
    EXPECT_EQ(whole.status, 0) << whole.err;
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints only the output's size instead of 32
    // MiB of bytes.
    EXPECT_TRUE(whole.out == ReadBytes(large)) << "output of " << whole.out.size() << " bytes";
    // Holding the document once would take its size; streaming takes a buffer of 1 MiB, well
    // below a quarter of it.
    constexpr long kQuarterKiB = static_cast<long>(kLargeSize / 4 / 1024);
    // kQuarterKiB is 32 MiB / 4 / 1024 = 8192 KiB, so the extra peak must stay below 8 MiB.
    EXPECT_LT(whole.peakMemoryKiB - baseline.peakMemoryKiB, kQuarterKiB)
        << "peak " << whole.peakMemoryKiB << " KiB, baseline " << baseline.peakMemoryKiB << " KiB";
}

} // namespace
} // namespace quorvel::testing
