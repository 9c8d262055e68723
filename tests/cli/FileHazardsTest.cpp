/*
 * Runs the quorvel-notes binary under coreutils timeout against a temporary directory rigged with
 * one hazard per case. Each run checks the exit status, a fragment of standard error, that doc.txt
 * and victim.txt keep their bytes, and that no dot-named entry is left behind. Each HazardCase
 * supplies a setUp hook that runs once both files exist, arguments with "{D}" for the directory,
 * and optionally a file size limit and standard input. Two further tests cover what the
 * parameterized one cannot: what a backup that replaced a planted link holds, and a save against a
 * lock this process holds.
 */
#include "Subprocess.h"
#include "store/FileIo.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Files that are not what a command expects: loops of links, files without a write bit, FIFOs,
// links planted where a backup goes, a file another writer holds, a disk that fills mid-append.
// Each is refused at once with status 3 and a message naming the file, or, for planted links,
// the link is replaced and what it points at is left alone.
namespace quorvel::testing {
namespace {

// CRLF-separated sections labelled a and b with no final line break; every case ends by checking
// that doc.txt still holds exactly these 23 bytes.
const std::string kDoc = "[#a]\r\nalpha\r\n[#b]\r\nbeta";
// Contents of victim.txt, which planted links point at; any write through such a link would change
// these bytes and fail the shared check.
const std::string kVictim = "another user's private file";

// One hazard; the defaults describe a refusal with status 3, so only the planted-link cases
// override status.
struct HazardCase {
    std::string name{};
    std::function<void(const TempDir&)> setUp{}; // after doc.txt and victim.txt are written
    std::vector<std::string> arguments{};        // "{D}" stands for the directory
    int status = 3;
    // An empty errHas passes against any standard error, because find of an empty string returns
    // 0.
    std::string errHas{};                         // a part of standard error
    std::optional<unsigned long> fileSizeLimit{}; // a full disk
    std::string input = "text";
};

// Replaces only the first "{D}", so each argument or message may use it once: "{D}/loop1" with
// directory /tmp/q becomes "/tmp/q/loop1", and text without it comes back unchanged.
std::string Expand(std::string text, const std::string& directory) {
    const std::size_t at = text.find("{D}");
    return at == std::string::npos ? text : text.replace(at, 3, directory);
}

class Hazard : public ::testing::TestWithParam<HazardCase> {};

TEST_P(Hazard, IsRefusedOrDefused) {
    const HazardCase& c = GetParam();
    // A fresh directory per case, so links, FIFOs and permission changes from one case never reach
    // another.
    const TempDir dir;
    WriteBytes(dir.File("doc.txt"), kDoc);
    WriteBytes(dir.File("victim.txt"), kVictim);
    // The hook runs after both files are written, so it can act on them, as MakeReadOnly does on
    // doc.txt.
    c.setUp(dir);
    // Run under a time limit: a command that blocks counts as a failure, not a hang.
    std::vector<std::string> arguments = {"10", QUORVEL_NOTES_PATH};
    // timeout takes the limit in seconds and then the command, so the binary's own arguments
    // follow these two; if the limit expires, timeout exits with 124, which fails the status
    // check.
    for (const std::string& argument : c.arguments) {
        arguments.push_back(Expand(argument, dir.path()));
    }
    ProcessOptions options;
    options.input = c.input;
    // A fixed UTF-8 locale keeps system error texts and non-ASCII file names in messages
    // independent of the runner's environment; QUORVEL_CODEPAGE is given no value.
    options.environment = {{"LC_ALL", "C.UTF-8"}, {"QUORVEL_CODEPAGE", std::nullopt}};
    // For the full-disk case the limit is kDoc.size() + 100 = 123 bytes while 1000 bytes of input
    // are saved under a new label, so the write crosses the limit partway.
    options.fileSizeLimit = c.fileSizeLimit;
    const ProcessResult result = RunProcess("/usr/bin/timeout", arguments, options);
    EXPECT_EQ(result.status, c.status) << result.err;
    // The expected fragment is expanded too, since messages name files by their full path.
    EXPECT_NE(result.err.find(Expand(c.errHas, dir.path())), std::string::npos) << result.err;
    // Both files are checked after every case, refused or not, so a command that wrote before
    // failing, or followed a planted link, is caught here.
    EXPECT_EQ(ReadBytes(dir.File("doc.txt")), kDoc);
    EXPECT_EQ(ReadBytes(dir.File("victim.txt")), kVictim);
    // No entry whose name starts with a dot may remain, so any hidden temporary left by an aborted
    // write fails the case.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// Relative targets resolve inside the directory, so loop1 points to loop2 and back; opening either
// fails with ELOOP, whose system text is the one kLoopMessage expects.
void MakeLoop(const TempDir& dir) {
    std::filesystem::create_symlink("loop2", dir.File("loop1"));
    std::filesystem::create_symlink("loop1", dir.File("loop2"));
}

// Replaces the mode of doc.txt with read bits only, clearing every write bit including the
// owner's.
void MakeReadOnly(const TempDir& dir) {
    std::filesystem::permissions(dir.File("doc.txt"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
}

// Opening a FIFO for reading blocks until a writer opens it, so a command that opened it without
// checking its type would sit until the timeout; ASSERT_EQ in a void helper ends only this helper
// on failure, not the test.
void MakeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

const std::string kLoopMessage = "{D}/loop1: too many levels of symbolic links";

// The last argument names each instance after its name field, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, Hazard,
    ::testing::Values(HazardCase{.name = "save_through_a_loop_of_links",
                                 .setUp = MakeLoop,
                                 .arguments = {"save", "{D}/loop1", "a"},
                                 .errHas = kLoopMessage},
                      HazardCase{.name = "new_through_a_loop_of_links",
                                 .setUp = MakeLoop,
                                 .arguments = {"new", "{D}/loop1", "a"},
                                 .errHas = kLoopMessage},
                      HazardCase{.name = "labels_through_a_loop_of_links",
                                 .setUp = MakeLoop,
                                 .arguments = {"labels", "{D}/loop1"},
                                 .errHas = kLoopMessage},
                      HazardCase{.name = "save_to_a_file_without_write_bits",
                                 .setUp = MakeReadOnly,
                                 .arguments = {"save", "{D}/doc.txt", "a"},
                                 .errHas = "cannot write: {D}/doc.txt: read-only file"},
                      HazardCase{.name = "delete_in_a_file_without_write_bits",
                                 .setUp = MakeReadOnly,
                                 .arguments = {"delete", "{D}/doc.txt", "a"},
                                 .errHas = "cannot write: {D}/doc.txt: read-only file"},
                      HazardCase{.name = "manual_backup_of_a_fifo",
                                 .setUp = [](const TempDir& d) { MakeFifo(d.File("pipe.txt")); },
                                 .arguments = {"backup", "--manual", "{D}/pipe.txt"},
                                 .errHas = "备份失败"},
                      HazardCase{.name = "startup_backup_of_a_fifo",
                                 .setUp = [](const TempDir& d) { MakeFifo(d.File("pipe.txt")); },
                                 .arguments = {"backup", "{D}/pipe.txt"},
                                 .errHas = "cannot read: {D}/pipe.txt"},
                      HazardCase{.name = "startup_backup_of_a_folder",
                                 .setUp =
                                     [](const TempDir& d) {
                                         // A directory under a .txt name, so the name alone does
                                         // not reveal what kind of entry it is.
                                         std::filesystem::create_directory(d.File("folder.txt"));
                                     },
                                 .arguments = {"backup", "{D}/folder.txt"},
                                 .errHas = "cannot read: {D}/folder.txt"},
                      HazardCase{
                          .name = "restore_from_a_fifo",
                          .setUp = [](const TempDir& d) { MakeFifo(d.File("手备_doc.txt")); },
                          .arguments = {"restore", "--manual", "{D}/doc.txt"},
                          .errHas = "还原失败"},
                      HazardCase{.name = "save_of_a_new_label_on_a_full_disk",
                                 .setUp = [](const TempDir&) {},
                                 .arguments = {"save", "{D}/doc.txt", "new"},
                                 .errHas = "cannot write: {D}/doc.txt",
                                 .fileSizeLimit = kDoc.size() + 100,
                                 .input = std::string(1000, 'n')},
                      HazardCase{.name = "backup_over_a_planted_link",
                                 .setUp =
                                     [](const TempDir& d) {
                                         // A relative target, resolved against the directory
                                         // holding the link, so the backup name leads to
                                         // victim.txt; status 0 together with the unchanged
                                         // victim.txt shows the link was replaced rather than
                                         // written through.
                                         std::filesystem::create_symlink("victim.txt",
                                                                         d.File("备_doc.txt"));
                                     },
                                 .arguments = {"backup", "{D}/doc.txt"},
                                 .status = 0},
                      HazardCase{.name = "manual_backup_over_a_planted_link",
                                 .setUp =
                                     [](const TempDir& d) {
                                         // An absolute target, the other form a planted link can
                                         // take.
                                         std::filesystem::create_symlink(d.File("victim.txt"),
                                                                         d.File("手备_doc.txt"));
                                     },
                                 .arguments = {"backup", "--manual", "{D}/doc.txt"},
                                 .status = 0}),
    [](const ::testing::TestParamInfo<HazardCase>& param) { return param.param.name; });

// The backups that replaced planted links are regular files holding the document.
TEST(HazardBackup, ReplacesThePlantedLinkWithACopy) {
    // Same layout as backup_over_a_planted_link, run directly without timeout or environment
    // settings, so the backup name can be inspected afterwards.
    const TempDir dir;
    WriteBytes(dir.File("doc.txt"), kDoc);
    WriteBytes(dir.File("victim.txt"), kVictim);
    std::filesystem::create_symlink("victim.txt", dir.File("备_doc.txt"));
    const ProcessResult result = RunProcess(QUORVEL_NOTES_PATH, {"backup", dir.File("doc.txt")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The link itself must be gone, not merely its target left unchanged, and a regular file now
    // holds the document's bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("备_doc.txt")));
    EXPECT_EQ(ReadBytes(dir.File("备_doc.txt")), kDoc);
    EXPECT_EQ(ReadBytes(dir.File("victim.txt")), kVictim);
}

// A save waits for the writer holding the document, then gives up with status 3.
TEST(HazardLock, SaveWhileAnotherWriterHoldsTheFile) {
    const TempDir dir;
    const std::string document = dir.File("doc.txt");
    WriteBytes(document, kDoc);
    // Taken in this test process and held until the end of the test, so the lock spans the whole
    // child run.
    const store::FileLock held(document, store::LinkRule::FollowLinks);
    // Done means the lock was acquired; without it the refusal below would prove nothing.
    ASSERT_EQ(held.outcome(), store::IoOutcome::Done);
    ProcessOptions options;
    options.input = "text";
    // No timeout wrapper here, so a save that never gives up hangs the test instead of failing it.
    const ProcessResult result = RunProcess(QUORVEL_NOTES_PATH, {"save", document, "a"}, options);
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("cannot write: " + document + ": another program is writing it"),
              std::string::npos)
        << result.err;
    // The refused save leaves the document exactly as written.
    EXPECT_EQ(ReadBytes(document), kDoc);
}

} // namespace
} // namespace quorvel::testing
