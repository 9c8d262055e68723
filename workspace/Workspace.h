#pragma once

#include "store/Document.h"
#include "store/FileIo.h"
#include "store/Settings.h"
#include "text/CodePage.h"
#include "workspace/BackgroundBackup.h"
#include "workspace/CurrentState.h"
#include "workspace/DocumentListing.h"
#include "workspace/NodeKind.h"

#include <QObject>
#include <QPoint>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::editor {
class EditRecorder;
}
namespace quorvel::ui {
class Dialogs;
class EditBox;
class StatusBar;
class TreeView;
} // namespace quorvel::ui

// The program's picture of the open documents and the label being edited: the DocumentList,
// the two-level tree (a document node per document, a label node per label under it), the
// CurrentState (document, label, edited flag, auto-save switch), the SelectionGuard and the
// auto-save rule. All file work goes through the store.
//
// The selected node is always the loaded node: every selection change the user makes, a right
// click included, runs HandleTreeSelection (auto-save first, then load). The SelectionGuard only
// covers the program's own selection changes (SelectGuarded), so a label command started from the
// pop-up always acts on the document and label that are current.
namespace quorvel::workspace {

enum class DocumentKind { New, Opened };

// What came of an attempt to save the edit box's text.
enum class SaveResult {
    NotNeeded, // nothing was edited, there was nothing to save, or the user chose to let the
               // edit go (auto-save off) or to keep another program's change over it
    Saved,
    Failed,    // the file could not be written; the user was told, and the text is still there
    Cancelled, // the user cancelled the prompt for a label, the question about an edit with
               // auto-save off, or the one about a section another program changed
};

// What came of leaving the text on screen before something else replaces it.
enum class LeaveOutcome {
    Left,       // saved, nothing to save, or the user chose to drop it: the box may be replaced
    Cancelled,  // the user wants to stay with the text
    SaveFailed, // the text could not be saved; it stays, and the edit stays pending
};

enum class SectionFound { Yes, No };

// Whether the window may close.
enum class CloseOutcome { Close, KeepOpen };

// The parts a workspace works with, lent by their owner (the main window, or a test) for the
// workspace's whole life; the workspace owns none of them.
struct WorkspaceParts {
    store::Settings& settings;
    ui::TreeView& tree;
    ui::EditBox& editBox;
    ui::StatusBar& statusBar;       // shows the current label in pane 0; never read back
    ui::Dialogs& dialogs;           // the questions and reports about saving what the box holds
    editor::EditRecorder& recorder; // told when a new text is shown, so undo stops there
};

// The current label's section as this window last saw it on disk, when it was shown or saved: a
// save expects it still so (store::SaveSection), and the window reloads it when another program
// changed it while nothing was typed.
struct SectionOnDisk {
    Text document;
    Text label;
    store::SectionPrint print;
    store::FileStamp stamp; // the document's, taken before the read or after the write
};

// Owns: the DocumentList with each document's stamp as its labels were last listed, the
// CurrentState, the current label's SectionOnDisk, the SelectionGuard and start-up's listing of
// the registered documents (DocumentListing). Uses, without owning: the settings file, the tree,
// the edit box and the status bar (WorkspaceParts).
class Workspace : public QObject {
    Q_OBJECT
public:
    // Connects the tree's selection changes and right-button releases to this workspace.
    Workspace(WorkspaceParts parts, Text windowTitle);

    const Text& WindowTitle() const { return windowTitle_; }
    const CurrentState& Current() const { return current_; }
    const Text& CurrentDocument() const { return current_.document; }
    // Start-up sets the document from the command line or the settings; nothing is written.
    void SetCurrentDocument(const Text& path) { current_.document = path; }
    const Text& CurrentLabel() const { return current_.label; }
    // Status pane 0 follows: it shows the label, and nothing reads it back.
    void SetCurrentLabel(const Text& label);
    const std::vector<Text>& DocumentList() const { return documents_; }

    // The edit recorder's report of an edit made with the edit box focused: the edited flag is
    // set, for the next AutoSave.
    void MarkEdited() { current_.edited = true; }

    bool IsAutoSaveOn() const { return current_.autoSaveOn; }
    // Start-up checks the switch from the settings; nothing is written.
    void SetAutoSaveSwitch(bool on);

    // Start-up: the tree and the DocumentList from the registry, and the saved label of the
    // CurrentDocument restored (with the start-up backup) when it is registered, exists and a
    // label was recorded. The backup is copied off this thread; every command, selection change
    // and close waits for it (BusyScope), so nothing writes the document before it is complete.
    //
    // A listing started earlier is taken over when it asks for what the settings ask for now.
    // Then the tree is built from what it has listed by now, the current document's labels
    // always among them; the other documents' nodes get their labels from
    // CompleteStartupListing, which every command, selection change, refresh and close runs
    // first.
    void BuildTree(std::unique_ptr<DocumentListing> started = nullptr);
    // The labels BuildTree left to come, under their documents' nodes; returns once the start-up
    // listing is complete (at once when it is).
    void CompleteStartupListing();
    // Returns once the start-up backup is complete (at once when none runs).
    void WaitForStartupBackup() { startupBackup_.Wait(); }
    // Appends a document node (with its labels for an opened document), makes the document
    // current and registers it; the node is selected without loading, and no label is current.
    void AddDocument(const Text& path, DocumentKind kind);
    // Deletes a document node with its labels; the DocumentList and the registry stay as they are.
    void RemoveDocumentNode(int documentNode);
    // Loads the selected node after leaving the text on screen (LeaveShownText). When the text
    // has to stay, the selection goes back to the node it came from and nothing is loaded.
    void HandleTreeSelection();
    // Runs before anything replaces the edit box's text (a selection change, 打开, 新建文档,
    // 新建标签, 显示整个文件, closing): an edited current label is auto-saved (AutoSave); text
    // typed while no label was current is offered a label of its own (Yes), dropped (No) or kept
    // (Cancel).
    LeaveOutcome LeaveShownText();
    // Saves the edit box into the current label's section when it was edited (SaveCurrentLabel).
    // With the switch off it asks first: Yes saves, No lets the edit go, Cancel keeps it. A failed
    // or cancelled save leaves the edit pending.
    SaveResult AutoSave();
    // Writes the edit box into the current label's section. When another program changed the
    // section since this window showed or saved it, asks first: Yes overwrites it, No keeps the
    // other change and shows it (the edit is dropped), Cancel writes nothing. A failed write is
    // reported.
    SaveResult SaveCurrentLabel();
    // The label-save prompt: asks a name and saves the edit box under it in document, which must
    // not hold that label yet. The label becomes current and its node appears. A text holding
    // header lines is refused: it would not stay one label.
    SaveResult SaveUnderNewLabel(const Text& document);
    // Asks for a label that document does not hold yet, again after a name it holds; nothing
    // when the user cancels or enters an empty or invalid name.
    std::optional<Text> AskFreeLabel(const Text& document);
    // "保存失败：" with the path and the system's reason.
    void ReportSaveFailure(const Text& path);
    void ToggleAutoSave();
    // Leaves the text on screen for good and records the current label. Keeps the window open
    // when the user cancels, or when a save failed and the user does not want to close anyway.
    CloseOutcome SaveOnClose();
    // The label's section into the edit box when found; the label becomes current in any case.
    SectionFound ShowLabel(const Text& path, const Text& label);
    // A label just added to the document with an empty section becomes current; the box is
    // emptied.
    void ShowNewLabel(const Text& document, const Text& label);
    // The current label is now called name (its section was renamed).
    void RenameCurrentLabel(const Text& name);
    // A command of this window wrote text into a document's section: when that is the current
    // label's, a later save expects it there.
    void SectionWritten(const Text& document, const Text& label, const Text& text);
    // A command of this window replaced the whole document (a restored backup): a later save of
    // the current label writes into it without comparing.
    void ForgetDiskCopy(const Text& document);
    // Replaces the edit box's text with one the program shows (a section, a whole file, an empty
    // box): nothing in it is an edit of the user's. Lines typed into a text without breaks take
    // lineBreak: a section's style, else CR LF as in a new file.
    void ShowText(const Text& text, text::LineBreak lineBreak = text::LineBreak::CrLf);

    // A selection change made by the program, with the guard held around it.
    void SelectGuarded(int index);
    // A node's kind, from its place in the tree: a top-level node is a document node; an index
    // that names no node reads as a label node.
    NodeKind KindOf(int index) const;
    bool IsDocumentNode(int index) const { return KindOf(index) == NodeKind::Document; }
    // The index of a node's document node: itself at the top, else its parent.
    int DocumentNodeIndexOf(int index) const;
    // The path of the document a node belongs to ("" for an index that names no node).
    const Text& DocumentPathOf(int index) const;

    // The parts the document and label commands work with.
    store::Settings& Settings() const { return parts_.settings; }
    ui::TreeView& Tree() const { return parts_.tree; }
    ui::EditBox& EditBox() const { return parts_.editBox; }

    // Shows a caption of the commands' own: its words ("Quorvel--" after a new document) and a
    // path.
    void SetCaption(const Text& words, const Text& path) { emit CaptionChanged(words, path); }
    // The WindowTitle and the path.
    void SetCaptionToDocument(const Text& path);
    // The document node of a path; kNoNode when it has none.
    int DocumentNodeOfPath(const Text& path) const;
    // A label that reached a document's file without the tree: its node appears under the
    // document's node (when it has one), which is expanded.
    void AddLabelNode(const Text& document, const Text& label);
    // Document number k (from 1) now lives at newPath: the DocumentList entry follows, and so
    // do the CurrentDocument and [配置] 当前文件 when it was the current one. The caption shows
    // the new path.
    void MoveDocument(int number, const Text& newPath);

    // What a deletion does with an edit of the current label that was not saved yet.
    enum class PendingEdit {
        Save, // the current label survives the deletion: its edit is saved first
        Drop, // the current label goes with the deletion: no label is current afterwards
    };
    // Other programs' changes: every document node's labels follow its file when the file changed
    // since they were listed (the selected label stays selected while it exists), and the current
    // label's text is reloaded when its section changed and nothing was typed since it was shown.
    // While a command or a selection change is in progress it waits until that ends.
    void RefreshFromDisk();
    // RefreshFromDisk from the event loop, once whatever is in progress has ended.
    void RequestRefresh();

    // Held while a command or a selection change runs, so that a refresh waits for its end
    // instead of changing the tree under it.
    class BusyScope {
    public:
        explicit BusyScope(Workspace& workspace);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Workspace& workspace_;
    };

    // Deletes a node with its children so that nothing is written back by the deletion: the
    // pending edit is saved or dropped first, the tree's own change of selection is not loaded
    // while the nodes go, and the node the tree selects afterwards, if any, is then loaded.
    void DeleteNodeWithoutWriteBack(int index, PendingEdit pending);

signals:
    // The caption's words are a text, its path file-system bytes: each is shown in its spelling.
    void CaptionChanged(const Text& words, const Text& path);
    void AutoSaveSwitchChanged(bool on);
    // A right-button release over the tree with a node selected: the label menu pops up here.
    void PopupRequested(QPoint globalPosition);

private:
    void OnRightButtonReleased(QPoint globalPosition);
    // A press on the node already selected loads it when what is on screen is not its text (the
    // whole file, shown from a label node that stays highlighted).
    void OnSelectedNodePressed();
    // Loads a node once the text on screen was left.
    void LoadNode(int index);
    bool HoldsUnlabelledEdit() const;
    void MakeDocumentCurrent(const Text& path);
    // Deletes a document node's label nodes, without loading anything.
    void RemoveLabelNodes(int documentNode);
    // Appends a label node per label under documentNode; their indexes, in the same order.
    std::vector<int> AddLabelNodes(int documentNode, int number, const std::vector<Text>& labels);
    // The saved label of the document just added at documentNode, shown from the section read
    // with its labels, and backed up.
    void RestoreCurrentLabel(int documentNode, const std::vector<Text>& labels,
                             const std::vector<int>& labelNodes, const Text& saved,
                             const store::SectionRead& section, const store::FileStamp& stamp);
    // ShowLabel with the section already read, at the stamp taken before that read.
    SectionFound ShowSectionRead(const Text& path, const Text& label,
                                 const store::SectionRead& section, const store::FileStamp& stamp);
    // A top-level node for document number, named after its file.
    int AddDocumentNode(const Text& path, int number);
    // Appends a document to the DocumentList with the stamp its labels were listed at.
    void AppendDocument(const Text& path, const store::FileStamp& stamp);

    // What the current label's section is expected to hold on disk; nothing when that is not
    // known (the label became current some other way).
    std::optional<store::SectionPrint> ExpectedPrint() const;
    // The current label's section now holds text, written by this window.
    void RememberSaved(const Text& text);
    // The current label's section as it is on disk now into the box; when it is gone the text
    // stays and belongs to no label.
    void FollowDiskCopy();
    // The labels of one document node, listed again when its file changed since.
    void RefreshDocumentNode(int documentNode);
    void ReplaceLabelNodes(int documentNode, int number, const std::vector<Text>& labels);
    // The current label of document, gone from labels and not edited, is current no longer.
    void DropVanishedLabel(const Text& document, const std::vector<Text>& labels);
    void ReloadUnchangedLabel();
    void RunPendingRefresh();

    WorkspaceParts parts_;
    Text windowTitle_;
    std::vector<Text> documents_;
    std::vector<store::FileStamp> stamps_; // stamps_[k - 1]: document k as its nodes were listed
    CurrentState current_;
    std::optional<SectionOnDisk> shown_;
    bool selectionGuard_ = false;
    int busy_ = 0;
    bool refreshPending_ = false;
    // Start-up's listing, kept until the workspace goes for the writing of the label index, and
    // the registry positions of the documents whose labels it still has to hand over.
    std::unique_ptr<DocumentListing> startupListing_;
    std::vector<std::size_t> unlisted_;
    // Last, so that it is joined before anything else of the workspace goes.
    BackgroundBackup startupBackup_;
};

} // namespace quorvel::workspace
