#pragma once

#include "store/Document.h"
#include "store/FileIo.h"
#include "store/LabelIndex.h"
#include "store/Settings.h"

#include <atomic>
#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The registered documents' labels, read on a thread of their own from the moment it is known
// what to read, so that reading the files overlaps whatever the window's thread does meanwhile
// (at start-up: making the widgets).
namespace quorvel::workspace {

// A registered document's labels, with the stamp of the file they were listed from; no labels
// for a missing file. For the current document, the saved label's section too, read in the same
// pass.
struct Listing {
    store::FileStamp stamp;
    std::optional<std::vector<Text>> labels;
    store::SectionRead savedSection;
};

// What to list: the registry's entries in order, and the document whose entries also read the
// saved label's section ("" for none).
struct ListingRequest {
    std::vector<Text> registry;
    Text currentDocument;
    Text savedLabel;

    bool operator==(const ListingRequest&) const = default;
};

// What start-up lists: the settings file's registry, with the saved label's section for the
// current document when the registry holds it.
ListingRequest StartupListingRequest(const store::Settings& settings, const Text& currentDocument);

// Whether a listing starts its helper thread. Without one, the thread that asks does all the
// work, as when no thread can be started; a test then knows what is listed when.
enum class ListingHelper { Started, None };

// Lists a request's entries, one listing per entry in the registry's order. A helper thread
// starts with the object: it loads the label index, removes the temporary files that killed
// writes left beside the documents, lists the current document's entries, then takes the others
// one after the other. Finish lists on the calling thread the entries the helper has not taken
// yet, waits for the helper and hands the listings over. TakeFinished, before it, hands over
// early what is listed by then, so that a window can show before every document is read.
//
// With an index file, a document whose file still has the stamp its entry records takes its
// labels from there and is not read; the current document is always read, for its saved section.
// When the listings differ from the index, Finish starts a thread that writes the new index.
//
// Owned by whoever starts it; destroying it waits for the index's write. Destroying it unfinished
// lets the helper end the entry it is reading and stop.
class DocumentListing {
public:
    // indexFile "": every document is read and no index is kept. listedAt: the time the listing
    // begins, against which a file's stamp has settled or not.
    explicit DocumentListing(ListingRequest request, store::Path indexFile = {},
                             std::timespec listedAt = store::ListingClock(),
                             ListingHelper helper = ListingHelper::Started);
    ~DocumentListing();
    DocumentListing(const DocumentListing&) = delete;
    DocumentListing& operator=(const DocumentListing&) = delete;

    const ListingRequest& request() const { return request_; }

    // The listings finished by now, each handed over once; an entry not finished has no value.
    // The current document's entries are always among them: this thread lists them when the
    // helper has not taken them yet, else waits for them.
    std::vector<std::optional<Listing>> TakeFinished();
    // Once: every entry's listing, but for those TakeFinished handed over, which are left empty.
    // Without a helper thread (none could be started) this thread does all the work.
    std::vector<Listing> Finish();

private:
    // Each entry goes through these in order; only the thread that took it writes its listing.
    enum class EntryState : unsigned char { Free, Taken, Listed, HandedOver };

    void LoadIndex();
    void RemoveStaleTemporaries();
    // Returns once the index is loaded and the stale temporaries are gone, doing both on this
    // thread when there is no helper.
    void AwaitIndex();
    bool IsCurrentDocument(std::size_t i) const;
    void ListCurrentDocument();
    void ListEntries();
    // Lists entry i unless another thread has taken it.
    void TakeAndList(std::size_t i);
    Listing ListEntry(std::size_t i);
    void SaveIndexIfChanged();

    ListingRequest request_;
    store::Path indexFile_;
    std::timespec listedAt_{};
    std::vector<Listing> listings_;
    // For each entry, whether its labels came from the loaded index (whose entry the next index
    // then carries), else the entry made from its fresh listing ("" when there are no labels or
    // the stamp has not settled). Each element is written by the thread that lists the entry.
    std::vector<std::string> freshEntries_;
    std::vector<char> fromIndex_; // char, not bool: two threads write neighbouring elements
    std::unique_ptr<std::atomic<EntryState>[]> states_;
    std::unique_ptr<store::LabelIndex> index_;
    std::atomic<bool> indexLoaded_ = false;
    std::atomic<std::size_t> next_ = 0; // the next entry nobody has taken
    std::thread helper_;
    std::thread indexWriter_;
};

} // namespace quorvel::workspace
