// Every way a document or backup command stops before acting, with the message boxes it shows,
// and the check that it then changed nothing: no file, tree node, setting or edit.
#include "store/Backup.h"
#include "support/CaseName.h"
#include "workspace/document_commands/DocumentCommandsFixture.h"

#include <QTreeView>
#include <filesystem>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::CaseName;
using ui::MessageStyle;

// Each value is a state that ArrangeFor builds before the command runs. The test takes its
// snapshot only after arranging, so whatever the arrangement writes is part of the baseline and
// never counts as a change the command made.
enum class Arrange {
    NoDocument,        // the tree built, nothing selected, no CurrentDocument
    NothingSelected,   // alpha current, but its saved label has no node
    AlphaLabel,        // StartInAlpha
    AlphaEdited,       // StartInAlpha, then an edit of a not saved yet
    AlphaFileGone,     // StartInAlpha, then alpha.txt deleted behind the program's back
    BetaNodeRemoved,   // StartInAlpha, then beta's node deleted (its file and entry stay)
    BackupPathTaken,   // StartInAlpha, and a directory named as alpha's manual backup
    AlphaPathIsFolder, // StartInAlpha with a manual backup, then alpha.txt replaced by a folder
};

// Queue turns each reply into one scripted dialog answer, and the answers are used in the order
// the command shows its dialogs. OpenFile and SaveFile answer a file dialog with a path, Cancel
// dismisses it, and Yes, No and Ok answer a message box.
enum class Reply { OpenFile, SaveFile, Cancel, Yes, No, Ok };

struct Answer {
    Reply reply;
    // The name goes through PathOf, so "alpha.txt" is alpha's real path. Replies that answer a
    // message box leave it at "".
    const char* fileName = ""; // in the temporary directory, for OpenFile and SaveFile
};

struct Expected {
    // Filled replaces only the first "{alpha}" in the text; no row uses it twice.
    const char* text; // "{alpha}" stands for alpha's full path
    const char* title;
    MessageStyle style;
};

// One row of the table. Its answers are queued before run is called, and its messages must match
// the shown message boxes one for one, in order and in count. An empty messages list means the
// command had to stop without showing any box.
struct MessageCase {
    const char* name;
    Arrange arrange;
    void (*run)(DocumentCommands&);
    std::vector<Answer> answers;
    std::vector<Expected> messages;
};

// Printing only the name makes a failing row show up by that name rather than as a dump of its
// fields.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

// The commands are wrapped in plain functions so that a row can hold them as a function pointer.
void New(DocumentCommands& c) {
    c.NewDocument();
}
void Open(DocumentCommands& c) {
    c.OpenDocument();
}
void Copy(DocumentCommands& c) {
    c.SaveDocumentCopy();
}
void Delete(DocumentCommands& c) {
    c.DeleteDocumentFile();
}
void Backup(DocumentCommands& c) {
    c.ManualBackup();
}
// The two restore wrappers differ only in the backup prefix they pass, which selects the startup
// backup or the manual one.
void RestoreStartup(DocumentCommands& c) {
    c.RestoreBackup(store::kStartupBackupPrefix);
}
void RestoreManual(DocumentCommands& c) {
    c.RestoreBackup(store::kManualBackupPrefix);
}

// These messages are shared by several rows. kConfirmAlpha keeps the {alpha} token for Filled to
// replace.
const Expected kAlreadyOpen{"此文件已经打开过", "提示：", MessageStyle::Warning};
const Expected kLineBreak{"文件名不能包含换行符", "错误：", MessageStyle::Warning};
const Expected kConfirmAlpha{"确定删除“{alpha}”文件吗？", "询问：", MessageStyle::YesNoQuestion};

// Cancel rows expect no message, because a cancelled file dialog is not a message box. The rows
// with no answers at all expect the command to return at once, without any dialog.
const MessageCase kMessageCases[] = {
    {"OpenAnOpenDocument",
     Arrange::AlphaLabel,
     Open,
     {{Reply::OpenFile, "alpha.txt"}, {Reply::Ok}},
     {kAlreadyOpen}},
    {"OpenADocumentWhoseNodeWasRemoved",
     Arrange::BetaNodeRemoved,
     Open,
     {{Reply::OpenFile, "beta.txt"}, {Reply::Ok}},
     {kAlreadyOpen}},
    {"OpenAPathWithALineFeed",
     Arrange::AlphaEdited,
     Open,
     {{Reply::OpenFile, "line\nfeed.txt"}, {Reply::Ok}},
     {kLineBreak}},
    {"OpenCancelled", Arrange::AlphaEdited, Open, {{Reply::Cancel}}, {}},
    {"NewAtAPathWithALineFeed",
     Arrange::AlphaEdited,
     New,
     {{Reply::SaveFile, "line\nfeed.txt"}, {Reply::Ok}},
     {kLineBreak}},
    {"NewAtAPathWithACarriageReturn",
     Arrange::AlphaEdited,
     New,
     {{Reply::SaveFile, "carriage\rreturn.txt"}, {Reply::Ok}},
     {kLineBreak}},
    {"NewCancelledSavesNothing", Arrange::AlphaEdited, New, {{Reply::Cancel}}, {}},
    {"CopyWithoutDocument",
     Arrange::NoDocument,
     Copy,
     {{Reply::Ok}},
     {{"没有可保存的文件", "警告：", MessageStyle::Warning}}},
    {"CopyOfAMissingFile",
     Arrange::AlphaFileGone,
     Copy,
     {{Reply::SaveFile, "copy.txt"}, {Reply::Ok}},
     {{"保存文件失败", "错误：", MessageStyle::Warning}}},
    {"CopyCancelled", Arrange::AlphaEdited, Copy, {{Reply::Cancel}}, {}},
    {"DeleteWithNothingSelected",
     Arrange::NothingSelected,
     Delete,
     {{Reply::Ok}},
     {{"请在标签列表框选择要删除的文件", "提示：", MessageStyle::Information}}},
    {"DeleteAnsweredNo", Arrange::AlphaEdited, Delete, {{Reply::No}}, {kConfirmAlpha}},
    {"DeleteAMissingFile",
     Arrange::AlphaFileGone,
     Delete,
     {{Reply::Yes}, {Reply::Ok}},
     {kConfirmAlpha, {"删除文件失败", "错误：", MessageStyle::Warning}}},
    {"BackupWithoutDocument", Arrange::NoDocument, Backup, {}, {}},
    {"BackupOntoAFolder",
     Arrange::BackupPathTaken,
     Backup,
     {{Reply::Ok}},
     {{"备份失败", "信息：", MessageStyle::Warning}}},
    {"RestoreWithoutDocument", Arrange::NoDocument, RestoreStartup, {}, {}},
    {"RestoreManualWithoutDocument", Arrange::NoDocument, RestoreManual, {}, {}},
    {"RestoreAMissingBackup",
     Arrange::AlphaEdited,
     RestoreManual,
     {{Reply::Ok}},
     {{"找不到备份文件", "信息：", MessageStyle::Warning}}},
    {"RestoreOntoAFolder",
     Arrange::AlphaPathIsFolder,
     RestoreManual,
     {{Reply::Ok}},
     {{"还原失败", "信息：", MessageStyle::Warning}}},
};

class MessageTableTest : public DocumentCommandsTest,
                         public ::testing::WithParamInterface<MessageCase> {
protected:
    // Each case leaves the workspace in its named state. Then the captions are cleared, so that
    // the last check sees only captions the command itself recorded.
    void ArrangeFor(Arrange arrange) {
        switch (arrange) {
        case Arrange::NoDocument:
            // The documents are registered and the tree is built, but SetCurrentDocument is never
            // called.
            Register({alpha_, beta_});
            workspace_.BuildTree();
            break;
        case Arrange::NothingSelected:
            Register({alpha_, beta_});
            workspace_.SetCurrentDocument(alpha_);
            // Recording a label that no node carries leaves the tree without a selection, while
            // alpha is still current.
            WriteSettingValue(store::kCurrentLabelSetting, "not a label");
            workspace_.BuildTree();
            // A recorded label starts the backup copy, whose temporary file must not be taken
            // for a change the command made.
            workspace_.WaitForStartupBackup();
            break;
        case Arrange::AlphaLabel:
            StartInAlpha();
            break;
        case Arrange::AlphaEdited:
            StartInAlpha();
            TypeIntoEditBox("X");
            // The typed X must have set the edited flag; otherwise this row would not test a
            // pending edit.
            ASSERT_TRUE(Edited());
            break;
        case Arrange::AlphaFileGone:
            StartInAlpha();
            // Only the file goes. The registry, the tree and the CurrentDocument still name it.
            std::filesystem::remove(alpha_);
            break;
        case Arrange::BetaNodeRemoved:
            StartInAlpha();
            // Node 3 is beta's document node, so x goes with it. Five nodes become three: 0 alpha,
            // 1 a, 2 b.
            workspace_.DeleteNodeWithoutWriteBack(3, Workspace::PendingEdit::Save);
            ASSERT_EQ(tree_.Count(), 3);
            break;
        case Arrange::BackupPathTaken:
            StartInAlpha();
            // A directory already sits at the manual backup's name, so writing the backup there
            // has to fail.
            std::filesystem::create_directory(PathOf("手备_alpha.txt"));
            break;
        case Arrange::AlphaPathIsFolder:
            StartInAlpha();
            // The manual backup exists, so the restore gets past "not found". Replacing alpha.txt
            // with a folder then makes the write-back fail.
            WriteBytes(PathOf("手备_alpha.txt"), DocumentBytes({{"a", "backed up"}}));
            std::filesystem::remove(alpha_);
            std::filesystem::create_directory(alpha_);
            break;
        }
        captions_.clear();
    }

    void Queue(const std::vector<Answer>& answers) {
        for (const Answer& answer : answers) {
            switch (answer.reply) {
            case Reply::OpenFile:
                dialogs_.ExpectOpenFile(PathOf(answer.fileName));
                break;
            case Reply::SaveFile:
                dialogs_.ExpectSaveFile(PathOf(answer.fileName));
                break;
            case Reply::Cancel:
                dialogs_.ExpectCancel();
                break;
            case Reply::Yes:
                dialogs_.ExpectMessage(ui::MessageAnswer::Yes);
                break;
            case Reply::No:
                dialogs_.ExpectMessage(ui::MessageAnswer::No);
                break;
            case Reply::Ok:
                dialogs_.ExpectMessage(ui::MessageAnswer::Ok);
                break;
            }
        }
    }

    // Builds the expected text by putting alpha's full path in place of "{alpha}".
    Text Filled(const char* pattern) const {
        Text text = pattern;
        const std::string_view token = "{alpha}";
        if (const std::size_t at = text.find(token); at != Text::npos) {
            text.replace(at, token.size(), alpha_);
        }
        return text;
    }
};

// The snapshot is taken after arranging and before the answers are queued and the command runs.
// Every part of it must be unchanged afterwards.
TEST_P(MessageTableTest, StopsWithItsMessagesAndChangesNothing) {
    const MessageCase& c = GetParam();
    ArrangeFor(c.arrange);
    const std::map<std::string, Text> files = Files();
    const std::vector<Text> tree = TreeDump();
    const int selection = tree_.Selection();
    const std::vector<Text> documents = workspace_.DocumentList();
    const Text document = workspace_.CurrentDocument();
    const Text label = workspace_.CurrentLabel();
    const Text box = editBox_.ReadText();
    const bool edited = Edited();
    Queue(c.answers);

    c.run(commands_);

    const std::vector<ShownDialog> shown = Messages();
    // This is an ASSERT so that a wrong count stops the test before the loop below indexes
    // c.messages out of range.
    ASSERT_EQ(shown.size(), c.messages.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Streaming i into the failure output names the message that differs.
        EXPECT_EQ(shown[i].text, Filled(c.messages[i].text)) << i;
        EXPECT_EQ(shown[i].title, c.messages[i].title) << i;
        EXPECT_EQ(shown[i].style, c.messages[i].style) << i;
    }
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(TreeDump(), tree);
    EXPECT_EQ(tree_.Selection(), selection);
    EXPECT_EQ(workspace_.DocumentList(), documents);
    EXPECT_EQ(workspace_.CurrentDocument(), document);
    EXPECT_EQ(workspace_.CurrentLabel(), label);
    EXPECT_EQ(editBox_.ReadText(), box);
    EXPECT_EQ(Edited(), edited);
    // The captions were cleared at the end of ArrangeFor, so any caption seen here came from the
    // command.
    EXPECT_TRUE(captions_.empty());
}

INSTANTIATE_TEST_SUITE_P(DocumentCommands, MessageTableTest, ::testing::ValuesIn(kMessageCases),
                         CaseName());

} // namespace
} // namespace quorvel::workspace::testing
