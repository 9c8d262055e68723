/*
 * Gives each message id a title and a box style through one constant table, then shows the message
 * through the dialogs. ShowMessage finds the id's row with MessageOf, and takes the row's title
 * through InterfaceText, or the default title when the row has none. It then passes the
 * catalogue's words for the id, with the inserted text, and the row's style and default answer.
 * RefusesInvalidLabel wraps store::IsValidLabel so that a caller can show the refusal and return
 * in one step.
 */
#include "workspace/Messages.h"

#include "store/Document.h"
#include "text/Words.h"

#include <array>

namespace quorvel::workspace {
namespace {

using ui::MessageStyle;

// Row order carries no meaning, since MessageOf scans the table for the id. If an id were given
// two rows, only the first would ever be shown. Rows that name No or Cancel are confirmations
// whose Yes would discard or overwrite something.
constexpr std::array kMessages{
    MessageEntry{MessageId::AlreadyOpen, "提示：", MessageStyle::Warning},
    MessageEntry{MessageId::NoDocumentToSave, "警告：", MessageStyle::Warning},
    MessageEntry{MessageId::SaveFileFailed, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::ConfirmDeleteFile, "询问：", MessageStyle::YesNoQuestion},
    MessageEntry{MessageId::ConfirmDeleteWithoutTrash, "询问：", MessageStyle::YesNoQuestion,
                 ui::MessageAnswer::No},
    MessageEntry{MessageId::DeleteFileFailed, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::SelectFileToDelete, "提示：", MessageStyle::Information},
    MessageEntry{MessageId::FileNameHasLineBreak, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::FileNameHasSlash, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::NewDocumentFirst, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::NoTextToSave, "警告", MessageStyle::Warning},
    MessageEntry{MessageId::SelectLabelToRename, "", MessageStyle::Plain},
    MessageEntry{MessageId::SelectLabelToDelete, "提示：", MessageStyle::Information},
    MessageEntry{MessageId::ConfirmDeleteDocumentNode, "", MessageStyle::YesNoQuestion},
    MessageEntry{MessageId::ConfirmDeleteLabel, "", MessageStyle::YesNoQuestion},
    MessageEntry{MessageId::FileMissing, "", MessageStyle::Warning},
    MessageEntry{MessageId::LabelExists, "", MessageStyle::Plain},
    MessageEntry{MessageId::InvalidLabel, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::RenameFailed, "", MessageStyle::Plain},
    MessageEntry{MessageId::UnsavedText, "提示：", MessageStyle::YesNoCancelQuestion},
    MessageEntry{MessageId::UnsavedLabelEdit, "提示：", MessageStyle::YesNoCancelQuestion},
    MessageEntry{MessageId::TextHoldsHeaders, "提示：", MessageStyle::Warning},
    MessageEntry{MessageId::ReplaceLabelText, "询问：", MessageStyle::YesNoQuestion,
                 ui::MessageAnswer::No},
    MessageEntry{MessageId::SaveFailed, "错误：", MessageStyle::Warning},
    MessageEntry{MessageId::CloseAnyway, "询问：", MessageStyle::YesNoQuestion,
                 ui::MessageAnswer::No},
    MessageEntry{MessageId::ChangedElsewhere, "提示：", MessageStyle::YesNoCancelQuestion,
                 ui::MessageAnswer::Cancel},
    MessageEntry{MessageId::DocumentGone, "提示：", MessageStyle::YesNoCancelQuestion,
                 ui::MessageAnswer::Cancel},
    MessageEntry{MessageId::BackupMade, "", MessageStyle::Information},
    MessageEntry{MessageId::BackupFailed, "", MessageStyle::Warning},
    MessageEntry{MessageId::BackupMissing, "", MessageStyle::Warning},
    MessageEntry{MessageId::RestoreDone, "", MessageStyle::Information},
    MessageEntry{MessageId::RestoreFailed, "", MessageStyle::Warning},
};

} // namespace

const MessageEntry& MessageOf(MessageId id) {
    for (const MessageEntry& entry : kMessages) {
        if (entry.id == id) {
            return entry;
        }
    }
    // An id with no row falls back to the first row's title, style and default answer, which here
    // is a warning. The words still come from the catalogue for the id that was asked for.
    return kMessages.front();
}

ui::MessageAnswer ShowMessage(ui::Dialogs& dialogs, MessageId id, const Text& inserted) {
    const MessageEntry& entry = MessageOf(id);
    const Text& title =
        entry.title.empty() ? ui::DefaultMessageTitle() : text::InterfaceText(entry.title);
    // The words are looked up by the requested id, not by entry.id, so a fallback row changes only
    // the box, never the text.
    return dialogs.ShowMessage(text::MessageText(id, inserted), title, entry.style,
                               entry.defaultAnswer);
}

bool RefusesInvalidLabel(ui::Dialogs& dialogs, const Text& label) {
    if (store::IsValidLabel(label)) {
        return false;
    }
    // The refusal is shown here, so a caller that gets true only has to return.
    ShowMessage(dialogs, MessageId::InvalidLabel);
    return true;
}

} // namespace quorvel::workspace
