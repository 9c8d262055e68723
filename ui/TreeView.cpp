#include "ui/TreeView.h"

#include "ui/ThemedIcon.h"
#include "ui/TreeModel.h"

#include <QIcon>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QTreeView>
#include <utility>
#include <vector>

namespace quorvel::ui {

// The view over the nodes. It reports every change of its selection to the owner exactly once,
// keeps a right click selecting like a left one, and, as a native tree does, keeps the selected
// node on a click on empty space and on a Ctrl+click of the selected node.
class TreeView::Widget final : public QTreeView {
public:
    Widget(TreeView& owner, QWidget* parent) : QTreeView(parent), owner_(owner) {
        setObjectName(QStringLiteral("树型框1"));
        setHeaderHidden(true);
        // Every row has the same font and icon size, so the view need not ask each one its
        // height: laying out tens of thousands of rows costs nothing until they are shown.
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSortingEnabled(false);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        // The owner opens its own pop-up on the right-button release.
        setContextMenuPolicy(Qt::PreventContextMenu);
        model_->SetIcons(
            ThemedIcon(QStringLiteral("text-x-generic"), *style(), QStyle::SP_FileIcon),
            ThemedIcon(QStringLiteral("format-justify-left"), *style(),
                       QStyle::SP_FileDialogDetailedView));
        setModel(model_);
    }

    TreeModel& Nodes() const { return *model_; }

    int PreviousIndex() const { return model_->NodeOf(QModelIndex(previous_)); }

    QModelIndex SelectedIndex() const {
        const QModelIndexList selected = selectionModel()->selectedRows();
        return selected.isEmpty() ? QModelIndex() : selected.front();
    }

    // Raises SelectionChanged when the selection differs from the one last reported, or always
    // when forced (the reported node is gone).
    void Report(bool force = false) {
        if (quiet_) {
            return;
        }
        const QModelIndex now = SelectedIndex();
        if (!force && QModelIndex(reported_) == now) {
            return;
        }
        previous_ = reported_;
        reported_ = now;
        emit owner_.SelectionChanged();
    }

    void Select(const QModelIndex& index) {
        if (!index.isValid()) {
            selectionModel()->clear(); // the selection and the current node both
        } else {
            setCurrentIndex(index);
        }
        Report();
    }

    void Delete(const QModelIndex& deleted) {
        const QModelIndex reported(reported_);
        const bool selectionGoes =
            reported.isValid() && (reported == deleted || reported.parent() == deleted);
        const QModelIndex parent = deleted.parent();
        const int row = deleted.row();
        quiet_ = true;
        model_->Remove(deleted);
        if (selectionGoes) {
            SelectNeighbour(parent, row);
        }
        quiet_ = false;
        Report(selectionGoes);
    }

    void ClearAll() {
        const bool selectionGoes = reported_.isValid();
        quiet_ = true;
        model_->Clear();
        quiet_ = false;
        Report(selectionGoes);
    }

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override {
        QTreeView::selectionChanged(selected, deselected);
        Report();
    }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command =
            QTreeView::selectionCommand(index, event);
        if (!index.isValid() && event != nullptr &&
            dynamic_cast<const QMouseEvent*>(event) != nullptr) {
            return QItemSelectionModel::NoUpdate; // a click on empty space
        }
        if (index.isValid() && command.testFlag(QItemSelectionModel::Deselect)) {
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
        return command;
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex before(reported_);
        // Qt's own handling first: it selects the node under the pointer for either button.
        QTreeView::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && before.isValid() &&
            QModelIndex(reported_) == before &&
            indexAt(event->position().toPoint()).siblingAtColumn(0) == before) {
            emit owner_.SelectedNodePressed();
        }
        if (event->button() == Qt::RightButton) {
            emit owner_.RightButtonPressed();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QTreeView::mouseReleaseEvent(event);
        if (event->button() == Qt::RightButton &&
            viewport()->rect().contains(event->position().toPoint())) {
            emit owner_.RightButtonReleased(event->globalPosition().toPoint());
        }
    }

private:
    // After the selected node, or its document, went from row of parent (invalid: the top
    // level), the selection moves to the node now in its place: the next one at its level, else
    // the previous one, else its parent. This is Qt's own rule for a deleted current item; it is
    // applied here to the deleted document of a selected label too, where Qt's choice depends on
    // whether the document was expanded.
    void SelectNeighbour(const QModelIndex& parent, int row) {
        const int siblings = model_->rowCount(parent);
        QModelIndex target = parent;
        if (row < siblings) {
            target = model_->index(row, 0, parent);
        } else if (row > 0) {
            target = model_->index(row - 1, 0, parent);
        }
        if (!target.isValid()) {
            selectionModel()->clear();
            return;
        }
        setCurrentIndex(target);
    }

    TreeView& owner_;
    TreeModel* model_ = new TreeModel(this); // a child of this widget
    QPersistentModelIndex reported_;
    QPersistentModelIndex previous_; // the selection reported before reported_
    bool quiet_ = false;
};

TreeView::TreeView(QWidget* parent) : QObject(parent), widget_(new Widget(*this, parent)) {
    // The widget may go with its parent window before this object does.
    connect(widget_, &QObject::destroyed, this, [this] { widget_ = nullptr; });
}

TreeView::~TreeView() {
    delete widget_;
}

QTreeView* TreeView::widget() const {
    return widget_;
}

int TreeView::AddNode(int parent, const Text& text, int image, int itemValue,
                      NodeSpelling spelling) {
    return AddNodes(parent, std::span<const Text>(&text, 1), image, itemValue, spelling);
}

int TreeView::AddNodes(int parent, std::span<const Text> texts, int image, int itemValue,
                       NodeSpelling spelling) {
    return widget_->Nodes().Append(parent, texts, image, itemValue, spelling);
}

int TreeView::AddNodes(int parent, std::vector<Text>&& texts, int image, int itemValue,
                       NodeSpelling spelling) {
    return widget_->Nodes().Append(parent, std::move(texts), image, itemValue, spelling);
}

void TreeView::DeleteNode(int index) {
    const QModelIndex node = widget_->Nodes().IndexAt(index);
    if (node.isValid()) {
        widget_->Delete(node);
    }
}

void TreeView::Clear() {
    widget_->ClearAll();
}

int TreeView::Count() const {
    return widget_->Nodes().Count();
}

int TreeView::Parent(int index) const {
    const TreeModel& nodes = widget_->Nodes();
    return nodes.NodeOf(nodes.IndexAt(index).parent());
}

int TreeView::Level(int index) const {
    const QModelIndex node = widget_->Nodes().IndexAt(index);
    if (!node.isValid()) {
        return 0;
    }
    return node.parent().isValid() ? 2 : 1;
}

int TreeView::ChildCount(int index) const {
    const TreeModel& nodes = widget_->Nodes();
    const QModelIndex node = nodes.IndexAt(index);
    return node.isValid() ? nodes.rowCount(node) : 0;
}

Text TreeView::NodeText(int index) const {
    const TreeModel& nodes = widget_->Nodes();
    const Text* bytes = nodes.Bytes(nodes.IndexAt(index));
    return bytes != nullptr ? *bytes : Text();
}

void TreeView::SetNodeText(int index, const Text& text) {
    TreeModel& nodes = widget_->Nodes();
    nodes.SetBytes(nodes.IndexAt(index), text);
}

int TreeView::ItemValue(int index) const {
    const TreeModel& nodes = widget_->Nodes();
    return nodes.ItemValue(nodes.IndexAt(index));
}

int TreeView::Image(int index) const {
    const TreeModel& nodes = widget_->Nodes();
    return nodes.Image(nodes.IndexAt(index));
}

void TreeView::Expand(int index) {
    const QModelIndex node = widget_->Nodes().IndexAt(index);
    if (node.isValid()) {
        widget_->setExpanded(node, true);
    }
}

bool TreeView::IsExpanded(int index) const {
    const QModelIndex node = widget_->Nodes().IndexAt(index);
    return node.isValid() && widget_->isExpanded(node);
}

QRect TreeView::NodeRect(int index) const {
    return widget_->visualRect(widget_->Nodes().IndexAt(index));
}

int TreeView::NodeAt(QPoint viewportPosition) const {
    return widget_->Nodes().NodeOf(widget_->indexAt(viewportPosition));
}

int TreeView::Selection() const {
    return widget_->Nodes().NodeOf(widget_->SelectedIndex());
}

int TreeView::PreviousSelection() const {
    return widget_->PreviousIndex();
}

void TreeView::Select(int index) {
    if (index == kNoNode) {
        widget_->Select(QModelIndex());
        return;
    }
    const QModelIndex node = widget_->Nodes().IndexAt(index);
    if (node.isValid()) {
        widget_->Select(node);
    }
}

} // namespace quorvel::ui
