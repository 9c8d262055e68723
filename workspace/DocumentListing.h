#pragma once

#include "store/Document.h"
#include "store/FileIo.h"
#include "store/Settings.h"

#include <atomic>
#include <cstddef>
#include <optional>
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

// Lists a request's entries, one listing per entry in the registry's order. A helper thread
// starts with the object: it first removes the temporary files that killed writes left beside
// the documents, then takes entries one after the other. Finish lists on the calling thread the
// entries the helper has not taken yet, waits for the helper and hands the listings over.
//
// Owned by whoever starts it. Destroying it unfinished lets the helper end the entry it is
// reading and stop.
class DocumentListing {
public:
    explicit DocumentListing(ListingRequest request);
    ~DocumentListing();
    DocumentListing(const DocumentListing&) = delete;
    DocumentListing& operator=(const DocumentListing&) = delete;

    const ListingRequest& request() const { return request_; }

    // Once: every entry's listing. Without a helper thread (none could be started) this thread
    // does all the work.
    std::vector<Listing> Finish();

private:
    void RemoveStaleTemporaries();
    void ListEntries();

    ListingRequest request_;
    std::vector<Listing> listings_;
    std::atomic<std::size_t> next_ = 0; // the next entry nobody has taken
    std::thread helper_;
};

} // namespace quorvel::workspace
