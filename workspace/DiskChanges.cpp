// What other programs change while the window is open: the tree follows the files, the text of an
// unedited current label follows its section, and a save never writes over a section that changed
// since this window showed or saved it without asking.
#include "store/Document.h"
#include "store/FileIo.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QMetaObject>
#include <algorithm>
#include <cstddef>

namespace quorvel::workspace {

Workspace::BusyScope::BusyScope(Workspace& workspace) : workspace_(workspace) {
    ++workspace_.busy_;
    // Whatever runs now may look for any document's labels in the tree.
    workspace_.CompleteStartupListing();
    // Whatever runs now may write the current document or restore its start-up backup.
    workspace_.startupBackup_.Wait();
}

Workspace::BusyScope::~BusyScope() {
    if (--workspace_.busy_ == 0 && workspace_.refreshPending_) {
        // From the event loop: the scope may end inside the tree's own handling of a click.
        QMetaObject::invokeMethod(&workspace_, &Workspace::RunPendingRefresh, Qt::QueuedConnection);
    }
}

std::optional<store::SectionPrint> Workspace::ExpectedPrint() const {
    if (!shown_ || shown_->document != current_.document || shown_->label != current_.label) {
        return std::nullopt;
    }
    return shown_->print;
}

void Workspace::RememberSaved(const Text& text) {
    const store::FileStamp stamp = store::StampOf(current_.document);
    // A trailing CR before another header reads back as part of the line break: the print is
    // then taken from what a reader sees.
    const store::SectionPrint print =
        text.ends_with('\r') ? store::PrintOf(store::ReadSection(current_.document, current_.label))
                             : store::PrintOfText(text);
    shown_ = SectionOnDisk{current_.document, current_.label, print, stamp};
}

void Workspace::SectionWritten(const Text& document, const Text& label, const Text& text) {
    if (document == current_.document && label == current_.label && !label.empty()) {
        RememberSaved(text);
    }
}

void Workspace::ForgetDiskCopy(const Text& document) {
    if (shown_ && shown_->document == document) {
        shown_.reset();
    }
}

void Workspace::FollowDiskCopy() {
    const store::FileStamp stamp = store::StampOf(current_.document);
    const store::SectionRead section = store::ReadSection(current_.document, current_.label);
    if (!section.found) {
        // The label is gone from the file: what the box holds belongs to no label now.
        shown_.reset();
        SetCurrentLabel(Text());
        current_.edited = false;
        return;
    }
    shown_ = SectionOnDisk{current_.document, current_.label, store::PrintOf(section), stamp};
    ShowText(section.text, section.lineBreak);
}

void Workspace::RequestRefresh() {
    refreshPending_ = true;
    if (busy_ == 0) {
        QMetaObject::invokeMethod(this, &Workspace::RunPendingRefresh, Qt::QueuedConnection);
    }
}

void Workspace::RunPendingRefresh() {
    if (refreshPending_) {
        RefreshFromDisk();
    }
}

void Workspace::RefreshFromDisk() {
    if (busy_ > 0) {
        refreshPending_ = true; // the end of what is in progress brings it back
        return;
    }
    refreshPending_ = false;
    CompleteStartupListing(); // its stamps are what the files are compared with
    for (int node = 0; node < parts_.tree.Count(); node += 1 + parts_.tree.ChildCount(node)) {
        RefreshDocumentNode(node);
    }
    ReloadUnchangedLabel();
}

void Workspace::RefreshDocumentNode(int documentNode) {
    const int number = parts_.tree.ItemValue(documentNode);
    if (number < 1 || static_cast<std::size_t>(number) > documents_.size()) {
        return;
    }
    const auto entry = static_cast<std::size_t>(number) - 1;
    const store::FileStamp stamp = store::StampOf(documents_[entry]);
    if (stamp == stamps_[entry]) {
        return;
    }
    stamps_[entry] = stamp;
    const std::vector<Text> labels =
        stamp.exists ? store::ListLabels(documents_[entry]) : std::vector<Text>();
    const int count = parts_.tree.ChildCount(documentNode);
    bool same = static_cast<std::size_t>(count) == labels.size();
    for (int child = 0; same && child < count; ++child) {
        same = parts_.tree.NodeText(documentNode + 1 + child) ==
               labels[static_cast<std::size_t>(child)];
    }
    if (!same) {
        ReplaceLabelNodes(documentNode, number, labels);
    }
}

void Workspace::ReplaceLabelNodes(int documentNode, int number, const std::vector<Text>& labels) {
    const int selected = parts_.tree.Selection();
    const bool holdsSelection = selected != documentNode && selected != ui::kNoNode &&
                                DocumentNodeIndexOf(selected) == documentNode;
    const Text selectedLabel = holdsSelection ? parts_.tree.NodeText(selected) : Text();
    const bool expanded = parts_.tree.IsExpanded(documentNode);

    RemoveLabelNodes(documentNode);
    const std::vector<int> nodes = AddLabelNodes(documentNode, number, labels);
    DropVanishedLabel(documents_[static_cast<std::size_t>(number) - 1], labels);
    if (expanded) {
        parts_.tree.Expand(documentNode);
    }
    if (!holdsSelection) {
        return;
    }
    // The selected label stays selected while the file still holds it, else its document does;
    // nothing is loaded either way.
    int reselect = documentNode;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == selectedLabel) {
            reselect = nodes[i];
            break;
        }
    }
    SelectGuarded(reselect);
}

void Workspace::DropVanishedLabel(const Text& document, const std::vector<Text>& labels) {
    if (document != current_.document || current_.label.empty() || current_.edited ||
        std::find(labels.begin(), labels.end(), current_.label) != labels.end()) {
        return;
    }
    // Nothing was typed since it was shown: what the box holds belongs to no label now. An edit
    // keeps its label, and its save asks before the label comes back.
    shown_.reset();
    SetCurrentLabel(Text());
}

void Workspace::ReloadUnchangedLabel() {
    if (current_.label.empty() || !shown_ || shown_->document != current_.document ||
        shown_->label != current_.label) {
        return;
    }
    const store::FileStamp stamp = store::StampOf(current_.document);
    if (stamp == shown_->stamp) {
        return;
    }
    if (current_.edited) {
        return; // the next save asks before it writes over the other change
    }
    const store::SectionRead section = store::ReadSection(current_.document, current_.label);
    const store::SectionPrint print = store::PrintOf(section);
    if (print == shown_->print) {
        shown_->stamp = stamp; // the file changed elsewhere, not this section
        return;
    }
    FollowDiskCopy();
}

} // namespace quorvel::workspace
