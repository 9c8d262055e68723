/*
 * Tests the document backups. SplitPath and BackupPath put a prefix in the active code page before
 * the file name, while the split itself follows the file system's slashes. StartupBackup copies
 * only files of more than four bytes, ManualBackupCopy copies any readable file, and
 * RestoreBackupCopy copies a backup back over its document. Each copy replaces its target as a new
 * file, so a failure from a blocking folder, a read-only directory, a file-size limit or an
 * injected write, fsync or rename fault leaves the old target whole and no temporary file behind.
 * Scoped helpers change the working directory or the size limit for one test and undo the change
 * on destruction.
 */
#include "store/Backup.h"

#include "store/FileFaults.h"
#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "support/TempDir.h"
#include "text/CodePage.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::store {
namespace {

using testing::CaseName;
using testing::CodePageScope;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// "备_" and "手备_" as code page 936 bytes.
constexpr std::string_view kGbkStartupPrefix = "\xB1\xB8_";
// Used to build the code page 936 backup names the tests expect.
constexpr std::string_view kGbkManualPrefix = "\xCA\xD6\xB1\xB8_";

// Runs in another working directory for one test.
class WorkingDirectoryScope {
public:
    // The current directory is saved in the initialiser, before the constructor body switches away
    // from it.
    explicit WorkingDirectoryScope(const std::string& directory)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    // Not copyable, so the saved directory is restored exactly once.
    WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
    WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;
    ~WorkingDirectoryScope() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

using Names = std::set<std::string>;

// Lists the names directly inside a folder, without . and .., as a sorted set, so comparisons
// ignore the order the folder returns them in.
Names NamesIn(const std::string& directory) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A path to split under one code page and the two parts expected; the directory part keeps its
// trailing slash.
struct SplitCase {
    const char* name;
    CodePage codePage;
    std::string path;
    std::string directory;
    std::string fileName;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsAtTheLastSlash) {
    const SplitCase& c = GetParam();
    // Sets the active code page for this case and restores it at the end.
    const CodePageScope scope(c.codePage);
    const SplitPathResult parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.fileName, c.fileName);
}

// A path with no slash gives an empty directory, and a trailing slash or an empty path gives an
// empty file name; in GbkLeadByteAtEnd the lead byte with nothing after it stays in the file name.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(
        SplitCase{"AbsolutePath", CodePage::Utf8, "/home/me/notes/work.txt", "/home/me/notes/",
                  "work.txt"},
        SplitCase{"FileNameOnly", CodePage::Utf8, "work.txt", "", "work.txt"},
        SplitCase{"FileInRoot", CodePage::Utf8, "/work.txt", "/", "work.txt"},
        SplitCase{"DirectoryOnly", CodePage::Utf8, "notes/", "notes/", ""},
        SplitCase{"EmptyPath", CodePage::Utf8, "", "", ""},
        SplitCase{"Utf8Characters", CodePage::Utf8, "笔记/工作.txt", "笔记/", "工作.txt"},
        // In UTF-8 a lone 0x81 is a character of its own, so the "/" after it separates.
        SplitCase{"Utf8LoneByteBeforeSlash", CodePage::Utf8, "a/x\x81/f.txt", "a/x\x81/", "f.txt"},
        // The file system's split, whatever the code page: a "/" after a lead byte separates.
        SplitCase{"GbkSlashAfterALeadByte", CodePage::Gbk, "a/x\x81/f.txt", "a/x\x81/", "f.txt"},
        SplitCase{"GbkSlashAfterALeadByteOnly", CodePage::Gbk, "x\x81/f.txt", "x\x81/", "f.txt"},
        // A UTF-8 folder name on disk of an odd number of bytes, in code page 936 mode.
        SplitCase{"Utf8NamesInGbkMode", CodePage::Gbk, "/home/\xE4\xB8\xAD/a.txt",
                  "/home/\xE4\xB8\xAD/", "a.txt"},
        SplitCase{"GbkCharacters", CodePage::Gbk, "\xB1\xCA/\xD6\xC3.txt", "\xB1\xCA/",
                  "\xD6\xC3.txt"},
        SplitCase{"GbkLeadByteAtEnd", CodePage::Gbk, "a/b\x81", "a/", "b\x81"}),
    CaseName());

// A document path, one of the two prefixes, and the backup path expected under the code page.
struct BackupPathCase {
    const char* name;
    CodePage codePage;
    std::string document;
    std::string_view prefix;
    std::string expected;
};

class BackupPathTest : public ::testing::TestWithParam<BackupPathCase> {};

TEST_P(BackupPathTest, PutsThePrefixInTheActiveCodePageBeforeTheFileName) {
    const BackupPathCase& c = GetParam();
    const CodePageScope scope(c.codePage);
    EXPECT_EQ(BackupPath(c.document, c.prefix), c.expected);
}

// In code page 936 only the prefix bytes change; the directory, even one with a lead byte before
// its slash, is kept byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Paths, BackupPathTest,
    ::testing::Values(BackupPathCase{"Utf8Startup", CodePage::Utf8, "/n/work.txt",
                                     kStartupBackupPrefix, "/n/备_work.txt"},
                      BackupPathCase{"Utf8Manual", CodePage::Utf8, "/n/work.txt",
                                     kManualBackupPrefix, "/n/手备_work.txt"},
                      BackupPathCase{"Utf8NoDirectory", CodePage::Utf8, "work.txt",
                                     kStartupBackupPrefix, "备_work.txt"},
                      BackupPathCase{"GbkStartup", CodePage::Gbk, "/n/work.txt",
                                     kStartupBackupPrefix,
                                     "/n/" + std::string(kGbkStartupPrefix) + "work.txt"},
                      BackupPathCase{"GbkManual", CodePage::Gbk, "/n/work.txt", kManualBackupPrefix,
                                     "/n/" + std::string(kGbkManualPrefix) + "work.txt"},
                      BackupPathCase{"GbkSlashAfterALeadByteInDirectory", CodePage::Gbk,
                                     "/n/x\x81/w.txt", kStartupBackupPrefix,
                                     "/n/x\x81/" + std::string(kGbkStartupPrefix) + "w.txt"}),
    CaseName());

TEST(StartupBackup, NeedsMoreThanFourBytes) {
    struct Case {
        std::string content;
        BackupOutcome outcome;
    };
    // Sizes 0 and 4 give TooSmall and make no file, while 5 bytes are enough; the last case holds
    // a NUL, CR, LF and 0xFF to show the copy is byte for byte.
    const Case cases[] = {
        {"", BackupOutcome::TooSmall},
        {"abcd", BackupOutcome::TooSmall},
        {"abcde", BackupOutcome::Made},
        {std::string("a\0\r\n\xFF", 5), BackupOutcome::Made},
    };
    for (const Case& c : cases) {
        // Labels any failure with the content's size.
        SCOPED_TRACE(c.content.size());
        // A fresh folder per case, so a backup from one case cannot satisfy the next.
        const TempDir dir;
        const std::string document = dir.File("work.txt");
        WriteBytes(document, c.content);
        EXPECT_EQ(StartupBackup(document), c.outcome);
        const bool made = c.outcome == BackupOutcome::Made;
        EXPECT_EQ(FileExists(dir.File("备_work.txt")), made);
        if (made) {
            EXPECT_EQ(ReadBytes(dir.File("备_work.txt")), c.content);
        }
    }
}

TEST(StartupBackup, MissingOrUnreadableSizeMakesNone) {
    const TempDir dir;
    std::filesystem::create_directory(dir.File("folder.txt"));
    // A missing file and a folder both come back as TooSmall, and nothing new appears beside them.
    EXPECT_EQ(StartupBackup(dir.File("missing.txt")), BackupOutcome::TooSmall);
    EXPECT_EQ(StartupBackup(dir.File("folder.txt")), BackupOutcome::TooSmall);
    EXPECT_EQ(NamesIn(dir.path()), Names{"folder.txt"});
}

TEST(StartupBackup, BareFileNameBacksUpInTheWorkingDirectory) {
    const TempDir dir;
    WriteBytes(dir.File("work.txt"), "[#a]\r\ntext");
    // A path with no directory part resolves against the working directory, so both backups appear
    // in dir.
    const WorkingDirectoryScope cwd(dir.path());
    EXPECT_EQ(StartupBackup("work.txt"), BackupOutcome::Made);
    EXPECT_EQ(ReadBytes(dir.File("备_work.txt")), "[#a]\r\ntext");
    EXPECT_EQ(ManualBackupCopy("work.txt"), BackupOutcome::Made);
    EXPECT_EQ(ReadBytes(dir.File("手备_work.txt")), "[#a]\r\ntext");
}

// The backup goes beside the document, in the folder the file system finds it in, whatever
// bytes the folder's name holds: a "/" after a lead byte of code page 936 still separates.
TEST(StartupBackup, GoesBesideTheDocumentWhateverItsFolderIsCalledInCodePage936) {
    const CodePageScope scope(CodePage::Gbk);
    const TempDir dir;
    // The folder's name ends in a lead byte, so its slash could be misread as part of a character.
    std::filesystem::create_directory(dir.File("x\x81"));
    // A misread split would put the backup here, with the prefix before the folder name and
    // doc.txt inside it; making the folder lets such a misplaced write succeed, so the empty check
    // below catches it instead of a copy failure hiding it.
    const std::string prefixedFolder = dir.File(std::string(kGbkStartupPrefix) + "x\x81");
    std::filesystem::create_directory(prefixedFolder);
    const std::string document = dir.File("x\x81/doc.txt");
    WriteBytes(document, "hello world");

    EXPECT_EQ(StartupBackup(document), BackupOutcome::Made);
    EXPECT_EQ(NamesIn(dir.File("x\x81")),
              (Names{"doc.txt", std::string(kGbkStartupPrefix) + "doc.txt"}));
    EXPECT_EQ(NamesIn(prefixedFolder), Names{});
}

TEST(Backup, NewBackupReplacesTheOldOneAsANewFile) {
    struct Case {
        const char* name;
        BackupOutcome (*make)(const Path&);
        std::string_view backupName;
    };
    // Each case pairs a backup function with the name it writes.
    const Case cases[] = {
        {"startup", StartupBackup, "备_work.txt"},
        {"manual", ManualBackupCopy, "手备_work.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string document = dir.File("work.txt");
        const std::string backup = dir.File(c.backupName);
        WriteBytes(document, "new content\r\n");
        // The old backup is longer than the new content, so any of its tail left behind would show
        // in the comparison below.
        WriteBytes(backup, "old backup, a good deal longer than the new content");
        // A second name for the old backup: an atomic replace leaves it untouched, a rewrite in
        // place would change it too.
        ASSERT_EQ(::link(backup.c_str(), dir.File("kept").c_str()), 0);

        EXPECT_EQ(c.make(document), BackupOutcome::Made);
        EXPECT_EQ(ReadBytes(backup), "new content\r\n");
        EXPECT_EQ(ReadBytes(dir.File("kept")),
                  "old backup, a good deal longer than the new content");
        EXPECT_EQ(ReadBytes(document), "new content\r\n");
        // No temporary file is left beside them.
        EXPECT_EQ(NamesIn(dir.path()), (Names{std::string(c.backupName), "kept", "work.txt"}));
    }
}

// Unlike the startup backup, the manual copy has no minimum size, and a missing document gives
// CopyFailed with no backup made.
TEST(ManualBackupCopy, CopiesEvenATinyFile) {
    const TempDir dir;
    WriteBytes(dir.File("t.txt"), "ab");
    EXPECT_EQ(ManualBackupCopy(dir.File("t.txt")), BackupOutcome::Made);
    EXPECT_EQ(ReadBytes(dir.File("手备_t.txt")), "ab");
    EXPECT_EQ(ManualBackupCopy(dir.File("missing.txt")), BackupOutcome::CopyFailed);
    EXPECT_FALSE(FileExists(dir.File("手备_missing.txt")));
}

TEST(Backup, FailedCopyIsReportedAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        BackupOutcome (*make)(const Path&);
        std::string_view backupName;
    };
    const Case cases[] = {
        {"startup", StartupBackup, "备_work.txt"},
        {"manual", ManualBackupCopy, "手备_work.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        WriteBytes(dir.File("work.txt"), "some text");
        // A folder where the backup would go cannot be replaced, not even by root.
        std::filesystem::create_directory(dir.File(c.backupName));
        // The blocking folder remains, and the document is untouched.
        EXPECT_EQ(c.make(dir.File("work.txt")), BackupOutcome::CopyFailed);
        EXPECT_EQ(NamesIn(dir.path()), (Names{std::string(c.backupName), "work.txt"}));
        EXPECT_EQ(ReadBytes(dir.File("work.txt")), "some text");
    }
}

// Lowers the file-size limit of this process for one test: a write past it fails as on a full
// disk, for root too.
class FileSizeLimitScope {
public:
    // The current limits are saved first so the destructor can put them back.
    explicit FileSizeLimitScope(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
        // ending the test process; the old handler is kept for restoring.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; keeping the hard limit lets the destructor raise the
        // soft one again.
        const rlimit lowered{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    FileSizeLimitScope(const FileSizeLimitScope&) = delete;
    FileSizeLimitScope& operator=(const FileSizeLimitScope&) = delete;
    // Puts back the limit and then the signal handler.
    ~FileSizeLimitScope() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    // Zeroed until getrlimit fills it.
    rlimit saved_{};
    // Replaced in the constructor by whatever handler was set before.
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST(Backup, CopyCutShortKeepsTheOldBackupWhole) {
    struct Case {
        const char* name;
        BackupOutcome (*make)(const Path&);
        std::string_view backupName;
    };
    const Case cases[] = {
        {"startup", StartupBackup, "备_work.txt"},
        {"manual", ManualBackupCopy, "手备_work.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        // 32 bytes, past the 8-byte limit, so the copy is cut short partway.
        WriteBytes(dir.File("work.txt"), "a document longer than the limit");
        // A 3-byte old backup that must survive the failed copy.
        WriteBytes(dir.File(c.backupName), "old");
        BackupOutcome outcome = BackupOutcome::Made;
        {
            // The inner block lifts the limit before the checks read any files.
            const FileSizeLimitScope limit(8);
            outcome = c.make(dir.File("work.txt"));
        }
        EXPECT_EQ(outcome, BackupOutcome::CopyFailed);
        EXPECT_EQ(ReadBytes(dir.File(c.backupName)), "old");
        EXPECT_EQ(NamesIn(dir.path()), (Names{std::string(c.backupName), "work.txt"}));
    }
}

TEST(RestoreBackupCopy, CopyCutShortKeepsTheDocumentWhole) {
    const TempDir dir;
    WriteBytes(dir.File("work.txt"), "doc");
    // 30 bytes, past the 8-byte limit, so copying it over the 3-byte document is cut short.
    WriteBytes(dir.File("备_work.txt"), "a backup longer than the limit");
    RestoreOutcome outcome = RestoreOutcome::Restored;
    {
        const FileSizeLimitScope limit(8);
        outcome = RestoreBackupCopy(dir.File("work.txt"), kStartupBackupPrefix);
    }
    EXPECT_EQ(outcome, RestoreOutcome::CopyFailed);
    EXPECT_EQ(ReadBytes(dir.File("work.txt")), "doc");
    EXPECT_EQ(NamesIn(dir.path()), (Names{"work.txt", "备_work.txt"}));
}

TEST(Backup, ReadOnlyDirectoryReportsCopyFailed) {
    // Root passes permission checks, so the read-only folder would not make the copies fail.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only directories";
    }
    const TempDir dir;
    const std::string folder = dir.File("ro");
    std::filesystem::create_directory(folder);
    WriteBytes(folder + "/work.txt", "some text");
    // Mode 0555 takes write permission off the folder, so no file can be created in it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(StartupBackup(folder + "/work.txt"), BackupOutcome::CopyFailed);
    EXPECT_EQ(ManualBackupCopy(folder + "/work.txt"), BackupOutcome::CopyFailed);
    ::chmod(folder.c_str(), 0755);
    // Write permission was given back before this check, and since EXPECT does not stop the test,
    // it is given back even after a failed expectation.
    EXPECT_EQ(NamesIn(folder), Names{"work.txt"});
}

TEST(RestoreBackupCopy, CopiesTheBackupOverTheDocumentAndKeepsIt) {
    struct Case {
        std::string_view prefix;
        std::string_view backupName;
    };
    const Case cases[] = {
        {kStartupBackupPrefix, "备_work.txt"},
        {kManualBackupPrefix, "手备_work.txt"},
    };
    // The length is given because the content holds a NUL, which would end the literal early;
    // there are 16 bytes in all.
    const std::string saved("[#a]\r\nold\0text\r\n", 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backupName);
        const TempDir dir;
        const std::string document = dir.File("work.txt");
        WriteBytes(document, "edited since");
        WriteBytes(dir.File(c.backupName), saved);
        EXPECT_EQ(RestoreBackupCopy(document, c.prefix), RestoreOutcome::Restored);
        EXPECT_EQ(ReadBytes(document), saved);
        // The backup stays after the restore, byte for byte.
        EXPECT_EQ(ReadBytes(dir.File(c.backupName)), saved);
        EXPECT_EQ(NamesIn(dir.path()), (Names{std::string(c.backupName), "work.txt"}));
    }
}

// A restore needs only the backup, and it creates a document that is missing.
TEST(RestoreBackupCopy, RestoresADocumentThatWasRemoved) {
    const TempDir dir;
    WriteBytes(dir.File("备_work.txt"), "backup");
    EXPECT_EQ(RestoreBackupCopy(dir.File("work.txt"), kStartupBackupPrefix),
              RestoreOutcome::Restored);
    EXPECT_EQ(ReadBytes(dir.File("work.txt")), "backup");
}

TEST(RestoreBackupCopy, MissingBackupChangesNothing) {
    const TempDir dir;
    const std::string document = dir.File("work.txt");
    WriteBytes(document, "current");
    // The manual backup exists, the automatic one does not, and a folder is no backup.
    WriteBytes(dir.File("手备_work.txt"), "manual");
    // Only the backup with the given prefix counts; the manual one is ignored here.
    EXPECT_EQ(RestoreBackupCopy(document, kStartupBackupPrefix), RestoreOutcome::NoBackup);
    std::filesystem::create_directory(dir.File("备_work.txt"));
    // A folder with the backup's name is not taken as a backup.
    EXPECT_EQ(RestoreBackupCopy(document, kStartupBackupPrefix), RestoreOutcome::NoBackup);
    EXPECT_EQ(ReadBytes(document), "current");
}

TEST(RestoreBackupCopy, FailedCopyIsReported) {
    const TempDir dir;
    // The document's path is a folder: the backup exists but cannot be copied over it.
    std::filesystem::create_directory(dir.File("work.txt"));
    WriteBytes(dir.File("备_work.txt"), "backup");
    EXPECT_EQ(RestoreBackupCopy(dir.File("work.txt"), kStartupBackupPrefix),
              RestoreOutcome::CopyFailed);
    // The folder at the document's path stays, and the backup is untouched.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("work.txt")));
    EXPECT_EQ(ReadBytes(dir.File("备_work.txt")), "backup");
    EXPECT_EQ(NamesIn(dir.path()), (Names{"work.txt", "备_work.txt"}));
}

struct CopyFaultCase {
    const char* name;
    faults::Call call;
};

// One case per step of the copy, the write, the fsync and the rename, each named by its first
// field.
const CopyFaultCase kCopyFaults[] = {
    {"Copy", faults::Call::Write},
    {"Fsync", faults::Call::Fsync},
    {"Rename", faults::Call::Rename},
};

class FailingBackupCopy : public ::testing::TestWithParam<CopyFaultCase> {
protected:
    // Clears injected faults even when an assertion ends the test early, so no fault leaks into
    // later tests.
    ~FailingBackupCopy() override { faults::Reset(); }
};

// The copy goes into a temporary file inside the kernel; a failure at any step keeps the backup
// made before and leaves nothing beside it.
TEST_P(FailingBackupCopy, KeepsTheEarlierBackup) {
    const TempDir dir;
    const std::string document = dir.File("work.txt");
    WriteBytes(document, "[#a]\r\nold");
    // A first backup made without faults, the one that must survive.
    ASSERT_EQ(ManualBackupCopy(document), BackupOutcome::Made);
    WriteBytes(document, "[#a]\r\nnew text");
    // Arms the chosen call to fail during the next backup.
    faults::FailAt(GetParam().call, 1);
    EXPECT_EQ(ManualBackupCopy(document), BackupOutcome::CopyFailed);
    EXPECT_EQ(ReadBytes(dir.File("手备_work.txt")), "[#a]\r\nold");
    EXPECT_EQ(NamesIn(dir.path()), (Names{"work.txt", "手备_work.txt"}));
    // Once faults are cleared, the same backup succeeds, so the failed attempt left nothing that
    // blocks it.
    faults::Reset();
    EXPECT_EQ(ManualBackupCopy(document), BackupOutcome::Made);
    EXPECT_EQ(ReadBytes(dir.File("手备_work.txt")), "[#a]\r\nnew text");
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingBackupCopy, ::testing::ValuesIn(kCopyFaults), CaseName());

} // namespace
} // namespace quorvel::store
