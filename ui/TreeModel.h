#pragma once

#include "text/CodePage.h"
#include "ui/TreeView.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <span>
#include <vector>

namespace quorvel::ui {

// The nodes of the tree as plain data: documents at the top level, each with its labels. Qt asks
// only for the rows it lays out and paints, so a node costs its bytes and a few numbers, and its
// shown text is decoded on request. Nodes are addressed both by Qt's model indexes and by the
// program's preorder indexes.
//
// Owned by the tree's widget (as its child); only ui::TreeView changes the nodes.
class TreeModel final : public QAbstractItemModel {
public:
    explicit TreeModel(QObject* parent = nullptr);

    // The icons shown for kDocumentImage and kLabelImage; other images show none.
    void SetIcons(QIcon documentIcon, QIcon labelIcon);

    // Preorder index to model index and back; an invalid model index for an index outside the
    // tree, and kNoNode for an invalid model index.
    QModelIndex IndexAt(int node) const;
    int NodeOf(const QModelIndex& index) const;
    int Count() const { return count_; }

    // Appends a node per text as the last children of the node parent (kNoNode: at the top
    // level), in one insertion; the preorder index of the first, or kNoNode when nothing was
    // added (no texts, or a parent that is not a top-level node). The vector is taken over and
    // left empty; the first of a document's labels take its place without a copy.
    int Append(int parent, std::span<const Text> texts, int image, int itemValue,
               NodeSpelling spelling);
    int Append(int parent, std::vector<Text>&& texts, int image, int itemValue,
               NodeSpelling spelling);
    void Remove(const QModelIndex& index);
    void Clear();

    // An invalid index reads as no bytes (nullptr), item value 0 and image 0, and is ignored by
    // SetBytes, which tells the view the text changed.
    const Text* Bytes(const QModelIndex& index) const;
    void SetBytes(const QModelIndex& index, const Text& text);
    int ItemValue(const QModelIndex& index) const;
    int Image(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // What a node carries besides its text. Labels added together share one.
    struct Look {
        int image = 0;
        int itemValue = 0;
        NodeSpelling spelling = NodeSpelling::Text;
        bool operator==(const Look&) const = default;
    };
    // Labels [end of the run before, end) of a document share a look.
    struct Run {
        int end = 0;
        Look look;
    };
    // A label's model index points at its document, which therefore keeps its address while
    // documents before it come and go; row is its place at the top level. A document's labels
    // are its texts alone, so that a listed document's labels are taken over in one move rather
    // than each wrapped in a node; their looks are kept as runs, one per batch.
    struct Document {
        Text bytes;
        Look look;
        int row = 0;
        std::vector<Text> labels;
        std::vector<Run> runs;
    };

    // Where a preorder index lands: its document's row, and its label's row or -1 for the
    // document itself.
    struct Place {
        int document = -1;
        int label = -1;
    };
    // A document and the preorder index of its node, a place a walk over the documents can start
    // from.
    struct Cursor {
        int row = 0;
        int first = 0;
    };
    Place PlaceOf(int node) const;
    // 1 + the document's labels.
    int SizeOf(int row) const;
    Document* DocumentOf(const QModelIndex& index) const;
    // The node's text and look; nullptr for an invalid index.
    Text* BytesAt(const QModelIndex& index) const;
    const Look* LookAt(const QModelIndex& index) const;
    // The preorder index of the top-level node at row.
    int FirstNodeOf(int row) const;

    // Texts: a span of const texts, copied, or a vector, taken over.
    template <typename Texts> int Insert(int parent, Texts&& texts, const Look& look);

    std::vector<std::unique_ptr<Document>> documents_;
    int count_ = 0; // documents and labels
    // The document a walk last stopped at: the program walks the documents in order (node +=
    // 1 + ChildCount(node)), which costs one step each from here instead of a walk from the
    // first. Back to the first document at every change of the nodes' shape.
    mutable Cursor cursor_;
    QIcon documentIcon_;
    QIcon labelIcon_;
};

} // namespace quorvel::ui
