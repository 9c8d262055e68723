/*
 * Keeps the tree's nodes as documents, each holding its labels' texts, and answers Qt's model
 * questions about them. A top-level model index has a null internal pointer, while a label's
 * carries its Document, so every accessor branches on that pointer. Preorder indexes are turned
 * into rows by summing document sizes from a cached cursor, and every insertion, removal and reset
 * sends that cursor back to the first document. A label's look is found by binary search over its
 * document's runs. Append and Remove bracket their changes with Qt's begin/end calls so attached
 * views stay in step.
 */
#include "ui/TreeModel.h"

#include "ui/ByteCodec.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel::ui {

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TreeModel::SetIcons(QIcon documentIcon, QIcon labelIcon) {
    documentIcon_ = std::move(documentIcon);
    labelIcon_ = std::move(labelIcon);
}

// No bounds check: row must be an existing document's row.
int TreeModel::SizeOf(int row) const {
    return 1 + static_cast<int>(documents_[static_cast<std::size_t>(row)]->labels.size());
}

TreeModel::Place TreeModel::PlaceOf(int node) const {
    // count_ > 0 past this test, so documents_ is not empty below.
    if (node < 0 || node >= count_) {
        return {};
    }
    // Nodes are mostly added to, and asked about, the last document: look there first.
    const Document& last = *documents_.back();
    // The last document's own preorder index: with count_ 10 and 3 labels in the last document it
    // is 6, so node 6 gives label -1 and node 8 gives label 1.
    const int lastFirst = count_ - 1 - static_cast<int>(last.labels.size());
    if (node >= lastFirst) {
        return {last.row, node == lastFirst ? -1 : node - lastFirst - 1};
    }
    const int documents = static_cast<int>(documents_.size());
    // The cursor only moves forward, so a node before it restarts the walk at the first document.
    Cursor at = node >= cursor_.first ? cursor_ : Cursor{};
    for (; at.row < documents; ++at.row) {
        const int size = SizeOf(at.row);
        if (node < at.first + size) {
            // Kept so the next query for a later node resumes here instead of at row 0.
            cursor_ = at;
            return {at.row, node == at.first ? -1 : node - at.first - 1};
        }
        at.first += size;
    }
    return {};
}

// Sums the sizes of the rows before row; row may be at most the number of documents. With sizes 3
// and 1, row 2 starts at node 4.
int TreeModel::FirstNodeOf(int row) const {
    Cursor at = row >= cursor_.row ? cursor_ : Cursor{};
    for (; at.row < row; ++at.row) {
        at.first += SizeOf(at.row);
    }
    cursor_ = at;
    return at.first;
}

QModelIndex TreeModel::IndexAt(int node) const {
    const Place place = PlaceOf(node);
    if (place.document < 0) {
        return {};
    }
    if (place.label < 0) {
        return createIndex(place.document, 0);
    }
    return createIndex(place.label, 0, documents_[static_cast<std::size_t>(place.document)].get());
}

int TreeModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return kNoNode;
    }
    const auto* document = static_cast<const Document*>(index.internalPointer());
    if (document == nullptr) {
        return FirstNodeOf(index.row());
    }
    // A label follows its document's node and the labels before it.
    return FirstNodeOf(document->row) + 1 + index.row();
}

TreeModel::Document* TreeModel::DocumentOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return nullptr;
    }
    if (auto* document = static_cast<Document*>(index.internalPointer())) {
        return document;
    }
    const auto row = static_cast<std::size_t>(index.row());
    return row < documents_.size() ? documents_[row].get() : nullptr;
}

Text* TreeModel::BytesAt(const QModelIndex& index) const {
    Document* document = DocumentOf(index);
    if (document == nullptr) {
        return nullptr;
    }
    if (index.internalPointer() == nullptr) {
        return &document->bytes;
    }
    const auto row = static_cast<std::size_t>(index.row());
    return row < document->labels.size() ? &document->labels[row] : nullptr;
}

const TreeModel::Look* TreeModel::LookAt(const QModelIndex& index) const {
    const Document* document = DocumentOf(index);
    if (document == nullptr) {
        return nullptr;
    }
    if (index.internalPointer() == nullptr) {
        return &document->look;
    }
    // The first run whose end exceeds the row holds it: with run ends 3 and 5, row 3 is in the
    // second run and row 5 in none.
    const auto run =
        std::upper_bound(document->runs.begin(), document->runs.end(), index.row(),
                         [](int row, const Run& candidate) { return row < candidate.end; });
    return run != document->runs.end() ? &run->look : nullptr;
}

int TreeModel::Append(int parent, std::span<const Text> texts, int image, int itemValue,
                      NodeSpelling spelling) {
    return Append(parent, std::vector<Text>(texts.begin(), texts.end()), image, itemValue,
                  spelling);
}

int TreeModel::Append(int parent, std::vector<Text>&& texts, int image, int itemValue,
                      NodeSpelling spelling) {
    std::vector<Text> taken = std::move(texts);
    texts.clear(); // a moved-from vector is left valid but unspecified
    const Look look{image, itemValue, spelling};
    // Checked before beginInsertRows, so no empty insertion is signalled.
    if (taken.empty()) {
        return kNoNode;
    }
    const int added = static_cast<int>(taken.size());
    if (parent == kNoNode) {
        const int row = static_cast<int>(documents_.size());
        const int first = count_;
        // Each text becomes its own document, in rows after the existing ones.
        beginInsertRows({}, row, row + added - 1);
        documents_.reserve(documents_.size() + taken.size());
        for (Text& text : taken) {
            auto document = std::make_unique<Document>();
            document->bytes = std::move(text);
            document->look = look;
            document->row = static_cast<int>(documents_.size());
            documents_.push_back(std::move(document));
        }
        count_ += added;
        // Reset because the documents' sizes and rows changed.
        cursor_ = {};
        endInsertRows();
        return first;
    }
    // Two levels only: labels go under a top-level node.
    const Place place = PlaceOf(parent);
    if (place.document < 0 || place.label >= 0) {
        return kNoNode;
    }
    Document& document = *documents_[static_cast<std::size_t>(place.document)];
    const int row = static_cast<int>(document.labels.size());
    // parent is the document's preorder index, so the new labels follow its existing ones: parent
    // 4 with 2 labels gives 7.
    const int first = parent + 1 + row;
    beginInsertRows(createIndex(place.document, 0), row, row + added - 1);
    // An empty list takes the whole vector over in one move.
    if (document.labels.empty()) {
        document.labels = std::move(taken);
    } else {
        document.labels.insert(document.labels.end(), std::make_move_iterator(taken.begin()),
                               std::make_move_iterator(taken.end()));
    }
    // A batch with the same look as the last one extends that run, so repeated batches with one
    // look keep a single run.
    if (!document.runs.empty() && document.runs.back().look == look) {
        document.runs.back().end = row + added;
    } else {
        document.runs.push_back({row + added, look});
    }
    count_ += added;
    cursor_ = {};
    endInsertRows();
    return first;
}

void TreeModel::Remove(const QModelIndex& index) {
    Document* document = DocumentOf(index);
    // BytesAt also rejects a label row past the document's labels.
    if (document == nullptr || BytesAt(index) == nullptr) {
        return;
    }
    const int row = index.row();
    if (index.internalPointer() != nullptr) {
        beginRemoveRows(index.parent(), row, row);
        document->labels.erase(document->labels.begin() + row);
        // The runs from the label's own one end a row earlier; its run goes when it was its last.
        std::vector<Run>& runs = document->runs;
        // The run holding the removed row; it and every later run lose one row. With ends 1 and 5,
        // removing row 0 leaves ends 0 and 4, and the first run, now empty (end equal to its start
        // 0), is erased.
        auto run =
            std::upper_bound(runs.begin(), runs.end(), row,
                             [](int at, const Run& candidate) { return at < candidate.end; });
        for (auto later = run; later != runs.end(); ++later) {
            --later->end;
        }
        const int runStart = run == runs.begin() ? 0 : std::prev(run)->end;
        if (run != runs.end() && run->end == runStart) {
            runs.erase(run);
        }
        --count_;
        cursor_ = {};
        endRemoveRows();
        return;
    }
    // Later documents stay at their addresses, so their labels' indexes still point at them; only
    // their row fields are renumbered.
    beginRemoveRows({}, row, row);
    // The document's own node and all its labels leave the preorder count.
    count_ -= 1 + static_cast<int>(document->labels.size());
    documents_.erase(documents_.begin() + row);
    for (std::size_t later = static_cast<std::size_t>(row); later < documents_.size(); ++later) {
        documents_[later]->row = static_cast<int>(later);
    }
    cursor_ = {};
    endRemoveRows();
}

void TreeModel::Clear() {
    // A reset rather than a row removal, since every index becomes invalid at once.
    beginResetModel();
    documents_.clear();
    count_ = 0;
    cursor_ = {};
    endResetModel();
}

const Text* TreeModel::Bytes(const QModelIndex& index) const {
    return BytesAt(index);
}

void TreeModel::SetBytes(const QModelIndex& index, const Text& text) {
    Text* bytes = BytesAt(index);
    if (bytes == nullptr) {
        return;
    }
    *bytes = text;
    // Only the text roles change; look and icon stay.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

int TreeModel::ItemValue(const QModelIndex& index) const {
    const Look* look = LookAt(index);
    return look != nullptr ? look->itemValue : 0;
}

int TreeModel::Image(const QModelIndex& index) const {
    const Look* look = LookAt(index);
    return look != nullptr ? look->image : 0;
}

// hasIndex consults rowCount, which gives labels no rows, so a label never gets child indexes.
QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column);
    }
    // A child of a top-level node is a label and carries that document's pointer.
    return createIndex(row, column, DocumentOf(parent));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalPointer() == nullptr) {
        return {};
    }
    // Built from the document's row field, which Remove keeps current.
    return createIndex(static_cast<const Document*>(child.internalPointer())->row, 0);
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(documents_.size());
    }
    // Labels have no children.
    if (parent.column() != 0 || parent.internalPointer() != nullptr) {
        return 0;
    }
    const Document* document = DocumentOf(parent);
    return document != nullptr ? static_cast<int>(document->labels.size()) : 0;
}

int TreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    const Text* bytes = BytesAt(index);
    const Look* look = LookAt(index);
    if (bytes == nullptr || look == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Decoded in the active code page, which the program sets once before any window.
        return look->spelling == NodeSpelling::FileName ? DecodeFileNameForDisplay(*bytes)
                                                        : DecodeForDisplay(*bytes);
    case Qt::DecorationRole:
        // Image numbers other than the two known ones show no icon.
        if (look->image == kDocumentImage) {
            return documentIcon_;
        }
        return look->image == kLabelImage ? labelIcon_ : QIcon();
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    if (BytesAt(index) == nullptr) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Labels are marked never to have children, so the view draws no expander for them.
    return index.internalPointer() != nullptr ? flags | Qt::ItemNeverHasChildren : flags;
}

} // namespace quorvel::ui
