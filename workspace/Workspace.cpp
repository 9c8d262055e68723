#include "workspace/Workspace.h"

#include "store/Backup.h"
#include "store/Document.h"
#include "store/Path.h"
#include "text/TextOps.h"
#include "ui/TreeView.h"

#include <QTreeView>
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>

namespace quorvel::workspace {
namespace {

// Holds the tree's painting off while many nodes go in, so a visible tree repaints once at the
// end instead of after every node.
class PaintPause {
public:
    explicit PaintPause(QWidget* widget) : widget_(widget) {
        if (widget_ != nullptr && widget_->updatesEnabled()) {
            widget_->setUpdatesEnabled(false);
            paused_ = true;
        }
    }
    PaintPause(const PaintPause&) = delete;
    PaintPause& operator=(const PaintPause&) = delete;
    ~PaintPause() {
        if (paused_) {
            widget_->setUpdatesEnabled(true);
        }
    }

private:
    QWidget* widget_ = nullptr;
    bool paused_ = false;
};

// Every entry listed, for a build that has no listing of its own to take over, or whose listing
// must be complete: with fewer than two registered documents, start-up decides from the number of
// nodes whether to show the whole current document.
std::vector<std::optional<Listing>> ListEverything(DocumentListing& listing) {
    std::vector<Listing> listed = listing.Finish();
    return {std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end())};
}

} // namespace

void Workspace::BuildTree(std::unique_ptr<DocumentListing> started) {
    CompleteStartupListing(); // what is still to come belongs to the tree about to go
    PaintPause pause(parts_.tree.widget());
    documents_.clear();
    stamps_.clear();
    // Only the start-up build meets an empty tree; a second build must not keep nodes whose item
    // values name entries of the old list.
    selectionGuard_ = true;
    parts_.tree.Clear();
    selectionGuard_ = false;

    // A listing begun before the settings could change is taken only while it still asks for
    // what this build needs.
    const ListingRequest request = StartupListingRequest(parts_.settings, current_.document);
    std::vector<std::optional<Listing>> listings;
    if (started != nullptr && started->request() == request) {
        listings = request.registry.size() < 2 ? ListEverything(*started) : started->TakeFinished();
        startupListing_ = std::move(started);
    } else {
        DocumentListing listing(request);
        listings = ListEverything(listing);
    }
    int number = 0;
    for (std::size_t i = 0; i < request.registry.size(); ++i) {
        const Text& path = request.registry[i];
        std::optional<Listing>& listing = listings[i];
        ++number;
        const int documentNode = AddDocumentNode(path, number);
        if (!listing) {
            AppendDocument(path, store::FileStamp{}); // CompleteStartupListing brings the stamp
            unlisted_.push_back(i);
            continue;
        }
        AppendDocument(path, listing->stamp);
        if (!listing->labels) {
            continue; // a missing file shows as a node without labels and is never restored
        }
        if (path != current_.document) {
            // Only the current document's labels are read again: the others are handed over.
            parts_.tree.AddNodes(documentNode, std::move(*listing->labels),
                                 ImageOf(NodeKind::Label), number);
            continue;
        }
        const std::vector<int> labelNodes = AddLabelNodes(documentNode, number, *listing->labels);
        RestoreCurrentLabel(documentNode, *listing->labels, labelNodes, request.savedLabel,
                            listing->savedSection, listing->stamp);
    }
}

void Workspace::CompleteStartupListing() {
    if (unlisted_.empty()) {
        return;
    }
    // Taken first: nothing below may come back here, but a second pass must find nothing to do.
    const std::vector<std::size_t> unlisted = std::move(unlisted_);
    unlisted_.clear();
    std::vector<Listing> listings = startupListing_->Finish();
    PaintPause pause(parts_.tree.widget());
    // Until now no command has run: the top-level nodes are still the registry's entries, in
    // order, and whatever start-up added after them.
    std::size_t entry = 0;
    int documentNode = 0;
    for (const std::size_t i : unlisted) {
        for (; entry < i; ++entry) {
            documentNode += 1 + parts_.tree.ChildCount(documentNode);
        }
        Listing& listing = listings[i];
        stamps_[i] = listing.stamp;
        if (listing.labels) {
            parts_.tree.AddNodes(documentNode, std::move(*listing.labels), ImageOf(NodeKind::Label),
                                 static_cast<int>(i) + 1);
        }
    }
}

void Workspace::RestoreCurrentLabel(int documentNode, const std::vector<Text>& labels,
                                    const std::vector<int>& labelNodes, const Text& saved,
                                    const store::SectionRead& section,
                                    const store::FileStamp& stamp) {
    parts_.tree.Expand(documentNode);
    // A recorded name no label can have (a settings file edited by hand) counts as none: made
    // current, it would take what the user types and could never write it.
    if (saved.empty() || !store::IsValidLabel(saved)) {
        return;
    }
    // The first label node of this document with the saved text, never the document node of the
    // same name.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == saved) {
            SelectGuarded(labelNodes[i]);
            break;
        }
    }
    ShowSectionRead(current_.document, saved, section, stamp);
    startupBackup_.Start(current_.document);
    SetCaptionToDocument(current_.document);
}

std::vector<int> Workspace::AddLabelNodes(int documentNode, int number,
                                          const std::vector<Text>& labels) {
    // One batch per document: the tree takes its labels in a single insertion.
    const int first = parts_.tree.AddNodes(documentNode, labels, ImageOf(NodeKind::Label), number);
    std::vector<int> nodes(labels.size(), ui::kNoNode);
    for (std::size_t i = 0; i < nodes.size() && first != ui::kNoNode; ++i) {
        nodes[i] = first + static_cast<int>(i);
    }
    return nodes;
}

void Workspace::AddDocument(const Text& path, DocumentKind kind) {
    // A new document over a file that has a node empties that node instead of adding another.
    if (const int existing = DocumentNodeOfPath(path);
        kind == DocumentKind::New && existing != ui::kNoNode) {
        RemoveLabelNodes(existing);
        stamps_[static_cast<std::size_t>(parts_.tree.ItemValue(existing)) - 1] =
            store::StampOf(path);
        MakeDocumentCurrent(path);
        store::RegisterDocument(parts_.settings, path);
        parts_.settings.WriteSetting(store::kCurrentLabelSetting, Text());
        SelectGuarded(existing);
        SetCurrentLabel(Text());
        return;
    }
    const int number = static_cast<int>(documents_.size()) + 1;
    const int documentNode = AddDocumentNode(path, number);
    const store::FileStamp stamp = store::StampOf(path);
    if (kind == DocumentKind::Opened) {
        const std::vector<Text> labels = store::ListLabels(path);
        {
            PaintPause pause(parts_.tree.widget());
            AddLabelNodes(documentNode, number, labels);
        }
        parts_.tree.Expand(documentNode);
        if (!labels.empty()) {
            ShowLabel(path, labels.front());
        }
    }
    current_.document = path;
    AppendDocument(path, stamp);
    store::RegisterDocument(parts_.settings, path);
    parts_.settings.WriteSetting(store::kCurrentDocumentSetting, current_.document);
    parts_.settings.WriteSetting(store::kCurrentLabelSetting, Text());
    SelectGuarded(documentNode);
    SetCurrentLabel(Text());
}

int Workspace::AddDocumentNode(const Text& path, int number) {
    // The node shows the file's own name, in the file system's spelling.
    return parts_.tree.AddNode(ui::kNoNode, store::DocumentBaseName(path),
                               ImageOf(NodeKind::Document), number, ui::NodeSpelling::FileName);
}

void Workspace::AppendDocument(const Text& path, const store::FileStamp& stamp) {
    documents_.push_back(path);
    stamps_.push_back(stamp);
}

int Workspace::DocumentNodeOfPath(const Text& path) const {
    for (int index = 0; index < parts_.tree.Count(); index += 1 + parts_.tree.ChildCount(index)) {
        if (DocumentPathOf(index) == path) {
            return index;
        }
    }
    return ui::kNoNode;
}

void Workspace::AddLabelNode(const Text& document, const Text& label) {
    const int documentNode = DocumentNodeOfPath(document);
    if (documentNode == ui::kNoNode) {
        return;
    }
    parts_.tree.AddNode(documentNode, label, ImageOf(NodeKind::Label),
                        parts_.tree.ItemValue(documentNode));
    parts_.tree.Expand(documentNode);
}

void Workspace::RemoveLabelNodes(int documentNode) {
    selectionGuard_ = true;
    for (int child = parts_.tree.ChildCount(documentNode); child > 0; --child) {
        parts_.tree.DeleteNode(documentNode + child);
    }
    selectionGuard_ = false;
}

void Workspace::RemoveDocumentNode(int documentNode) {
    // No guard: a selection the deletion moves is handled like any other.
    parts_.tree.DeleteNode(documentNode);
    current_.document.clear();
    parts_.settings.WriteSetting(store::kCurrentDocumentSetting, Text());
    parts_.settings.WriteSetting(store::kCurrentLabelSetting, Text());
    SetCurrentLabel(Text());
}

NodeKind Workspace::KindOf(int index) const {
    return parts_.tree.Level(index) == 1 ? NodeKind::Document : NodeKind::Label;
}

int Workspace::DocumentNodeIndexOf(int index) const {
    const int parent = parts_.tree.Parent(index);
    return parent == ui::kNoNode ? index : parent;
}

const Text& Workspace::DocumentPathOf(int index) const {
    static const Text kNoDocument;
    if (index < 0 || index >= parts_.tree.Count()) {
        return kNoDocument;
    }
    const int number = parts_.tree.ItemValue(index);
    if (number < 1 || static_cast<std::size_t>(number) > documents_.size()) {
        return kNoDocument;
    }
    return documents_[static_cast<std::size_t>(number) - 1];
}

void Workspace::SetCaptionToDocument(const Text& path) {
    emit CaptionChanged(windowTitle_, path);
}

void Workspace::MakeDocumentCurrent(const Text& path) {
    current_.document = path;
    parts_.settings.WriteSetting(store::kCurrentDocumentSetting, current_.document);
}

} // namespace quorvel::workspace
