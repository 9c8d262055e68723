/*
 * Checks TreeView, a two-level tree of documents and their labels whose nodes are addressed by
 * preorder index, so any add or delete before a node shifts its index. The fixture builds the same
 * ten-node tree, records the selection at each SelectionChanged, and has helpers that find the
 * model row or drawn point of an index. Table cases cover batch adds, each kind of selection
 * change and label deletions. A reference list then checks every node read forwards, backwards and
 * document by document after each change. The last tests drive the shown widget with keys and
 * mouse clicks.
 */
#include "ui/TreeView.h"

#include "support/CodePageScope.h"

#include <QIcon>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorvel::ui {
namespace {

// Documents A (a1, a2), B (b1, b2, b3), C (none), D (d1): indexes
// A 0, a1 1, a2 2, B 3, b1 4, b2 5, b3 6, C 7, D 8, d1 9.
struct DocumentSpec {
    // Text of the document node.
    Text name;
    // Texts of its labels, in order.
    std::vector<Text> labels;
};

// The tree Build makes. Each document's item value is its position, 1 to 4.
const std::vector<DocumentSpec> kDocuments{
    {"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}, {"C", {}}, {"D", {"d1"}}};

class TreeViewTest : public ::testing::Test {
protected:
    // The tree gets a fixed 300 by 600 area, so rows can be drawn once the window is shown.
    TreeViewTest() {
        window_.resize(300, 600);
        tree_.widget()->setGeometry(0, 0, 300, 600);
        // The handler stores Selection() as it stands at each signal, so events_ holds the index
        // selected after each change.
        QObject::connect(&tree_, &TreeView::SelectionChanged,
                         [this] { events_.push_back(tree_.Selection()); });
    }

    // number counts documents from 1. Each document and its labels take that number as their item
    // value.
    void Build() {
        int number = 0;
        for (const DocumentSpec& document : kDocuments) {
            ++number;
            // Labels are added under the index AddNode returned for their document.
            const int node = tree_.AddNode(kNoNode, document.name, kDocumentImage, number);
            for (const Text& label : document.labels) {
                tree_.AddNode(node, label, kLabelImage, number);
            }
        }
    }

    // The node texts in index order.
    std::vector<Text> Texts() const {
        std::vector<Text> texts;
        for (int index = 0; index < tree_.Count(); ++index) {
            texts.push_back(tree_.NodeText(index));
        }
        return texts;
    }

    // Returns the first node with the text, or kNoNode when none has it.
    int IndexOfText(const Text& text) const {
        for (int index = 0; index < tree_.Count(); ++index) {
            if (tree_.NodeText(index) == text) {
                return index;
            }
        }
        // No node has the text.
        return kNoNode;
    }

    // The model index of a node, expanded or not: the model's rows in preorder are the nodes in
    // index order.
    QModelIndex ItemOf(int index) const {
        // Assumes two levels: each top row counts once, then its children in row order. For index
        // 4 the walk passes A, a1, a2, B and returns B's first child, b1.
        const QAbstractItemModel& model = *tree_.widget()->model();
        int at = 0;
        // rowCount of the model gives the top-level rows, and rowCount(top) gives the children of
        // that row.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex top = model.index(row, 0);
            if (at++ == index) {
                return top;
            }
            for (int child = 0; child < model.rowCount(top); ++child) {
                if (at++ == index) {
                    return model.index(child, 0, top);
                }
            }
        }
        // An index at or past the node count gives an invalid model index.
        return {};
    }

    static QString TextOf(const QModelIndex& item) { return item.data(Qt::DisplayRole).toString(); }
    static QIcon IconOf(const QModelIndex& item) {
        return item.data(Qt::DecorationRole).value<QIcon>();
    }

    void ShowExpanded() {
        // Every node is expanded before the window is shown and exposed, so each row has a
        // rectangle on screen.
        for (int index = tree_.Count() - 1; index >= 0; --index) {
            tree_.Expand(index);
        }
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QPoint CentreOf(int index) const {
        QTreeView* widget = tree_.widget();
        // Starts at the first top row. indexBelow follows the rows as drawn, so a step count
        // equals the preorder index only while every document is expanded, as ShowExpanded leaves
        // them.
        QModelIndex item = widget->model()->index(0, 0);
        for (int at = 0; at < index; ++at) {
            item = widget->indexBelow(item);
        }
        return widget->visualRect(item).center();
    }

    QWidget window_;
    // Declared after window_, so the window exists when the tree is built under it, and the tree
    // is destroyed before the window.
    TreeView tree_{&window_};
    std::vector<int> events_; // the selection as each SelectionChanged saw it
};

TEST_F(TreeViewTest, NodesAreAddressedInPreorder) {
    Build();
    EXPECT_EQ(tree_.widget()->objectName(), QStringLiteral("树型框1"));
    ASSERT_EQ(tree_.Count(), 10);

    struct Expected {
        Text text;
        int parent;
        int level;
        int children;
        int itemValue;
        int image;
    };
    // Columns are text, parent, level, child count, item value and image. Documents read image 2
    // and labels 12, the images passed to AddNode in Build.
    const std::vector<Expected> expected{{"A", -1, 1, 2, 1, 2},  {"a1", 0, 2, 0, 1, 12},
                                         {"a2", 0, 2, 0, 1, 12}, {"B", -1, 1, 3, 2, 2},
                                         {"b1", 3, 2, 0, 2, 12}, {"b2", 3, 2, 0, 2, 12},
                                         {"b3", 3, 2, 0, 2, 12}, {"C", -1, 1, 0, 3, 2},
                                         {"D", -1, 1, 1, 4, 2},  {"d1", 8, 2, 0, 4, 12}};
    for (int index = 0; index < 10; ++index) {
        const Expected& node = expected[static_cast<std::size_t>(index)];
        SCOPED_TRACE("node " + std::to_string(index));
        EXPECT_EQ(tree_.NodeText(index), node.text);
        EXPECT_EQ(tree_.Parent(index), node.parent);
        EXPECT_EQ(tree_.Level(index), node.level);
        EXPECT_EQ(tree_.ChildCount(index), node.children);
        EXPECT_EQ(tree_.ItemValue(index), node.itemValue);
        EXPECT_EQ(tree_.Image(index), node.image);
    }
    // Every node shows an icon for its image.
    const QModelIndex document = tree_.widget()->model()->index(0, 0);
    EXPECT_FALSE(IconOf(document).isNull());
    EXPECT_FALSE(IconOf(document.model()->index(0, 0, document)).isNull());
}

TEST_F(TreeViewTest, AddingUnderAnEarlierDocumentShiftsTheLaterNodes) {
    Build();
    // A new last child of B lands after b3 and pushes C, D and d1 down by one.
    EXPECT_EQ(tree_.AddNode(3, "b4", kLabelImage, 2), 7);
    // The new label goes after a2 at 3, which pushes B and everything after it down by one again.
    EXPECT_EQ(tree_.AddNode(0, "a3", kLabelImage, 1), 3);
    // A top-level node goes after all twelve existing nodes, at index 12.
    EXPECT_EQ(tree_.AddNode(kNoNode, "E", kDocumentImage, 5), 12);
    EXPECT_EQ(Texts(), (std::vector<Text>{"A", "a1", "a2", "a3", "B", "b1", "b2", "b3", "b4", "C",
                                          "D", "d1", "E"}));
    // D is now at 10 and its label d1 at 11.
    EXPECT_EQ(tree_.Parent(11), 10);
}

TEST_F(TreeViewTest, ThereAreOnlyTwoLevels) {
    Build();
    // A label cannot take children, and 10 is past the last node. Both calls return kNoNode and
    // add nothing.
    EXPECT_EQ(tree_.AddNode(1, "under a label", kLabelImage, 1), kNoNode);
    EXPECT_EQ(tree_.AddNode(10, "past the end", kLabelImage, 1), kNoNode);
    EXPECT_EQ(tree_.Count(), 10);
    // Outside the tree.
    for (int index : {-1, 10, 1000}) {
        EXPECT_EQ(tree_.Parent(index), kNoNode);
        // Level 0 marks an index outside the tree. Documents are level 1 and labels level 2.
        EXPECT_EQ(tree_.Level(index), 0);
        EXPECT_EQ(tree_.NodeText(index), "");
    }
}

TEST_F(TreeViewTest, DeletingANodeTakesItsChildrenAndShiftsLaterIndexes) {
    Build();
    tree_.DeleteNode(3); // B with its three labels
    EXPECT_EQ(Texts(), (std::vector<Text>{"A", "a1", "a2", "C", "D", "d1"}));
    // With B and its three labels gone, D moves from 8 to 4 and d1 from 9 to 5. d1 keeps item
    // value 4.
    EXPECT_EQ(tree_.Parent(5), 4);
    EXPECT_EQ(tree_.ItemValue(5), 4);

    tree_.DeleteNode(1); // a1 alone
    EXPECT_EQ(Texts(), (std::vector<Text>{"A", "a2", "C", "D", "d1"}));
    // a1 is removed alone: D moves to 3 and d1 to 4.
    EXPECT_EQ(tree_.Parent(4), 3);

    // An index past the end deletes nothing.
    tree_.DeleteNode(99);
    EXPECT_EQ(tree_.Count(), 5);
    tree_.Clear();
    EXPECT_EQ(tree_.Count(), 0);
    // Nothing was selected, so neither the deletions nor Clear raised SelectionChanged.
    EXPECT_TRUE(events_.empty());
}

// A batch of nodes lands where as many single adds would, or nowhere.
struct BatchCase {
    const char* name;
    int parent;
    std::vector<Text> texts;
    int first; // kNoNode: nothing is added
    std::vector<Text> after;
};

const std::vector<Text> kBuilt{"A", "a1", "a2", "B", "b1", "b2", "b3", "C", "D", "d1"};

// Each first index is where a single AddNode would put the first text: after the parent's last
// label, or after every node at the top level. B's labels end at 6, so the batch under B starts at
// 7. Empty batches, batches under a label and batches past the end add nothing and leave kBuilt.
const std::vector<BatchCase> kBatchCases{
    {"under an earlier document",
     3,
     {"b4", "标签 b5"},
     7,
     {"A", "a1", "a2", "B", "b1", "b2", "b3", "b4", "标签 b5", "C", "D", "d1"}},
    {"under a document without labels",
     7,
     {"c1"},
     8,
     {"A", "a1", "a2", "B", "b1", "b2", "b3", "C", "c1", "D", "d1"}},
    {"under the first document",
     0,
     {"a3", "a4", "a5"},
     3,
     {"A", "a1", "a2", "a3", "a4", "a5", "B", "b1", "b2", "b3", "C", "D", "d1"}},
    {"at the top level",
     kNoNode,
     {"E", "F"},
     10,
     {"A", "a1", "a2", "B", "b1", "b2", "b3", "C", "D", "d1", "E", "F"}},
    {"no texts", 3, {}, kNoNode, kBuilt},
    {"under a label", 1, {"x"}, kNoNode, kBuilt},
    {"past the end", 10, {"x"}, kNoNode, kBuilt},
};

TEST_F(TreeViewTest, ABatchLandsInPlaceWithItsImageAndItemValue) {
    for (const BatchCase& batch : kBatchCases) {
        SCOPED_TRACE(batch.name);
        // Each case starts from a freshly built tree with nothing recorded.
        tree_.Clear();
        Build();
        // Clear and Build before this may raise events, so events_ is emptied only after the
        // selection is set.
        tree_.Select(9); // d1, after every batch
        events_.clear();
        // Top-level batches take the document image and the others the label image, so Image can
        // be checked against the one passed.
        const int image = batch.parent == kNoNode ? kDocumentImage : kLabelImage;

        EXPECT_EQ(tree_.AddNodes(batch.parent, batch.texts, image, 7), batch.first);
        EXPECT_EQ(Texts(), batch.after);
        // The per-node checks are skipped when nothing is added.
        for (std::size_t i = 0; i < batch.texts.size() && batch.first != kNoNode; ++i) {
            const int node = batch.first + static_cast<int>(i);
            EXPECT_EQ(tree_.Parent(node), batch.parent);
            EXPECT_EQ(tree_.Level(node), batch.parent == kNoNode ? 1 : 2);
            EXPECT_EQ(tree_.ItemValue(node), 7);
            EXPECT_EQ(tree_.Image(node), image);
            // Shown decoded, with the image's icon.
            const QModelIndex item = ItemOf(node);
            ASSERT_TRUE(item.isValid());
            EXPECT_EQ(TextOf(item), QString::fromStdString(batch.texts[i]));
            EXPECT_FALSE(IconOf(item).isNull());
        }
        // The nodes after the batch moved down with their own values, and the selection went
        // with its node without an event.
        const int d1 = IndexOfText("d1");
        // d1 is its document's only label, so its parent sits just before it, wherever the batch
        // pushed it.
        EXPECT_EQ(tree_.Parent(d1), d1 - 1);
        EXPECT_EQ(tree_.ItemValue(d1), 4);
        EXPECT_EQ(tree_.Image(d1), kLabelImage);
        // The selection follows d1 to its new index. No event is raised because the selected node
        // did not change.
        EXPECT_EQ(tree_.Selection(), d1);
        EXPECT_TRUE(events_.empty());
    }
}

// One change of the selection of each kind, and what SelectionChanged saw.
struct SelectionCase {
    const char* name;
    int selectedBefore; // kNoNode: nothing selected
    std::function<void(TreeView&)> change;
    std::vector<int> events;
    Text selectedAfter; // "" when nothing is selected
};

// These cases set the rule for deleting the selection. A deleted label gives way to its next
// sibling, else the previous one, else its document. A deleted document, or the document of the
// selected label, gives way to the next document, else the previous one. Events give the index
// after the deletion: deleting b2 at 5 selects b3, which moves to 5. A move of the selected node's
// index alone raises no event.
const std::vector<SelectionCase> kSelectionCases{
    {"select", kNoNode, [](TreeView& tree) { tree.Select(4); }, {4}, "b1"},
    {"select another", 4, [](TreeView& tree) { tree.Select(8); }, {8}, "D"},
    {"select the selected node again", 4, [](TreeView& tree) { tree.Select(4); }, {}, "b1"},
    {"select none", 4, [](TreeView& tree) { tree.Select(kNoNode); }, {-1}, ""},
    {"select none with nothing selected",
     kNoNode,
     [](TreeView& tree) { tree.Select(kNoNode); },
     {},
     ""},
    {"select past the end", 4, [](TreeView& tree) { tree.Select(10); }, {}, "b1"},
    {"delete the selected label: the next one",
     5,
     [](TreeView& tree) { tree.DeleteNode(5); },
     {5},
     "b3"},
    {"delete the selected last label: the one before",
     6,
     [](TreeView& tree) { tree.DeleteNode(6); },
     {5},
     "b2"},
    {"delete the selected only label: its document",
     9,
     [](TreeView& tree) { tree.DeleteNode(9); },
     {8},
     "D"},
    {"delete the selected document: the next one",
     3,
     [](TreeView& tree) { tree.DeleteNode(3); },
     {3},
     "C"},
    {"delete the document of the selected label: the next document",
     5,
     [](TreeView& tree) { tree.DeleteNode(3); },
     {3},
     "C"},
    {"delete the last document of the selected label: the one before",
     9,
     [](TreeView& tree) { tree.DeleteNode(8); },
     {7},
     "C"},
    {"delete a node before the selection", 5, [](TreeView& tree) { tree.DeleteNode(0); }, {}, "b2"},
    {"delete a node after the selection", 1, [](TreeView& tree) { tree.DeleteNode(3); }, {}, "a1"},
    {"delete with nothing selected", kNoNode, [](TreeView& tree) { tree.DeleteNode(3); }, {}, ""},
    {"clear", 5, [](TreeView& tree) { tree.Clear(); }, {-1}, ""},
    {"clear with nothing selected", kNoNode, [](TreeView& tree) { tree.Clear(); }, {}, ""},
};

TEST_F(TreeViewTest, EveryChangeOfTheSelectionRaisesOneEvent) {
    // Expanded or not, a document's deletion moves the selection alike.
    for (const bool expanded : {false, true}) {
        for (const SelectionCase& selectionCase : kSelectionCases) {
            SCOPED_TRACE(std::string(selectionCase.name) + (expanded ? ", expanded" : ""));
            // Clear raises an event when something was selected, so events_ is emptied only after
            // Select, just before the change.
            tree_.Clear();
            Build();
            if (expanded) {
                // With every document expanded, labels are visible rows, so the deletion runs on a
                // view whose current row may be a label.
                ShowExpanded();
            }
            tree_.Select(selectionCase.selectedBefore);
            events_.clear();

            selectionCase.change(tree_);
            EXPECT_EQ(events_, selectionCase.events);
            const int selected = tree_.Selection();
            // Compared by text, since the selected index shifts with deletions.
            EXPECT_EQ(selected == kNoNode ? Text() : tree_.NodeText(selected),
                      selectionCase.selectedAfter);
        }
    }
}

// Labels of one document added at different times, with different item values and images, keep
// their own through the deletion of any of them.
struct LabelDeletionCase {
    const char* name;
    std::vector<Text> deleted; // in turn, by text
    std::vector<Text> left;    // "text:item value:image" for each label left, in order
};

// Under C, x1 and x2 come as one batch with value 1, y1 alone with value 2 and image 2, z1 and z2
// as a batch with value 3, and w1 alone with value 1. The cases delete within and across these
// batches, and the last case deletes every label in a scattered order.
const std::vector<LabelDeletionCase> kLabelDeletionCases{
    {"nothing", {}, {"x1:1:12", "x2:1:12", "y1:2:2", "z1:3:12", "z2:3:12", "w1:1:12"}},
    {"a label alone in its batch", {"y1"}, {"x1:1:12", "x2:1:12", "z1:3:12", "z2:3:12", "w1:1:12"}},
    {"the first of a batch", {"z1"}, {"x1:1:12", "x2:1:12", "y1:2:2", "z2:3:12", "w1:1:12"}},
    {"the last of a batch", {"x2"}, {"x1:1:12", "y1:2:2", "z1:3:12", "z2:3:12", "w1:1:12"}},
    {"a whole batch, then the one between equal batches",
     {"z1", "z2", "y1"},
     {"x1:1:12", "x2:1:12", "w1:1:12"}},
    {"every label", {"w1", "x1", "y1", "x2", "z2", "z1"}, {}},
};

TEST_F(TreeViewTest, LabelsKeepTheirOwnValuesThroughDeletions) {
    for (const LabelDeletionCase& deletion : kLabelDeletionCases) {
        SCOPED_TRACE(deletion.name);
        tree_.Clear();
        Build(); // A (a1, a2), B (b1, b2, b3), C, D (d1)
        const int c = IndexOfText("C");
        // C has no labels from Build, so these are its first children, directly after it.
        tree_.AddNodes(c, std::vector<Text>{"x1", "x2"}, kLabelImage, 1);
        tree_.AddNode(c, "y1", kDocumentImage, 2);
        const std::vector<Text> z{"z1", "z2"};
        tree_.AddNodes(c, z, kLabelImage, 3);
        tree_.AddNode(c, "w1", kLabelImage, 1);
        for (const Text& text : deletion.deleted) {
            // Each index is looked up by text just before its deletion, since every deletion
            // shifts the nodes after it.
            tree_.DeleteNode(IndexOfText(text));
        }

        std::vector<Text> left;
        // C's labels are the ChildCount(c) nodes right after c.
        for (int child = 1; child <= tree_.ChildCount(c); ++child) {
            const int node = c + child;
            EXPECT_EQ(tree_.Parent(node), c);
            left.push_back(tree_.NodeText(node) + ":" + std::to_string(tree_.ItemValue(node)) +
                           ":" + std::to_string(tree_.Image(node)));
        }
        EXPECT_EQ(left, deletion.left);
        // The document after them is untouched.
        const int d1 = IndexOfText("d1");
        // D follows C and its remaining labels, and d1's parent is D.
        EXPECT_EQ(tree_.Parent(d1), c + 1 + static_cast<int>(deletion.left.size()));
        EXPECT_EQ(tree_.ItemValue(d1), 4);
        EXPECT_EQ(tree_.Image(d1), kLabelImage);
    }
}

// Texts handed over are taken whole, and leave the caller's vector empty.
TEST_F(TreeViewTest, HandedOverTextsAreTakenInOrder) {
    Build();
    std::vector<Text> texts{"first label, longer than a short string", "second", ""};
    // The batch goes after C, at 8. The empty text becomes a node too, and D moves to 11.
    EXPECT_EQ(tree_.AddNodes(7, std::move(texts), kLabelImage, 3), 8);
    EXPECT_TRUE(texts.empty()); // NOLINT(bugprone-use-after-move): the promise under test
    EXPECT_EQ(Texts(), (std::vector<Text>{"A", "a1", "a2", "B", "b1", "b2", "b3", "C",
                                          "first label, longer than a short string", "second", "",
                                          "D", "d1"}));
    std::vector<Text> underALabel{"x"};
    // Node 8 is now a label, so the batch is refused and Count stays at 13.
    EXPECT_EQ(tree_.AddNodes(8, std::move(underALabel), kLabelImage, 3), kNoNode);
    EXPECT_EQ(tree_.Count(), 13);
}

// The tree against a plain list of documents and their labels, through a run of changes: every
// node reads the same whichever order it is read in, and whatever was read just before.
class ReferenceTree {
public:
    struct Node {
        Text text;
        int itemValue;
    };
    struct Document {
        Node node;
        std::vector<Node> labels;
    };

    // Documents in order, each with its labels in order. This is the model the tree is compared
    // with.
    std::vector<Document> documents;

    // Each node as "parent|text|item value" in preorder.
    std::vector<Text> Nodes() const {
        std::vector<Text> nodes;
        for (const Document& document : documents) {
            // A label's parent is its document's preorder index, which is the number of lines
            // written before it.
            const int parent = static_cast<int>(nodes.size());
            nodes.push_back("-1|" + document.node.text + "|" +
                            std::to_string(document.node.itemValue));
            for (const Node& label : document.labels) {
                nodes.push_back(std::to_string(parent) + "|" + label.text + "|" +
                                std::to_string(label.itemValue));
            }
        }
        return nodes;
    }
};

// Uses the same line format as ReferenceTree::Nodes, so the two lists can be compared line for
// line.
Text NodeLine(const TreeView& tree, int index) {
    return std::to_string(tree.Parent(index)) + "|" + tree.NodeText(index) + "|" +
           std::to_string(tree.ItemValue(index));
}

TEST_F(TreeViewTest, NodesReadAlikeInAnyOrderAfterEachChange) {
    ReferenceTree reference;
    for (int document = 0; document < 6; ++document) {
        const Text name = "doc" + std::to_string(document);
        // docN gets item value N+1 and N%3+1 labels, so the six documents have 1, 2, 3, 1, 2 and 3
        // labels.
        tree_.AddNode(kNoNode, name, kDocumentImage, document + 1);
        std::vector<Text> labels;
        ReferenceTree::Document expected{{name, document + 1}, {}};
        for (int label = 0; label < document % 3 + 1; ++label) {
            labels.push_back(name + "/" + std::to_string(label));
            expected.labels.push_back({labels.back(), document + 1});
        }
        // The reference does not hold this document yet, so the number of its nodes is the new
        // document's index.
        tree_.AddNodes(static_cast<int>(reference.Nodes().size()), std::move(labels), kLabelImage,
                       document + 1);
        reference.documents.push_back(expected);
    }
    // The preorder index of a document, and of its label (label -1: the document itself).
    const auto indexOf = [&](std::size_t document, int label) {
        // Computed from the reference at each call, so earlier changes are counted. For the
        // starting tree, document 0 has one label, so indexOf(1, -1) is 2 and indexOf(1, 0) is 3.
        int index = 0;
        for (std::size_t before = 0; before < document; ++before) {
            index += 1 + static_cast<int>(reference.documents[before].labels.size());
        }
        return index + 1 + label;
    };
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Each change updates the tree and the reference together, so their preorder lists must agree
    // afterwards.
    const std::vector<Change> changes{
        {"a label under the second document",
         [&] {
             tree_.AddNode(indexOf(1, -1), "new/1", kLabelImage, 9);
             reference.documents[1].labels.push_back({"new/1", 9});
         }},
        {"labels under the first document",
         [&] {
             tree_.AddNodes(indexOf(0, -1), std::vector<Text>{"new/0a", "new/0b"}, kLabelImage, 8);
             reference.documents[0].labels.push_back({"new/0a", 8});
             reference.documents[0].labels.push_back({"new/0b", 8});
         }},
        {"a label of the first document deleted",
         [&] {
             // indexOf reads the reference before it is updated, so the index names the node as it
             // stands in the tree.
             tree_.DeleteNode(indexOf(0, 0));
             auto& labels = reference.documents[0].labels;
             labels.erase(labels.begin());
         }},
        {"the second document deleted",
         [&] {
             tree_.DeleteNode(indexOf(1, -1));
             reference.documents.erase(reference.documents.begin() + 1);
         }},
        {"a document at the end",
         [&] {
             tree_.AddNode(kNoNode, "last", kDocumentImage, 7);
             reference.documents.push_back({{"last", 7}, {}});
         }},
        {"a text changed in the middle",
         [&] {
             tree_.SetNodeText(indexOf(2, 0), "renamed");
             reference.documents[2].labels[0].text = "renamed";
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Read up to near the end first, so that the change meets a tree that was just walked.
        const int before = tree_.Count();
        for (int index = 0; index < before - 1; ++index) {
            tree_.NodeText(index);
        }
        change.apply();

        const std::vector<Text> expected = reference.Nodes();
        ASSERT_EQ(tree_.Count(), static_cast<int>(expected.size()));
        const int count = tree_.Count();
        std::vector<Text> backwards(expected.size());
        // Reading from the last index down means each read lands before the one just made.
        for (int index = count - 1; index >= 0; --index) {
            backwards[static_cast<std::size_t>(index)] = NodeLine(tree_, index);
        }
        EXPECT_EQ(backwards, expected);
        std::vector<Text> forwards;
        for (int index = 0; index < count; ++index) {
            forwards.push_back(NodeLine(tree_, index));
        }
        EXPECT_EQ(forwards, expected);
        // Documents in order, as the program walks them: from each one to the next.
        std::vector<Text> documents;
        // Stepping 1 + ChildCount from each document lands on the next document, so a wrong child
        // count shows up as a wrong list of documents.
        for (int index = 0; index < count; index += 1 + tree_.ChildCount(index)) {
            documents.push_back(NodeLine(tree_, index));
        }
        std::vector<Text> expectedDocuments;
        for (const Text& line : expected) {
            if (line.starts_with("-1|")) {
                expectedDocuments.push_back(line);
            }
        }
        EXPECT_EQ(documents, expectedDocuments);
    }
}

// With no other node to move to, the deletion clears the selection and reports kNoNode once.
TEST_F(TreeViewTest, DeletingTheOnlyNodeLeavesNothingSelected) {
    tree_.AddNode(kNoNode, "alone", kDocumentImage, 1);
    tree_.Select(0);
    events_.clear();
    tree_.DeleteNode(0);
    EXPECT_EQ(events_, std::vector<int>{kNoNode});
    EXPECT_EQ(tree_.Selection(), kNoNode);
}

TEST_F(TreeViewTest, ArrowKeysMoveTheSelectionOneEventEach) {
    Build();
    tree_.Expand(0);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    tree_.Select(0);
    events_.clear();

    // A is expanded, B is not: down goes A, a1, a2, B, C. B's labels are not drawn.
    EXPECT_FALSE(tree_.NodeRect(1).isEmpty());
    EXPECT_TRUE(tree_.NodeRect(4).isEmpty());
    for (int key = 0; key < 4; ++key) {
        QTest::keyClick(tree_.widget(), Qt::Key_Down);
    }
    // Down from A passes a1, a2 and B, then skips B's hidden labels to C at 7.
    EXPECT_EQ(events_, (std::vector<int>{1, 2, 3, 7}));
    // Up from C returns to B at 3, which is the fifth event.
    QTest::keyClick(tree_.widget(), Qt::Key_Up);
    EXPECT_EQ(tree_.Selection(), 3);
    EXPECT_EQ(events_.size(), 5U);
}

TEST_F(TreeViewTest, NodesAreFoundWhereTheyAreDrawn) {
    Build();
    ShowExpanded();
    // CentreOf walks the rows as drawn, top to bottom.
    for (int index = 0; index < tree_.Count(); ++index) {
        // The rectangle NodeRect gives and the hit NodeAt finds must match the row drawn for each
        // index.
        EXPECT_EQ(tree_.NodeRect(index).center(), CentreOf(index)) << index;
        EXPECT_EQ(tree_.NodeAt(CentreOf(index)), index);
    }
    // An index past the end gives a null rectangle.
    EXPECT_TRUE(tree_.NodeRect(tree_.Count()).isNull());
}

TEST_F(TreeViewTest, ClicksSelectAndCtrlClickKeepsTheSelection) {
    Build();
    ShowExpanded();
    QWidget* viewport = tree_.widget()->viewport();

    // A plain click on b2 selects it and raises one event.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CentreOf(5));
    EXPECT_EQ(events_, std::vector<int>{5});
    // A Ctrl-click on the selected node leaves it selected and raises no further event.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, CentreOf(5));
    EXPECT_EQ(tree_.Selection(), 5);
    EXPECT_EQ(events_.size(), 1U);
}

TEST_F(TreeViewTest, ARightPressSelectsTheNodeBeforeItIsReported) {
    Build();
    ShowExpanded();
    QWidget* viewport = tree_.widget()->viewport();
    std::vector<std::string> log;
    // Both handlers write to one log, so the order of the selection change and the press can be
    // checked.
    QObject::connect(&tree_, &TreeView::SelectionChanged,
                     [&] { log.push_back("selection " + std::to_string(tree_.Selection())); });
    QObject::connect(&tree_, &TreeView::RightButtonPressed, [&] { log.push_back("pressed"); });
    QSignalSpy released(&tree_, &TreeView::RightButtonReleased);

    const QPoint onB2 = CentreOf(5);
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, onB2);
    EXPECT_EQ(log, (std::vector<std::string>{"selection 5", "pressed"}));
    EXPECT_EQ(released.count(), 0);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, onB2);
    ASSERT_EQ(released.count(), 1);
    // The release gives the point in global coordinates.
    EXPECT_EQ(released.at(0).at(0).toPoint(), viewport->mapToGlobal(onB2));
    EXPECT_EQ(tree_.Selection(), 5);
}

TEST_F(TreeViewTest, AClickOnEmptySpaceKeepsTheSelection) {
    Build();
    ShowExpanded();
    tree_.Select(5);
    events_.clear();
    QWidget* viewport = tree_.widget()->viewport();
    QSignalSpy pressed(&tree_, &TreeView::RightButtonPressed);
    QSignalSpy released(&tree_, &TreeView::RightButtonReleased);

    // Five pixels above the viewport's bottom edge. The ASSERT confirms that no node is drawn
    // there.
    const QPoint belowTheNodes(20, viewport->height() - 5);
    ASSERT_EQ(tree_.NodeAt(belowTheNodes), kNoNode);
    // Both buttons are pressed and released on the empty space.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mousePress(viewport, button, Qt::NoModifier, belowTheNodes);
        QTest::mouseRelease(viewport, button, Qt::NoModifier, belowTheNodes);
    }
    // The right button is still reported, so the pop-up can open for the selected node.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(tree_.Selection(), 5);
    EXPECT_TRUE(events_.empty());
}

TEST_F(TreeViewTest, ARightReleaseOutsideTheTreeIsNotReported) {
    Build();
    ShowExpanded();
    QWidget* viewport = tree_.widget()->viewport();
    QSignalSpy released(&tree_, &TreeView::RightButtonReleased);

    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, CentreOf(1));
    // The release is 40 pixels past the viewport's right edge.
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier,
                        QPoint(viewport->width() + 40, 10));
    EXPECT_EQ(released.count(), 0);
    // The press alone already selected a1.
    EXPECT_EQ(tree_.Selection(), 1);
}

TEST_F(TreeViewTest, NodeTextsKeepTheirBytes) {
    // Each text must come back byte for byte under either code page, both when added and after
    // SetNodeText appends one more byte.
    const std::vector<Text> texts{"plain", "中文标签", "\xff\xfe broken \x80", "[#x] \r\n end",
                                  "\xe4\xb8"};
    for (CodePage codePage : {CodePage::Utf8, CodePage::Gbk}) {
        testing::CodePageScope scope(codePage);
        tree_.Clear();
        for (const Text& text : texts) {
            const int node = tree_.AddNode(kNoNode, text, kDocumentImage, 1);
            EXPECT_EQ(tree_.NodeText(node), text);
            // The appended byte must also survive a change of text, not only an add.
            tree_.SetNodeText(node, text + "\x81");
            EXPECT_EQ(tree_.NodeText(node), text + "\x81");
        }
    }
    // The tree shows the decoded text.
    testing::CodePageScope utf8(CodePage::Utf8);
    tree_.Clear();
    tree_.AddNode(kNoNode, "中文标签", kDocumentImage, 1);
    EXPECT_EQ(TextOf(tree_.widget()->model()->index(0, 0)), QStringLiteral("中文标签"));
}

TEST_F(TreeViewTest, FiveHundredDocumentsOfAHundredLabels) {
    for (int document = 0; document < 500; ++document) {
        const int node =
            tree_.AddNode(kNoNode, "doc " + std::to_string(document), kDocumentImage, document + 1);
        // Each document takes 101 nodes, so document n starts at n*101.
        ASSERT_EQ(node, document * 101);
        for (int label = 0; label < 100; ++label) {
            tree_.AddNode(node, "label " + std::to_string(label), kLabelImage, document + 1);
        }
    }
    // The tree holds 500 times 101 nodes. The last one, 50499, is label 99 of document 499, which
    // sits at 499*101.
    ASSERT_EQ(tree_.Count(), 50500);
    EXPECT_EQ(tree_.NodeText(50499), "label 99");
    EXPECT_EQ(tree_.Parent(50499), 499 * 101);
    tree_.Select(50499);
    EXPECT_EQ(tree_.Selection(), 50499);
    tree_.DeleteNode(0);
    // Deleting document 0 removes its 101 nodes, so the selected label moves from 50499 to 50398
    // and keeps item value 500.
    EXPECT_EQ(tree_.Selection(), 50398);
    EXPECT_EQ(tree_.ItemValue(50398), 500);
}

} // namespace
} // namespace quorvel::ui
