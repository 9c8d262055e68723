#include "store/LabelIndex.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::store {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

FileStamp Stamp(ino_t inode, off_t size, std::time_t modified, std::time_t changed) {
    return FileStamp{true, 2049, inode, size, {modified, 5}, {changed, 7}};
}

const FileStamp kAlphaStamp = Stamp(11, 300, 1'700'000'000, 1'700'000'100);
const FileStamp kBetaStamp = Stamp(12, 0, 1'700'000'000, 1'700'000'000);
const std::vector<Text> kAlphaLabels = {"一", "two", "", "two", "\x80\xFF[#x]"};

// An index of two documents, one of them without labels, as start-up writes it.
std::string SaveTwo(const TempDir& dir) {
    const std::string file = dir.File("cache/quorvel/labels.index"); // folders made on write
    const std::string alpha = IndexEntry("/notes/alpha.txt", kAlphaStamp, kAlphaLabels);
    const std::string beta = IndexEntry("/notes/beta.txt", kBetaStamp, {});
    EXPECT_EQ(SaveLabelIndex(file, {alpha, beta}), IoOutcome::Done);
    return file;
}

TEST(LabelIndex, GivesTheLabelsOnlyWhileTheFileHasTheSameStamp) {
    TempDir dir;
    const std::string file = SaveTwo(dir);
    const LabelIndex index(file);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.Find("/notes/alpha.txt", kAlphaStamp), kAlphaLabels);
    EXPECT_EQ(index.Find("/notes/beta.txt", kBetaStamp), std::vector<Text>{});
    EXPECT_EQ(index.Find("/notes/gamma.txt", kAlphaStamp), std::nullopt);

    const struct {
        const char* what;
        void (*change)(FileStamp&);
    } changes[] = {
        {"missing file", [](FileStamp& s) { s = FileStamp{}; }},
        {"replaced file", [](FileStamp& s) { ++s.inode; }},
        {"other device", [](FileStamp& s) { ++s.device; }},
        {"new size", [](FileStamp& s) { ++s.size; }},
        {"modified later", [](FileStamp& s) { ++s.modified.tv_nsec; }},
        {"changed later", [](FileStamp& s) { ++s.changed.tv_sec; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        FileStamp stamp = kAlphaStamp;
        c.change(stamp);
        EXPECT_EQ(index.Find("/notes/alpha.txt", stamp), std::nullopt);
    }
    // The entry as written, to carry into the next index unchanged.
    EXPECT_EQ(index.EntryOf("/notes/alpha.txt"),
              IndexEntry("/notes/alpha.txt", kAlphaStamp, kAlphaLabels));
    EXPECT_EQ(index.EntryOf("/notes/gamma.txt"), "");

    // The labels tell what the notes hold: nobody else may read them.
    const auto mode = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(mode(dir.File("cache/quorvel")), 0700u);
    EXPECT_EQ(mode(dir.File("cache")), 0700u);

    // A link where the index goes is replaced, its target left as it was.
    WriteBytes(dir.File("notes.txt"), "[#mine]\n");
    const std::string linked = dir.File("linked.index");
    ASSERT_EQ(::symlink(dir.File("notes.txt").c_str(), linked.c_str()), 0);
    EXPECT_EQ(SaveLabelIndex(linked, {IndexEntry("/notes/beta.txt", kBetaStamp, {})}),
              IoOutcome::Done);
    EXPECT_EQ(ReadBytes(dir.File("notes.txt")), "[#mine]\n");
    EXPECT_EQ(LabelIndex(linked).size(), 1u);
}

// Whatever happened to the file, a damaged index is no index: never a wrong label, never a
// read past its end. Every shorter prefix and every single changed byte of a whole index.
TEST(LabelIndex, ADamagedFileReadsAsEmpty) {
    TempDir dir;
    const std::string whole = ReadBytes(SaveTwo(dir));
    int files = 0;
    // A new file each time: rewriting one file in place would wait for the disk.
    const auto load = [&](std::string_view bytes) {
        const std::string file = dir.File("damaged" + std::to_string(++files));
        WriteBytes(file, bytes);
        return LabelIndex(file).size();
    };
    for (std::size_t size = 0; size < whole.size(); ++size) {
        EXPECT_EQ(load(whole.substr(0, size)), 0u) << "cut to " << size << " bytes";
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_EQ(load(damaged), 0u) << "byte " << at << " changed";
    }
    EXPECT_EQ(load(whole + "x"), 0u) << "a byte more";
    EXPECT_EQ(load(whole), 2u) << "the same bytes, whole";
    EXPECT_EQ(LabelIndex(dir.File("missing.index")).size(), 0u);
    EXPECT_EQ(LabelIndex(dir.path()).size(), 0u) << "a folder";
    EXPECT_EQ(LabelIndex("").size(), 0u);
}

// A file changed twice within one tick of the file system's clock keeps its stamp with other
// bytes: a stamp is trusted only once its times lie two seconds back.
TEST(LabelIndex, OnlyASettledStampMakesAnEntry) {
    const std::timespec now{1'700'000'010, 500};
    const struct {
        const char* what;
        FileStamp stamp;
        bool settled;
    } cases[] = {
        {"both times long ago", Stamp(1, 1, 1'700'000'000, 1'700'000'001), true},
        {"exactly two seconds back",
         FileStamp{true, 1, 1, 1, {1'700'000'008, 500}, {1'700'000'008, 500}}, true},
        {"changed just now", Stamp(1, 1, 1'700'000'000, 1'700'000'010), false},
        {"modified just now", Stamp(1, 1, 1'700'000'009, 1'700'000'000), false},
        {"a nanosecond too late",
         FileStamp{true, 1, 1, 1, {1'700'000'000, 0}, {1'700'000'008, 501}}, false},
        {"times in the future", Stamp(1, 1, 1'800'000'000, 1'800'000'000), false},
        {"missing file", FileStamp{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSettled(c.stamp, now), c.settled) << c.what;
    }
}

} // namespace
} // namespace quorvel::store
