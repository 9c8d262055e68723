#include "workspace/DocumentListing.h"

#include "store/LabelIndex.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace quorvel::workspace {
namespace {

using quorvel::testing::TempDir;
using quorvel::testing::WriteBytes;

// Start-up lists the registered documents through the label index: alpha is the current
// document, with its saved label's section read in the same pass.
class IndexedListingTest : public ::testing::Test {
protected:
    IndexedListingTest() {
        WriteBytes(alpha_, "[#a1]\none\n[#a2]\n");
        WriteBytes(beta_, "[#b]\nbee\n");
        WriteBytes(gamma_, "[#g]\n");
        request_ = {{alpha_, beta_, gamma_}, alpha_, "a1"};
    }

    // Listed as a start-up would, the files' times this long before; the index written (if it
    // is) by the time it returns.
    std::vector<Listing> List(std::chrono::seconds filesAge = std::chrono::seconds(10)) const {
        std::timespec listedAt = store::ListingClock();
        listedAt.tv_sec += filesAge.count();
        DocumentListing listing(request_, index_, listedAt);
        return listing.Finish();
    }

    static std::vector<Text> Labels(const Listing& listing) {
        return listing.labels.value_or(std::vector<Text>{"(missing)"});
    }

    TempDir dir_;
    const std::string alpha_ = dir_.File("alpha.txt");
    const std::string beta_ = dir_.File("beta.txt");
    const std::string gamma_ = dir_.File("gamma.txt");
    const std::string index_ = dir_.File("cache/labels.index");
    ListingRequest request_;
};

TEST_F(IndexedListingTest, ReadsOnlyTheDocumentsChangedSinceTheIndexAndTheCurrentOne) {
    List();
    // Entries that differ from the files, each with its file's stamp: only an entry that is
    // taken can show.
    ASSERT_EQ(store::SaveLabelIndex(
                  index_, {store::IndexEntry(alpha_, store::StampOf(alpha_), {"stale alpha"}),
                           store::IndexEntry(beta_, store::StampOf(beta_), {"from the index"}),
                           store::IndexEntry(gamma_, store::StampOf(gamma_), {"stale gamma"})}),
              store::IoOutcome::Done);
    WriteBytes(gamma_, "[#g]\n[#g2]\nnew\n");

    const std::vector<Listing> listings = List();

    ASSERT_EQ(listings.size(), 3u);
    EXPECT_EQ(Labels(listings[0]), (std::vector<Text>{"a1", "a2"}));
    EXPECT_TRUE(listings[0].savedSection.found);
    EXPECT_EQ(listings[0].savedSection.text, "one");
    EXPECT_EQ(Labels(listings[1]), std::vector<Text>{"from the index"});
    EXPECT_EQ(listings[1].stamp, store::StampOf(beta_));
    EXPECT_EQ(Labels(listings[2]), (std::vector<Text>{"g", "g2"}));
    // The next index: what was read afresh, and beta's entry carried over as it was.
    const store::LabelIndex index(index_);
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(index.Find(alpha_, store::StampOf(alpha_)), (std::vector<Text>{"a1", "a2"}));
    EXPECT_EQ(index.Find(beta_, store::StampOf(beta_)), std::vector<Text>{"from the index"});
    EXPECT_EQ(index.Find(gamma_, store::StampOf(gamma_)), (std::vector<Text>{"g", "g2"}));
}

TEST_F(IndexedListingTest, AMissingDocumentHasNoLabelsAndNoEntry) {
    List();
    std::filesystem::remove(beta_);

    const std::vector<Listing> listings = List();

    EXPECT_FALSE(listings[1].labels.has_value());
    EXPECT_FALSE(listings[1].stamp.exists);
    const store::LabelIndex index(index_);
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.EntryOf(beta_), "");
}

// The current document is read at every start-up; its entry, unchanged, must not make the index
// be written again each time.
TEST_F(IndexedListingTest, LeavesTheIndexFileAloneWhileNothingChanged) {
    List();
    const store::FileStamp written = store::StampOf(index_);
    ASSERT_TRUE(written.exists);

    const std::vector<Listing> listings = List();

    EXPECT_EQ(Labels(listings[2]), std::vector<Text>{"g"});
    EXPECT_EQ(store::StampOf(index_), written);
}

TEST_F(IndexedListingTest, FilesChangedJustNowMakeNoEntry) {
    const std::vector<Listing> listings = List(std::chrono::seconds(0));

    EXPECT_EQ(Labels(listings[1]), std::vector<Text>{"b"});
    EXPECT_FALSE(store::StampOf(index_).exists); // nothing settled, nothing to keep
}

TEST_F(IndexedListingTest, WithoutAnIndexFileEveryDocumentIsRead) {
    List();
    ASSERT_EQ(store::SaveLabelIndex(
                  index_, {store::IndexEntry(beta_, store::StampOf(beta_), {"from the index"})}),
              store::IoOutcome::Done);

    const std::vector<Listing> listings = DocumentListing(request_).Finish();

    EXPECT_EQ(Labels(listings[1]), std::vector<Text>{"b"});
}

// Handed over in two goes, each entry comes once, with its labels, and the index keeps them all.
struct TakenEarlyCase {
    const char* name;
    ListingHelper helper;
};

void PrintTo(const TakenEarlyCase& c, std::ostream* os) {
    *os << c.name;
}

class TakenEarlyTest : public IndexedListingTest,
                       public ::testing::WithParamInterface<TakenEarlyCase> {};

TEST_P(TakenEarlyTest, EveryEntryComesOnceAndTheCurrentDocumentFirst) {
    request_ = {{alpha_, beta_, gamma_}, beta_, "b"};
    std::timespec settled = store::ListingClock();
    settled.tv_sec += 10;
    std::vector<std::optional<Listing>> early;
    std::vector<Listing> rest;
    {
        DocumentListing listing(request_, index_, settled, GetParam().helper);
        early = listing.TakeFinished();
        rest = listing.Finish();
    }

    ASSERT_TRUE(early[1].has_value());
    EXPECT_EQ(Labels(*early[1]), std::vector<Text>{"b"});
    EXPECT_EQ(early[1]->savedSection.text, "bee\n");
    const store::LabelIndex index(index_);
    const std::vector<std::vector<Text>> expected = {{"a1", "a2"}, {"b"}, {"g"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Text& path = request_.registry[i];
        EXPECT_NE(early[i].has_value(), rest[i].labels.has_value()); // one or the other
        EXPECT_EQ(early[i] ? Labels(*early[i]) : Labels(rest[i]), expected[i]);
        EXPECT_EQ(index.Find(path, store::StampOf(path)), expected[i]);
    }
    if (GetParam().helper == ListingHelper::None) {
        EXPECT_FALSE(early[0] || early[2]); // nobody else listed them before Finish
    }
}

const TakenEarlyCase kTakenEarlyCases[] = {
    {"WithHelper", ListingHelper::Started},
    {"WithoutHelper", ListingHelper::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, TakenEarlyTest, ::testing::ValuesIn(kTakenEarlyCases),
                         quorvel::testing::CaseName());

} // namespace
} // namespace quorvel::workspace
