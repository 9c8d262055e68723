#include "workspace/DocumentListing.h"

#include "store/LabelsAndSection.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quorvel::workspace {
namespace {

// savedLabel: the label whose section is read with the labels, or nullptr for the labels alone.
Listing ListRegistered(const Text& path, const Text* savedLabel) {
    if (savedLabel == nullptr) {
        // The common case, a small regular file, in one opening of it.
        if (std::optional<store::StampedLabels> listed = store::ListSmallFileLabels(path)) {
            return {listed->stamp, std::move(listed->labels), {}};
        }
    }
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

DocumentListing::DocumentListing(ListingRequest request)
    : request_(std::move(request)), listings_(request_.registry.size()) {
    if (request_.registry.empty()) {
        return;
    }
    try {
        helper_ = std::thread([this] {
            RemoveStaleTemporaries();
            ListEntries();
        });
    } catch (const std::system_error&) {
        // Finish does it all on its own thread.
    }
}

DocumentListing::~DocumentListing() {
    next_.store(request_.registry.size());
    if (helper_.joinable()) {
        helper_.join();
    }
}

void DocumentListing::RemoveStaleTemporaries() {
    // One look per folder, however many documents share it.
    store::RemoveStaleTemporaries(request_.registry);
}

void DocumentListing::ListEntries() {
    const std::size_t count = request_.registry.size();
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
        const Text& path = request_.registry[i];
        const bool readsSection = path == request_.currentDocument && !request_.savedLabel.empty();
        listings_[i] = ListRegistered(path, readsSection ? &request_.savedLabel : nullptr);
    }
}

std::vector<Listing> DocumentListing::Finish() {
    if (!helper_.joinable()) {
        RemoveStaleTemporaries(); // no helper did
    }
    ListEntries();
    if (helper_.joinable()) {
        helper_.join();
    }
    return std::move(listings_);
}

} // namespace quorvel::workspace
