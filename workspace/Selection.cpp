// Selecting another node, from the tree's report of the click to the write of the text being
// left: HandleTreeSelection → LeaveShownText → AutoSave → SaveSection, then ShowLabel. Also the
// auto-save switch, the close handler and the right button.
#include "editor/EditRecorder.h"
#include "store/Document.h"
#include "store/FileIo.h"
#include "text/Words.h"
#include "ui/ByteCodec.h"
#include "ui/Dialogs.h"
#include "ui/EditBox.h"
#include "ui/StatusBar.h"
#include "ui/TreeView.h"
#include "workspace/Messages.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvel::workspace {
namespace {

constexpr int kCurrentLabelPane = 0;

// The system's words for why a write of the path fails, in the active code page.
Text WriteFailureReason(const Text& path) {
    const store::WriteProblem problem = store::DiagnoseWriteFailure(path);
    if (problem == store::WriteProblem::Locked) {
        return text::InterfaceText(kLockedReason);
    }
    const int error = store::ErrorNumberOf(problem);
    if (error == 0) {
        return text::InterfaceText(kUnknownWriteReason);
    }
    // The system's message is in the locale's UTF-8, like the interface's own words.
    return text::InterfaceText(std::strerror(error));
}

} // namespace

// Every change of the tree's selection, the user's and those a deletion causes, arrives at
// HandleTreeSelection; the program's own changes hold the guard (SelectGuarded).
Workspace::Workspace(WorkspaceParts parts, Text windowTitle)
    : parts_(parts), windowTitle_(std::move(windowTitle)) {
    connect(&parts_.tree, &ui::TreeView::SelectionChanged, this, &Workspace::HandleTreeSelection);
    connect(&parts_.tree, &ui::TreeView::SelectedNodePressed, this,
            &Workspace::OnSelectedNodePressed);
    connect(&parts_.tree, &ui::TreeView::RightButtonReleased, this,
            &Workspace::OnRightButtonReleased);
}

void Workspace::HandleTreeSelection() {
    if (selectionGuard_ || parts_.tree.Selection() == ui::kNoNode) {
        return;
    }
    const BusyScope busy(*this);
    if (LeaveShownText() != LeaveOutcome::Left) {
        // The text stays, so the node it belongs to stays selected.
        SelectGuarded(parts_.tree.PreviousSelection());
        return;
    }
    // Saving under a new label may have added a node before the selected one.
    LoadNode(parts_.tree.Selection());
}

void Workspace::OnSelectedNodePressed() {
    const int selected = parts_.tree.Selection();
    if (selectionGuard_ || selected == ui::kNoNode || IsDocumentNode(selected) ||
        !current_.label.empty()) {
        return;
    }
    const BusyScope busy(*this);
    if (LeaveShownText() == LeaveOutcome::Left) {
        LoadNode(parts_.tree.Selection());
    }
}

void Workspace::LoadNode(int index) {
    if (index == ui::kNoNode) {
        return;
    }
    const Text document = DocumentPathOf(index);
    if (IsDocumentNode(index)) {
        SetCurrentLabel(Text()); // no single label, the edit box keeps its text
    } else if (ShowLabel(document, parts_.tree.NodeText(index)) == SectionFound::No) {
        // The node may be one another program has just taken from the file: the tree follows
        // it once this selection is done.
        RequestRefresh();
    }
    if (document == current_.document) {
        return;
    }
    SetCaptionToDocument(document);
    MakeDocumentCurrent(document);
}

// Empty text is no loss: an emptied box or a box cleared by 新建文档 is never asked about.
bool Workspace::HoldsUnlabelledEdit() const {
    return current_.edited && current_.label.empty() && !parts_.editBox.IsEmpty();
}

LeaveOutcome Workspace::LeaveShownText() {
    if (!HoldsUnlabelledEdit()) {
        switch (AutoSave()) {
        case SaveResult::Failed:
            return LeaveOutcome::SaveFailed;
        case SaveResult::Cancelled:
            return LeaveOutcome::Cancelled;
        case SaveResult::NotNeeded:
        case SaveResult::Saved:
            break;
        }
        return LeaveOutcome::Left;
    }
    switch (ShowMessage(parts_.dialogs, MessageId::UnsavedText)) {
    case ui::MessageAnswer::Yes:
        switch (SaveUnderNewLabel(current_.document)) {
        case SaveResult::Saved:
            return LeaveOutcome::Left;
        case SaveResult::Failed:
            return LeaveOutcome::SaveFailed;
        case SaveResult::NotNeeded:
        case SaveResult::Cancelled:
            return LeaveOutcome::Cancelled;
        }
        return LeaveOutcome::Cancelled;
    case ui::MessageAnswer::No:
        current_.edited = false;
        return LeaveOutcome::Left;
    case ui::MessageAnswer::Ok:
    case ui::MessageAnswer::Cancel:
        break;
    }
    return LeaveOutcome::Cancelled;
}

SaveResult Workspace::AutoSave() {
    if (!current_.edited || current_.label.empty()) {
        return SaveResult::NotNeeded;
    }
    if (!current_.autoSaveOn) {
        // Switched off, the edit is still not dropped without a word: the user decides. An
        // emptied box would save nothing either way.
        if (parts_.editBox.IsEmpty()) {
            return SaveResult::NotNeeded;
        }
        switch (ShowMessage(parts_.dialogs, MessageId::UnsavedLabelEdit, current_.label)) {
        case ui::MessageAnswer::Yes:
            break;
        case ui::MessageAnswer::No:
            current_.edited = false;
            return SaveResult::NotNeeded;
        case ui::MessageAnswer::Ok:
        case ui::MessageAnswer::Cancel:
            return SaveResult::Cancelled;
        }
    }
    const SaveResult result = SaveCurrentLabel();
    // An emptied edit box saves nothing and is not retried; a failed or cancelled save is, at the
    // next leave.
    if (result == SaveResult::Saved || result == SaveResult::NotNeeded) {
        current_.edited = false;
    }
    return result;
}

SaveResult Workspace::SaveCurrentLabel() {
    const Text text = parts_.editBox.ReadText();
    store::SaveOutcome outcome = store::SaveSection(current_.document, current_.label,
                                                    store::SaveMode::Save, text, ExpectedPrint());
    if (outcome == store::SaveOutcome::ChangedElsewhere) {
        // A document that is gone entirely is said to be so: the save would make it anew.
        const bool gone = !store::FileExists(current_.document);
        const ui::MessageAnswer answer =
            gone ? ShowMessage(parts_.dialogs, MessageId::DocumentGone,
                               ui::FileNameAsText(current_.document))
                 : ShowMessage(parts_.dialogs, MessageId::ChangedElsewhere, current_.label);
        switch (answer) {
        case ui::MessageAnswer::Yes:
            outcome =
                store::SaveSection(current_.document, current_.label, store::SaveMode::Save, text);
            break;
        case ui::MessageAnswer::No:
            FollowDiskCopy();
            return SaveResult::NotNeeded;
        case ui::MessageAnswer::Ok:
        case ui::MessageAnswer::Cancel:
            return SaveResult::Cancelled;
        }
    }
    switch (outcome) {
    case store::SaveOutcome::WriteFailed:
        ReportSaveFailure(current_.document);
        return SaveResult::Failed;
    case store::SaveOutcome::CreatedFile:
    case store::SaveOutcome::Appended:
    case store::SaveOutcome::Replaced:
        if (store::HoldsHeaderLine(text)) {
            // A line typed as a header opened a section of its own: the label holds the lines
            // before it, which the box then shows, and the tree shows the new label.
            FollowDiskCopy();
            RequestRefresh();
            return SaveResult::Saved;
        }
        RememberSaved(text);
        return SaveResult::Saved;
    case store::SaveOutcome::InvalidLabel:
        // Nothing can be written under such a name: the text stays, and the user is told.
        ShowMessage(parts_.dialogs, MessageId::InvalidLabel);
        return SaveResult::Failed;
    case store::SaveOutcome::NothingToSave:
    case store::SaveOutcome::LabelExists:
    case store::SaveOutcome::ChangedElsewhere:
        break;
    }
    return SaveResult::NotNeeded;
}

SaveResult Workspace::SaveUnderNewLabel(const Text& document) {
    if (!store::FileExists(document)) {
        ShowMessage(parts_.dialogs, MessageId::NewDocumentFirst);
        return SaveResult::Cancelled;
    }
    const Text text = parts_.editBox.ReadText();
    // Header lines in it (the whole file shown, say) would split it into other labels' sections.
    if (store::HoldsHeaderLine(text)) {
        ShowMessage(parts_.dialogs, MessageId::TextHoldsHeaders);
        return SaveResult::Cancelled;
    }
    const std::optional<Text> name = AskFreeLabel(document);
    if (!name) {
        return SaveResult::Cancelled;
    }
    // Expected absent: a section another program added a moment ago under this name is its own.
    switch (
        store::SaveSection(document, *name, store::SaveMode::Save, text, store::SectionPrint{})) {
    case store::SaveOutcome::WriteFailed:
        ReportSaveFailure(document);
        return SaveResult::Failed;
    case store::SaveOutcome::InvalidLabel:
    case store::SaveOutcome::LabelExists:
    case store::SaveOutcome::ChangedElsewhere:
        ShowMessage(parts_.dialogs, MessageId::LabelExists);
        return SaveResult::Cancelled;
    case store::SaveOutcome::NothingToSave: // named first; the next auto-save writes the section
        AddLabelNode(document, *name);
        SetCurrentLabel(*name);
        shown_ = SectionOnDisk{document, *name, store::SectionPrint{}, store::StampOf(document)};
        break;
    case store::SaveOutcome::CreatedFile:
    case store::SaveOutcome::Appended:
    case store::SaveOutcome::Replaced:
        AddLabelNode(document, *name);
        SetCurrentLabel(*name);
        RememberSaved(text);
        break;
    }
    parts_.settings.WriteSetting(store::kCurrentLabelSetting, *name);
    return SaveResult::Saved;
}

std::optional<Text> Workspace::AskFreeLabel(const Text& document) {
    Text entered;
    for (;;) {
        std::optional<Text> name =
            parts_.dialogs.AskText(text::InterfaceText(kLabelNamePrompt), entered);
        if (!name || name->empty() || RefusesInvalidLabel(parts_.dialogs, *name)) {
            return std::nullopt;
        }
        // A name already there would have its section's text replaced by this one.
        const std::vector<Text> labels = store::ListLabels(document);
        if (std::find(labels.begin(), labels.end(), *name) == labels.end()) {
            return name;
        }
        ShowMessage(parts_.dialogs, MessageId::LabelExists); // "…，请重新输入": asked again
        entered = *name;
    }
}

void Workspace::ReportSaveFailure(const Text& path) {
    ShowMessage(parts_.dialogs, MessageId::SaveFailed,
                ui::FileNameAsText(path) + "\n" + WriteFailureReason(path));
}

SectionFound Workspace::ShowLabel(const Text& path, const Text& label) {
    const store::FileStamp stamp = store::StampOf(path);
    return ShowSectionRead(path, label, store::ReadSection(path, label), stamp);
}

SectionFound Workspace::ShowSectionRead(const Text& path, const Text& label,
                                        const store::SectionRead& section,
                                        const store::FileStamp& stamp) {
    shown_ = SectionOnDisk{path, label, store::PrintOf(section), stamp};
    if (section.found) {
        ShowText(section.text, section.lineBreak);
    } else {
        // The text on screen stays, now as this label's: undo stays within what is done to it
        // from here on.
        parts_.recorder.MarkShownText();
    }
    SetCurrentLabel(label);
    return section.found ? SectionFound::Yes : SectionFound::No;
}

void Workspace::ShowNewLabel(const Text& document, const Text& label) {
    // The lines typed into it break as its header line does.
    ShowText(Text(), store::ReadSection(document, label).lineBreak);
    SetCurrentLabel(label);
    shown_ = SectionOnDisk{document, label, store::PrintOfText({}), store::StampOf(document)};
}

void Workspace::RenameCurrentLabel(const Text& name) {
    if (shown_ && shown_->document == current_.document && shown_->label == current_.label) {
        shown_->label = name; // the same section under its new header
    }
    SetCurrentLabel(name);
}

void Workspace::ShowText(const Text& text, text::LineBreak lineBreak) {
    parts_.editBox.SetNewLineBreak(lineBreak);
    parts_.editBox.WriteText(text);
    parts_.recorder.MarkShownText();
    // A write while the box has the focus reports an edit; this one is the program's.
    current_.edited = false;
}

void Workspace::SetCurrentLabel(const Text& label) {
    current_.label = label;
    parts_.statusBar.WritePane(kCurrentLabelPane, label);
}

void Workspace::SelectGuarded(int index) {
    selectionGuard_ = true;
    parts_.tree.Select(index);
    selectionGuard_ = false;
}

void Workspace::SetAutoSaveSwitch(bool on) {
    current_.autoSaveOn = on;
    emit AutoSaveSwitchChanged(current_.autoSaveOn);
}

void Workspace::ToggleAutoSave() {
    current_.autoSaveOn = !current_.autoSaveOn;
    parts_.settings.WriteSetting(store::kAutoSaveSetting, text::BoolWord(current_.autoSaveOn));
    emit AutoSaveSwitchChanged(current_.autoSaveOn);
}

CloseOutcome Workspace::SaveOnClose() {
    const BusyScope busy(*this);
    switch (LeaveShownText()) {
    case LeaveOutcome::Cancelled:
        return CloseOutcome::KeepOpen;
    case LeaveOutcome::SaveFailed:
        if (ShowMessage(parts_.dialogs, MessageId::CloseAnyway) != ui::MessageAnswer::Yes) {
            return CloseOutcome::KeepOpen;
        }
        break;
    case LeaveOutcome::Left:
        break;
    }
    if (!current_.label.empty()) {
        // With a document node selected, the recorded label stays as it was.
        parts_.settings.WriteSetting(store::kCurrentLabelSetting, current_.label);
    }
    return CloseOutcome::Close;
}

// The press needs no handler of its own: the tree selects the node under the pointer by itself,
// and that change is loaded like any other, so the release only has to open the menu.
void Workspace::OnRightButtonReleased(QPoint globalPosition) {
    if (parts_.tree.Selection() == ui::kNoNode) {
        return;
    }
    emit PopupRequested(globalPosition);
}

} // namespace quorvel::workspace
