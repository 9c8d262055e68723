// Reading through mappings: a listing in pieces finds every header line whatever piece boundary
// runs through it, readers copy instead of mapping while a writer holds the lock, and a view keeps
// the bytes it showed when a writer replaces the file.
#include "DocumentTestSupport.h"
#include "store/FileIo.h"
#include "store/FileView.h"
#include "store/SectionScan.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::testing {
namespace {

using namespace std::string_view_literals;
using store::FileView;
using store::ViewLock;

// A file whose first mapped piece ends with head, filled up with ordinary bytes before it; tail
// starts the second piece.
struct BoundaryCase {
    const char* name;
    std::string_view head; // ends at the boundary's place
    std::string_view tail;
    std::vector<std::string> labels;
};

const BoundaryCase kBoundaries[] = {
    {"BetweenLineFeedAndBracket", "\n", "[#a]\r\nx\r\n", {"a"}},
    {"BetweenBracketAndHash", "\n[", "#a]\r\nx\r\n", {"a"}},
    {"InsideTheLabel", "\n[#ab", "c]\r\nx\r\n", {"abc"}},
    {"BetweenCarriageReturnAndLineFeed", "\n[#a]\r", "\nx\r\n", {"a"}},
    {"BracketAfterOtherByte", "x[", "#a]\r\n", {}},
    {"ZeroByteInTheSecondPiece", "\n[#a]\r\n", "[#b]\r\n\0[#c]\r\n"sv, {"a", "b"}},
};

class PieceBoundary : public DocumentTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(PieceBoundary, ListsTheLabelsOfEveryHeaderLine) {
    const BoundaryCase& c = GetParam();
    std::string bytes(store::kMappedPieceSize - c.head.size(), 'x');
    bytes.append(c.head).append(c.tail);
    Seed(bytes);
    EXPECT_EQ(store::ListLabels(path_), c.labels);
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceBoundary, ::testing::ValuesIn(kBoundaries), CaseName());

class MappedReading : public DocumentTest {
protected:
    static constexpr std::string_view kDocument = "[#a]\r\none\r\n[#b]\r\ntwo\r\n";
};

// While a writer holds the lock the file may be cut at any moment: the readers read a copy, and
// give the same results.
TEST_F(MappedReading, ReadersCopyWhileAWriterHoldsTheLock) {
    Seed(std::string(kDocument));
    ASSERT_TRUE(FileView::Open(path_, ViewLock::TakeShared)->isMapped());
    const store::FileLock writer(path_, store::LinkRule::FollowLinks);
    ASSERT_EQ(writer.outcome(), store::IoOutcome::Done);

    const std::optional<FileView> view = FileView::Open(path_, ViewLock::TakeShared);
    ASSERT_TRUE(view.has_value());
    EXPECT_FALSE(view->isMapped());
    EXPECT_EQ(view->bytes(), kDocument);
    EXPECT_EQ(store::ListLabels(path_), (std::vector<std::string>{"a", "b"}));
    const store::SectionRead read = store::ReadSection(path_, "b");
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.text, "two\r\n");
}

// A reader's shared lock keeps a writer of this store from cutting the file under the mapping:
// the writer waits, and goes on once the view is gone.
TEST_F(MappedReading, AWriterWaitsForAMappedReader) {
    Seed(std::string(kDocument));
    std::optional<FileView> view = FileView::Open(path_, ViewLock::TakeShared);
    ASSERT_TRUE(view->isMapped());
    const store::FileLock busy(path_, store::LinkRule::FollowLinks, std::chrono::milliseconds(0));
    EXPECT_EQ(busy.outcome(), store::IoOutcome::Busy);
    view.reset();
    const store::FileLock free(path_, store::LinkRule::FollowLinks, std::chrono::milliseconds(0));
    EXPECT_EQ(free.outcome(), store::IoOutcome::Done);
}

TEST_F(MappedReading, AViewKeepsItsBytesWhenTheFileIsReplaced) {
    Seed(std::string(kDocument));
    const std::optional<FileView> view = FileView::Open(path_, ViewLock::HeldByCaller);
    ASSERT_TRUE(view->isMapped());
    ASSERT_EQ(store::WriteFileAtomic(path_, {"[#c]\r\n"}), store::IoOutcome::Done);
    EXPECT_EQ(view->bytes(), kDocument);
    EXPECT_EQ(Bytes(), "[#c]\r\n");
}

TEST_F(MappedReading, NothingToViewButARegularFile) {
    EXPECT_FALSE(FileView::Open(path_, ViewLock::TakeShared).has_value()); // missing
    EXPECT_FALSE(FileView::Open(dir_.path(), ViewLock::TakeShared).has_value());
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    EXPECT_FALSE(FileView::Open(path_, ViewLock::TakeShared).has_value());
}

TEST_F(MappedReading, AnEmptyFileIsAnEmptyView) {
    Seed("");
    const std::optional<FileView> view = FileView::Open(path_, ViewLock::TakeShared);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->bytes().empty());
}

// A program that ignores the lock cuts the file while it is mapped: what was cut reads as zero
// bytes, where the document ends, and the process goes on. Run in a child, which a bus error
// would end.
TEST_F(MappedReading, AFileCutUnderTheMappingReadsAsEndingThere) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::string bytes = "[#a]\r\n" + std::string(3 * page, 'x') + "\r\n[#b]\r\ntwo";
    Seed(bytes);
    const int code = ExitCodeOfChild([&] {
        const std::optional<FileView> view = FileView::Open(path_, ViewLock::TakeShared);
        if (!view || !view->isMapped()) {
            return 1;
        }
        if (::truncate(path_.c_str(), static_cast<off_t>(page)) != 0) {
            return 2;
        }
        const std::string_view seen = view->bytes();
        if (seen.substr(0, page) != std::string_view(bytes).substr(0, page)) {
            return 3;
        }
        return seen.substr(page).find_first_not_of('\0') == std::string_view::npos ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(MappedReading, AListingOfAFileCutBetweenPiecesEndsWhereItWasCut) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    Seed("[#a]\n" + std::string(page, 'x') + "\n[#b]\n" + std::string(page, 'y') + "\n[#c]\n");
    const int code = ExitCodeOfChild([&] {
        store::scan::LabelCollector collector;
        bool cut = false;
        const store::MappedFeedOutcome outcome = store::FeedMappedFile(
            path_,
            [&](std::string_view piece) {
                if (!cut && ::truncate(path_.c_str(), static_cast<off_t>(page)) != 0) {
                    return false;
                }
                cut = true;
                return collector.Feed(piece);
            },
            page);
        const std::vector<Text> labels = collector.Finish();
        return outcome == store::MappedFeedOutcome::Stopped && labels == std::vector<Text>{"a"} ? 0
                                                                                                : 1;
    });
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace quorvel::testing
