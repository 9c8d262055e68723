#include "ui/TreeModel.h"

#include "support/CaseName.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorvel::ui {
namespace {

// Changes made through model indexes find no node by its preorder index first, so nothing of an
// earlier lookup may survive them: a node is then read at its new place, wherever the lookup
// before the change had stopped.
struct ModelChangeCase {
    const char* name;
    int readBefore; // the node looked up just before the change
    std::function<void(TreeModel&)> change;
    std::vector<Text> after; // the texts in preorder
};

// Documents A (a1, a2), B (b1, b2, b3), C (none), D (d1): indexes
// A 0, a1 1, a2 2, B 3, b1 4, b2 5, b3 6, C 7, D 8, d1 9.
void Build(TreeModel& model) {
    model.Append(kNoNode, std::vector<Text>{"A", "B", "C", "D"}, kDocumentImage, 1,
                 NodeSpelling::Text);
    model.Append(0, std::vector<Text>{"a1", "a2"}, kLabelImage, 1, NodeSpelling::Text);
    model.Append(3, std::vector<Text>{"b1", "b2", "b3"}, kLabelImage, 2, NodeSpelling::Text);
    model.Append(8, std::vector<Text>{"d1"}, kLabelImage, 4, NodeSpelling::Text);
}

const std::vector<ModelChangeCase> kModelChangeCases{
    {"FirstDocumentRemoved",
     5,
     [](TreeModel& model) { model.Remove(model.index(0, 0)); },
     {"B", "b1", "b2", "b3", "C", "D", "d1"}},
    {"LabelOfTheFirstDocumentRemoved",
     5,
     [](TreeModel& model) { model.Remove(model.index(0, 0, model.index(0, 0))); },
     {"A", "a2", "B", "b1", "b2", "b3", "C", "D", "d1"}},
    {"ClearedAndBuiltAgain",
     3,
     [](TreeModel& model) {
         model.Clear();
         // Each batch goes to the last document, which is found without a walk.
         model.Append(kNoNode, std::vector<Text>{"X"}, kDocumentImage, 1, NodeSpelling::Text);
         model.Append(0, std::vector<Text>{"x1", "x2", "x3", "x4"}, kLabelImage, 1,
                      NodeSpelling::Text);
         model.Append(kNoNode, std::vector<Text>{"Y", "Z", "W"}, kDocumentImage, 1,
                      NodeSpelling::Text);
     },
     {"X", "x1", "x2", "x3", "x4", "Y", "Z", "W"}},
};

class TreeModelChangeTest : public ::testing::TestWithParam<ModelChangeCase> {};

TEST_P(TreeModelChangeTest, NodesAreReadAtTheirNewPlaces) {
    const ModelChangeCase& c = GetParam();
    TreeModel model;
    Build(model);
    ASSERT_TRUE(model.IndexAt(c.readBefore).isValid());
    c.change(model);

    ASSERT_EQ(model.Count(), static_cast<int>(c.after.size()));
    // Backwards: every read but those of the last document starts from the earlier lookup.
    std::vector<Text> texts(c.after.size());
    for (int node = model.Count() - 1; node >= 0; --node) {
        const QModelIndex index = model.IndexAt(node);
        ASSERT_NE(model.Bytes(index), nullptr) << node;
        texts[static_cast<std::size_t>(node)] = *model.Bytes(index);
        EXPECT_EQ(model.NodeOf(index), node);
    }
    EXPECT_EQ(texts, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeModelChangeTest, ::testing::ValuesIn(kModelChangeCases),
                         testing::CaseName());

} // namespace
} // namespace quorvel::ui
