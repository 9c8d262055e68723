/*
 * Lists the registry's documents, with two threads that may share the work: the helper and
 * whichever thread calls TakeFinished or Finish. They claim entries through one shared counter and
 * a per-entry state that only a compare-exchange moves from Free to Taken, so each entry is read
 * by exactly one thread. The label index is loaded before any entry is listed, because ListEntry
 * looks documents up in it. Finish, called once, then joins the helper and rewrites the index only
 * when the entries it would write differ from those it loaded.
 */
#include "workspace/DocumentListing.h"

#include "store/LabelsAndSection.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace quorvel::workspace {
namespace {

// savedLabel: the label whose section is read with the labels, or nullptr for the labels alone.
Listing ListRegistered(const Text& path, const Text* savedLabel) {
    // Only without a saved section is the one-opening path tried; when it gives nothing, the
    // general path below lists the file.
    if (savedLabel == nullptr) {
        // The common case, a small regular file, in one opening of it.
        if (std::optional<store::StampedLabels> listed = store::ListSmallFileLabels(path)) {
            return {listed->stamp, std::move(listed->labels), {}};
        }
    }
    // A missing file gets its stamp but no labels, so the tree shows no labels for it.
    if (!store::FileExists(path)) {
        return {store::StampOf(path), std::nullopt, {}};
    }
    // Taken before the read: a change after it shows as a new stamp at the next refresh.
    const store::FileStamp stamp = store::StampOf(path);
    if (savedLabel == nullptr) {
        return {stamp, store::ListLabels(path), {}};
    }
    store::LabelsAndSection read = store::ReadLabelsAndSection(path, *savedLabel);
    return {stamp, std::move(read.labels), std::move(read.section)};
}

} // namespace

// The saved label is asked for only when the current document is registered; otherwise savedLabel
// stays empty and ListEntry reads no section.
ListingRequest StartupListingRequest(const store::Settings& settings, const Text& currentDocument) {
    ListingRequest request;
    request.registry = store::EnumerateRegistry(settings);
    request.currentDocument = currentDocument;
    const bool registered = std::find(request.registry.begin(), request.registry.end(),
                                      currentDocument) != request.registry.end();
    if (registered) {
        request.savedLabel = settings.ReadSetting(store::kCurrentLabelSetting);
    }
    return request;
}

DocumentListing::DocumentListing(ListingRequest request, store::Path indexFile,
                                 std::timespec listedAt, ListingHelper helper)
    : request_(std::move(request)), indexFile_(std::move(indexFile)), listedAt_(listedAt),
      listings_(request_.registry.size()), freshEntries_(request_.registry.size()),
      fromIndex_(request_.registry.size(), 0),
      states_(std::make_unique<std::atomic<EntryState>[]>(request_.registry.size())) {
    // With no thread, AwaitIndex later loads the index and removes the temporaries on the thread
    // that asks.
    if (request_.registry.empty() || helper == ListingHelper::None) {
        return;
    }
    try {
        // The current document is listed before the others so that TakeFinished, which needs it,
        // waits as little as possible.
        helper_ = std::thread([this] {
            LoadIndex();
            RemoveStaleTemporaries();
            ListCurrentDocument();
            ListEntries();
        });
    } catch (const std::system_error&) {
        // Finish does it all on its own thread.
    }
}

DocumentListing::~DocumentListing() {
    // Pushing the counter to the end makes every later fetch_add in ListEntries land past the last
    // entry, so the helper stops after the entry it holds.
    next_.store(request_.registry.size());
    if (helper_.joinable()) {
        helper_.join();
    }
    if (indexWriter_.joinable()) {
        indexWriter_.join();
    }
}

void DocumentListing::LoadIndex() {
    if (!indexFile_.empty()) {
        index_ = std::make_unique<store::LabelIndex>(indexFile_);
    }
    // Release, paired with the acquire wait in AwaitIndex, so a waiter sees index_ fully built.
    indexLoaded_.store(true, std::memory_order_release);
    indexLoaded_.notify_all();
}

void DocumentListing::RemoveStaleTemporaries() {
    // One look per folder, however many documents share it.
    store::RemoveStaleTemporaries(request_.registry);
}

bool DocumentListing::IsCurrentDocument(std::size_t i) const {
    // An empty current document matches no entry, not even an empty path in the registry.
    return !request_.currentDocument.empty() && request_.registry[i] == request_.currentDocument;
}

void DocumentListing::ListCurrentDocument() {
    // A document registered twice has each of its entries listed here.
    for (std::size_t i = 0; i < request_.registry.size(); ++i) {
        if (IsCurrentDocument(i)) {
            TakeAndList(i);
        }
    }
}

void DocumentListing::ListEntries() {
    const std::size_t count = request_.registry.size();
    // Each index goes to one caller only: when the helper holds 0 and 1, Finish's fetch_add starts
    // at 2.
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
        TakeAndList(i);
    }
}

void DocumentListing::TakeAndList(std::size_t i) {
    EntryState free = EntryState::Free;
    // A failed exchange means another thread has taken or finished this entry.
    if (!states_[i].compare_exchange_strong(free, EntryState::Taken)) {
        return;
    }
    listings_[i] = ListEntry(i);
    states_[i].store(EntryState::Listed, std::memory_order_release);
    states_[i].notify_all();
}

Listing DocumentListing::ListEntry(std::size_t i) {
    const Text& path = request_.registry[i];
    const bool readsSection = path == request_.currentDocument && !request_.savedLabel.empty();
    // An empty index holds nothing to find, so the stamp is not taken.
    if (!readsSection && index_ != nullptr && index_->size() != 0) {
        const store::FileStamp stamp = store::StampOf(path);
        if (std::optional<std::vector<Text>> labels = index_->Find(path, stamp)) {
            fromIndex_[i] = 1;
            return {stamp, std::move(labels), {}};
        }
    }
    Listing listing = ListRegistered(path, readsSection ? &request_.savedLabel : nullptr);
    // A stamp that has not settled by listedAt_ leaves freshEntries_[i] empty, so the document is
    // read again at the next start-up.
    if (!indexFile_.empty() && listing.labels && store::IsSettled(listing.stamp, listedAt_)) {
        freshEntries_[i] = store::IndexEntry(path, listing.stamp, *listing.labels);
    }
    return listing;
}

void DocumentListing::AwaitIndex() {
    // When the constructor made no helper, or its thread could not start, this thread does the
    // helper's first two steps; otherwise it waits for the helper's flag.
    if (!helper_.joinable() && !indexLoaded_.load(std::memory_order_acquire)) {
        LoadIndex(); // no helper does
        RemoveStaleTemporaries();
    }
    indexLoaded_.wait(false, std::memory_order_acquire);
}

std::vector<std::optional<Listing>> DocumentListing::TakeFinished() {
    AwaitIndex();
    ListCurrentDocument();
    std::vector<std::optional<Listing>> finished(request_.registry.size());
    for (std::size_t i = 0; i < finished.size(); ++i) {
        if (IsCurrentDocument(i)) {
            states_[i].wait(EntryState::Taken, std::memory_order_acquire);
        }
        EntryState listed = EntryState::Listed;
        // Listed to HandedOver happens once, so Finish returns an empty Listing in that place.
        if (states_[i].compare_exchange_strong(listed, EntryState::HandedOver,
                                               std::memory_order_acquire)) {
            finished[i] = std::exchange(listings_[i], Listing{});
        }
    }
    return finished;
}

std::vector<Listing> DocumentListing::Finish() {
    AwaitIndex();
    // Competes with the helper for the untaken entries.
    ListEntries();
    if (helper_.joinable()) {
        helper_.join();
    }
    SaveIndexIfChanged();
    return std::move(listings_);
}

void DocumentListing::SaveIndexIfChanged() {
    if (indexFile_.empty()) {
        return;
    }
    std::vector<std::string_view> entries;
    entries.reserve(request_.registry.size());
    std::unordered_set<std::string_view> written; // a path registered twice is written once
    std::size_t carried = 0;
    bool changed = false;
    for (std::size_t i = 0; i < request_.registry.size(); ++i) {
        const std::string_view path = request_.registry[i];
        const std::string_view entry =
            fromIndex_[i] != 0 ? index_->EntryOf(request_.registry[i]) : freshEntries_[i];
        // No labels, an unsettled stamp or a repeated path leave no entry.
        if (entry.empty() || !written.insert(path).second) {
            continue;
        }
        entries.push_back(entry);
        // The current document is always read afresh, most often to the entry it had.
        const bool unchanged =
            fromIndex_[i] != 0 ||
            (index_ != nullptr && index_->EntryOf(request_.registry[i]) == entry);
        carried += unchanged ? 1 : 0;
        changed = changed || !unchanged;
    }
    const std::size_t loaded = index_ != nullptr ? index_->size() : 0;
    if (!changed && carried == loaded) {
        return; // the file holds these entries already
    }
    try {
        // The writer owns what the entries point into, and lets go of it when it is done.
        indexWriter_ = std::thread(
            [file = indexFile_, entries = std::move(entries), index = std::move(index_),
             fresh = std::move(freshEntries_)] { store::SaveLabelIndex(file, entries); });
    } catch (const std::system_error&) {
        // Without a thread the next start-up reads those documents again; nothing else is lost.
    }
}

} // namespace quorvel::workspace
