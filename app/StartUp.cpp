/*
 * Brings the saved state back at program start, given the settings file and an optional document
 * from the command line. StartListing begins a document listing from the settings, or returns null
 * when there are no settings or no registered documents. DecideCurrentDocument makes the
 * command-line document current and writes it to the settings. RestoreSavedState hands the listing
 * to the workspace to build the tree, and brings back the fonts and the auto-save switch. Without
 * a settings file, only auto-save is switched on.
 */
#include "app/StartUp.h"

#include "app/WidgetAppearance.h"
#include "store/Document.h"
#include "store/FontRecord.h"
#include "text/Words.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/DocumentListing.h"
#include "workspace/Workspace.h"

#include <QPlainTextEdit>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace quorvel::app {
namespace {

void RestoreAppearance(const store::Settings& settings, store::FontTarget target, QWidget& widget) {
    // The widget's present appearance is the fallback for the record's missing parts, and also the
    // reference for ReadableAppearance.
    const store::Appearance current = AppearanceOf(widget);
    const std::optional<store::Appearance> appearance =
        store::LoadFontRecord(settings, target, current);
    // With no stored record, the widget keeps its present look.
    if (appearance) {
        ApplyAppearance(widget, ReadableAppearance(*appearance, current));
    }
}

// A file handed over on the command line (a file manager's "open with" among them) that the
// registry does not know gets a node, so that every label command can reach it.
void AddArgumentDocument(workspace::Workspace& workspace, const std::optional<Text>& path) {
    // Nothing is added when there is no argument, when its file does not exist, or when the tree
    // already lists it.
    if (!path || !store::FileExists(*path)) {
        return;
    }
    const std::vector<Text>& documents = workspace.DocumentList();
    if (std::find(documents.begin(), documents.end(), *path) != documents.end()) {
        return;
    }
    workspace.AddDocument(*path, workspace::DocumentKind::Opened);
    // The caption is also set to the added document.
    workspace.SetCaptionToDocument(*path);
}

// The command line's document, or else the one the settings file names.
Text CurrentDocumentAtStart(const store::Settings& settings,
                            const std::optional<Text>& documentArgument) {
    // The command line wins over the saved setting.
    return documentArgument ? *documentArgument
                            : settings.ReadSetting(store::kCurrentDocumentSetting);
}

} // namespace

std::unique_ptr<workspace::DocumentListing>
StartListing(const store::Settings& settings, const std::optional<Text>& documentArgument,
             const store::Path& labelIndexFile) {
    // A first start with no settings file has nothing to list; null is returned and the caller
    // starts without a listing.
    if (!settings.Exists()) {
        return nullptr;
    }
    workspace::ListingRequest request = workspace::StartupListingRequest(
        settings, CurrentDocumentAtStart(settings, documentArgument));
    // An empty registry also gives null.
    if (request.registry.empty()) {
        return nullptr;
    }
    return std::make_unique<workspace::DocumentListing>(std::move(request), labelIndexFile);
}

void DecideCurrentDocument(store::Settings& settings, workspace::Workspace& workspace,
                           const std::optional<Text>& documentArgument) {
    workspace.SetCurrentDocument(CurrentDocumentAtStart(settings, documentArgument));
    if (documentArgument) {
        // Only a command-line document is written back; a document read from the settings is
        // already stored there.
        settings.WriteSetting(store::kCurrentDocumentSetting, *documentArgument);
    }
}

void RestoreSavedState(const RestoreTargets& targets,
                       std::unique_ptr<workspace::DocumentListing> listing) {
    if (!targets.settings.Exists()) {
        // Without a settings file, auto-save is on from the start and the fonts and tree are left
        // as they are.
        targets.workspace.SetAutoSaveSwitch(true);
        return;
    }
    RestoreAppearance(targets.settings, store::FontTarget::EditBox, *targets.editBox.widget());
    RestoreAppearance(targets.settings, store::FontTarget::Tree, *targets.tree.widget());

    // The tree is built before the argument's document is checked, so the duplicate check in
    // AddArgumentDocument sees the registry's documents.
    targets.workspace.BuildTree(std::move(listing));
    AddArgumentDocument(targets.workspace, targets.documentArgument);
    // With fewer than two nodes, the edit box is filled with the whole current document.
    if (targets.tree.Count() < 2) {
        targets.editBox.WriteText(store::ReadWholeDocument(targets.workspace.CurrentDocument()));
    }

    const Text& on = text::BoolWord(true);
    // The true word is also the default, so a settings file without the auto-save entry switches
    // auto-save on. Any other stored word leaves it as it was.
    if (targets.settings.ReadSetting(store::kAutoSaveSetting, on) == on) {
        targets.workspace.SetAutoSaveSwitch(true);
    }
}

} // namespace quorvel::app
