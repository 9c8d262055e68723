/*
 * Builds the label-command fixture. SetUp writes alpha.txt and beta.txt and registers both. Start
 * builds the tree, waits for the start-up backup, expands each document node and then selects a
 * node. RightClick drives a real mouse press and release on the tree's viewport. Snapshot flattens
 * the workspace state and the directory's files into lines, so that one equality check covers
 * everything.
 */
#include "workspace/label_commands/LabelCommandsFixture.h"

#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

namespace quorvel::workspace::testing {

void LabelCommandsTest::SetUp() {
    alpha_ = WriteDocument("alpha.txt", {{"a", "one"}, {"b", "two"}});
    beta_ = WriteDocument("beta.txt", {{"x", "ex"}});
    Register({alpha_, beta_});
}

void LabelCommandsTest::Start(int select) {
    workspace_.BuildTree();
    // The window's commands wait for the start-up backup through their scope; these run bare.
    workspace_.WaitForStartupBackup();
    // Count is read again on each pass, and only document nodes are expanded.
    for (int index = 0; index < tree_.Count(); ++index) {
        if (workspace_.IsDocumentNode(index)) {
            tree_.Expand(index);
        }
    }
    tree_.Select(select);
}

void LabelCommandsTest::RightClick(int index) {
    // The window is shown first so that the viewport is laid out, which NodeCentre and the mouse
    // events need.
    ShowWindow();
    QWidget* viewport = tree_.widget()->viewport();
    const QPoint at = NodeCentre(index);
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    // The press itself must have selected the node, before any menu action runs.
    ASSERT_EQ(tree_.Selection(), index);
}

std::vector<Text> LabelCommandsTest::Snapshot() const {
    std::vector<Text> state = TreeDump();
    state.push_back("selection " + std::to_string(tree_.Selection()));
    state.push_back("document " + workspace_.CurrentDocument());
    state.push_back("label " + workspace_.CurrentLabel());
    state.push_back("box " + editBox_.ReadText());
    state.push_back(std::string("edited ") + (Edited() ? "set" : "clear"));
    state.push_back("captions " + std::to_string(captions_.size()));
    std::vector<Text> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const Text path = entry.path().string();
        // A folder is listed without contents, and a file is listed with all of its bytes.
        files.push_back(entry.is_directory()
                            ? "folder " + path
                            : "file " + path + " " + quorvel::testing::ReadBytes(path));
    }
    // directory_iterator visits entries in no set order, so sorting keeps two snapshots of the
    // same files equal.
    std::sort(files.begin(), files.end());
    state.insert(state.end(), files.begin(), files.end());
    return state;
}

} // namespace quorvel::workspace::testing
