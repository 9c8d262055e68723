/*
 * Keeps one table of message words, keyed by MessageId, and turns an id into Text. MessageWordsOf
 * finds an entry by a linear scan of the constant table, so the reference it returns stays valid
 * for the whole run. MessageText then builds the message from the entry's before part, the
 * inserted text and the after part, as the entry's shape decides.
 */
#include "text/Messages.h"

#include "text/Words.h"

#include <array>

namespace quorvel::text {
namespace {

// An entry with a non-empty second string is a confirmation that takes the inserted text between
// its two parts. SaveFailed is the only entry marked Insertion::AtEnd. Because the lookup takes
// the first entry whose id matches, the order only matters if an id appears twice.
constexpr std::array kCatalogue{
    MessageWords{MessageId::AlreadyOpen, "此文件已经打开过", ""},
    MessageWords{MessageId::NoDocumentToSave, "没有可保存的文件", ""},
    MessageWords{MessageId::SaveFileFailed, "保存文件失败", ""},
    MessageWords{MessageId::ConfirmDeleteFile, "确定删除“", "”文件吗？"},
    MessageWords{MessageId::ConfirmDeleteWithoutTrash, "无法把“", "”移到回收站。要直接删除它吗？"},
    MessageWords{MessageId::DeleteFileFailed, "删除文件失败", ""},
    MessageWords{MessageId::SelectFileToDelete, "请在标签列表框选择要删除的文件", ""},
    MessageWords{MessageId::FileNameHasLineBreak, "文件名不能包含换行符", ""},
    MessageWords{MessageId::FileNameHasSlash, "文件名不能包含“/”", ""},
    MessageWords{MessageId::NewDocumentFirst, "请新建文档后再保存标签信息", ""},
    MessageWords{MessageId::NoTextToSave, "没有可保存的文本", ""},
    MessageWords{MessageId::SelectLabelToRename, "请选择要重命名的标签", ""},
    MessageWords{MessageId::SelectLabelToDelete, "请选择欲删除标签", ""},
    MessageWords{MessageId::ConfirmDeleteDocumentNode, "确定删除分类“", "”吗？"},
    MessageWords{MessageId::ConfirmDeleteLabel, "确定删除标签“", "”吗？"},
    MessageWords{MessageId::FileMissing, "文件不存在", ""},
    MessageWords{MessageId::LabelExists, "标签已经存在，请重新输入", ""},
    MessageWords{MessageId::InvalidLabel, "标签不能包含换行符、零字节或 0x1A", ""},
    MessageWords{MessageId::RenameFailed, "重命名失败！", ""},
    MessageWords{MessageId::UnsavedText, "当前内容没有保存到任何标签。要保存为新标签吗？", ""},
    MessageWords{MessageId::UnsavedLabelEdit, "自动保存已关闭，标签“",
                 "”的修改还没有保存。要保存吗？"},
    MessageWords{MessageId::TextHoldsHeaders, "这段文本含有以“[#”开头的行，不能保存为一个标签。",
                 ""},
    MessageWords{MessageId::ReplaceLabelText, "所选文件中已有标签“",
                 "”。要用编辑框中的文本替换它的内容吗？"},
    MessageWords{MessageId::SaveFailed, "保存失败：", "", Insertion::AtEnd},
    MessageWords{MessageId::CloseAnyway, "编辑框的内容没有保存，关闭后将会丢失。仍要关闭吗？", ""},
    MessageWords{MessageId::ChangedElsewhere, "标签“",
                 "”已被其他程序修改。\n是：用编辑框中的文本覆盖它\n"
                 "否：保留其他程序的修改，放弃编辑框中的修改\n取消：暂不保存，继续编辑"},
    MessageWords{MessageId::DocumentGone, "文件“",
                 "”已被其他程序删除或移走。\n是：在原处新建这个文件，只保存编辑框中的这个标签\n"
                 "否：放弃编辑框中的修改\n取消：暂不保存，继续编辑"},
    MessageWords{MessageId::BackupMade, "备份成功", ""},
    MessageWords{MessageId::BackupFailed, "备份失败", ""},
    MessageWords{MessageId::BackupMissing, "找不到备份文件", ""},
    MessageWords{MessageId::RestoreDone, "还原成功", ""},
    MessageWords{MessageId::RestoreFailed, "还原失败", ""},
};

} // namespace

const MessageWords& MessageWordsOf(MessageId id) {
    for (const MessageWords& words : kCatalogue) {
        if (words.id == id) {
            return words;
        }
    }
    // An id with no entry falls back to the first entry, AlreadyOpen, so the caller always gets a
    // valid reference.
    return kCatalogue.front();
}

Text MessageText(MessageId id, std::string_view inserted) {
    const MessageWords& words = MessageWordsOf(id);
    // Only the catalogue's own words go through InterfaceText. The inserted text is appended as
    // given, without conversion.
    Text message = InterfaceText(words.before);
    // Here is a worked case. ConfirmDeleteLabel with inserted "a" gives the converted before part,
    // then "a", then the converted after part. SaveFailed has an empty after part but AtEnd, so it
    // gives before plus the path. NoTextToSave meets neither condition and drops inserted.
    if (!words.after.empty() || words.insertion == Insertion::AtEnd) {
        message += inserted;
        message += InterfaceText(words.after);
    }
    return message;
}

} // namespace quorvel::text
