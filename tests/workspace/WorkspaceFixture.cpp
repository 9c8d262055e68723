/*
 * Builds the shared workspace test fixture: a real window with the edit box and the tree side by
 * side above the status bar, a recorder that reports edits to the workspace, and lists that
 * collect the workspace's captions and popup positions. Helpers write document files and settings
 * straight to disk. Others read back the tree and the dialog log as flat strings that tests
 * compare whole. The typing helpers show and activate the window, put focus in the edit box and
 * then return it to the tree, so input goes through Qt as a user's would.
 */
#include "workspace/WorkspaceFixture.h"

#include "text/Words.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <string>

namespace quorvel::workspace::testing {

// Sections are joined, not ended: CR LF goes between sections but not after the last, and each
// section is "[#label]" CR LF followed by its text. For example {{"a","one"},{"b","two"}} gives
// "[#a]\r\none\r\n[#b]\r\ntwo", and an empty list gives an empty text.
Text DocumentBytes(std::initializer_list<Section> sections) {
    Text bytes;
    for (const Section& section : sections) {
        if (!bytes.empty()) {
            bytes += "\r\n";
        }
        bytes += "[#" + section.label + "]\r\n" + section.text;
    }
    return bytes;
}

WorkspaceTest::WorkspaceTest() {
    auto* panes = new QHBoxLayout;
    // Stretch factors 2 and 1 give the edit box two thirds of the width beside the tree.
    panes->addWidget(editBox_.widget(), 2);
    panes->addWidget(tree_.widget(), 1);
    // Giving window_ as parent installs this layout on the window, with the panes stacked above
    // the status bar.
    auto* layout = new QVBoxLayout(&window_);
    layout->addLayout(panes);
    layout->addWidget(statusBar_.widget());
    window_.resize(800, 600);

    // Each edit the recorder reports marks the workspace edited, which Edited() reads back.
    QObject::connect(&recorder_, &editor::EditRecorder::Edited, &workspace_,
                     &Workspace::MarkEdited);
    // Each caption is stored as words followed by path, so tests compare entries with kTitle +
    // path.
    QObject::connect(
        &workspace_, &Workspace::CaptionChanged,
        [this](const Text& words, const Text& path) { captions_.push_back(words + path); });
    QObject::connect(&workspace_, &Workspace::PopupRequested,
                     [this](QPoint position) { popups_.push_back(position); });
    // Auto-save starts on; tests that need the question about a pending edit turn it off
    // themselves.
    workspace_.SetAutoSaveSwitch(true);
}

Text WorkspaceTest::WriteDocument(std::string_view name, std::initializer_list<Section> sections) {
    const Text path = PathOf(name);
    quorvel::testing::WriteBytes(path, DocumentBytes(sections));
    return path;
}

void WorkspaceTest::WriteRegistryKey(int key, const Text& value) {
    // The value goes as given under the numbered key, unlike Register, which goes through
    // store::RegisterDocument.
    settings_.WriteSetting(text::InterfaceText("文件"), std::to_string(key), value);
}

void WorkspaceTest::Register(std::initializer_list<Text> paths) {
    for (const Text& path : paths) {
        store::RegisterDocument(settings_, path);
    }
}

Text WorkspaceTest::Setting(store::SettingName name, const Text& defaultValue) const {
    return settings_.ReadSetting(name, defaultValue);
}

void WorkspaceTest::WriteSettingValue(store::SettingName name, const Text& value) {
    settings_.WriteSetting(name, value);
}

std::vector<Text> WorkspaceTest::TreeDump() const {
    std::vector<Text> nodes;
    for (int index = 0; index < tree_.Count(); ++index) {
        // For example "2|a|1|12" is a level-2 node with text a, item value 1 and image 12.
        nodes.push_back(std::to_string(tree_.Level(index)) + "|" + tree_.NodeText(index) + "|" +
                        std::to_string(tree_.ItemValue(index)) + "|" +
                        std::to_string(tree_.Image(index)));
    }
    return nodes;
}

// The index counts top-level rows and their direct children in preorder. With two top rows holding
// 2 and 1 children, 0 is the first top row, 1 and 2 are its children, 3 is the second top row and
// 4 is its child. An index past the end gives an invalid QModelIndex.
QModelIndex WorkspaceTest::ItemOf(int index) const {
    const QAbstractItemModel& model = *tree_.widget()->model();
    int first = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        const int children = model.rowCount(top);
        if (index == first) {
            return top;
        }
        // Indexes from first + 1 to first + children fall in this row's children, at row index -
        // first - 1.
        if (index <= first + children) {
            return model.index(index - first - 1, 0, top);
        }
        first += 1 + children;
    }
    return {};
}

QPoint WorkspaceTest::NodeCentre(int index) const {
    return tree_.NodeRect(index).center();
}

void WorkspaceTest::ShowWindow() {
    // Repeat calls from the other helpers return here and skip the wait for activation.
    if (window_.isVisible()) {
        return;
    }
    window_.show();
    window_.activateWindow();
    // Focus set on an inactive window does not take effect, so the helpers that follow need the
    // window active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
}

void WorkspaceTest::TypeIntoEditBox(const char* keys) {
    ShowWindow();
    // The mouse focus reason matches a user clicking into the box.
    editBox_.widget()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(editBox_.HasInputFocus());
    // The UTF-8 keys become a QString, so non-ASCII characters are typed as characters.
    QTest::keyClicks(editBox_.widget(), QString::fromUtf8(keys));
    FocusTree();
}

void WorkspaceTest::EmptyEditBox() {
    ShowWindow();
    editBox_.widget()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(editBox_.HasInputFocus());
    // Ctrl+Home and then Ctrl+Shift+End select all the text. Delete then removes it as one
    // keyboard edit that the recorder sees.
    QTest::keyClick(editBox_.widget(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editBox_.widget(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(editBox_.widget(), Qt::Key_Delete);
    FocusTree();
}

void WorkspaceTest::FocusTree() {
    ShowWindow();
    tree_.widget()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(tree_.widget()->hasFocus());
}

std::vector<Text> WorkspaceTest::DialogLog() const {
    using quorvel::testing::DialogKind;
    std::vector<Text> log;
    // There is one entry per dialog, in the order the dialogs were shown.
    for (const quorvel::testing::ShownDialog& shown : dialogs_.Shown()) {
        switch (shown.kind) {
        case DialogKind::Message:
            log.push_back("message|" + shown.text + "|" + shown.title + "|" +
                          std::to_string(static_cast<int>(shown.style)));
            break;
        case DialogKind::Text:
            log.push_back("ask|" + shown.text + "|" + shown.initialText);
            break;
        case DialogKind::OpenFile:
        // Open and save dialogs share the "save|" form.
        case DialogKind::SaveFile:
            log.push_back("save|" + shown.title + "|" + shown.startDirectory);
            break;
        case DialogKind::Font:
        case DialogKind::Colour: // nothing in the workspace shows them
            log.push_back(quorvel::testing::DialogKindName(shown.kind));
            break;
        }
    }
    return log;
}

} // namespace quorvel::workspace::testing
