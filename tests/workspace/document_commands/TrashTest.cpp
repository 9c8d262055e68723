// DeleteDocumentFile where the desktop's trash has not been made yet, or cannot be made at all.
#include "support/CaseName.h"
#include "workspace/document_commands/DocumentCommandsFixture.h"

#include <filesystem>

namespace quorvel::workspace::testing {
namespace {

using quorvel::testing::CaseName;
using DataHome = PrivateTrash::DataHome;

// Names a data-home arrangement in which the trash folder does not exist yet and has to be
// created.
struct MissingTrashCase {
    const char* name;
    DataHome dataHome;
};

void PrintTo(const MissingTrashCase& c, std::ostream* os) {
    *os << c.name;
}

// Unset leaves XDG_DATA_HOME empty while HOME has no .local/share. Missing points it at a folder
// that does not exist yet.
const MissingTrashCase kMissingTrashCases[] = {
    {"HomeWithoutLocalShare", DataHome::Unset},
    {"DataHomeNotMadeYet", DataHome::Missing},
};

class MissingTrashTest : public DocumentCommandsTest,
                         public ::testing::WithParamInterface<MissingTrashCase> {};

TEST_P(MissingTrashTest, IsMadeAndTakesTheFileAndNothingLandsInTheWorkingDirectory) {
    trash_.PointDataHomeAt(GetParam().dataHome);
    StartInAlpha();
    // A single Yes answers the confirmation. No second question may follow, because here the trash
    // can be made.
    dialogs_.ExpectMessage(ui::MessageAnswer::Yes);

    commands_.DeleteDocumentFile();

    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "确定删除“" + alpha_ + "”文件吗？");
    EXPECT_FALSE(store::FileExists(alpha_));
    EXPECT_EQ(ReadBytes(trash_.FileInTrash("alpha.txt")), alphaBytes_);
    // The info file must record alpha's full path on a Path= line.
    EXPECT_NE(ReadBytes(trash_.InfoInTrash("alpha.txt")).find("Path=" + alpha_ + "\n"),
              std::string::npos);
    // Only its owner may look into the trash.
    EXPECT_EQ(std::filesystem::status(trash_.Folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Per PrivateTrash, Qt puts trashed files in the working directory when it finds no trash. An
    // empty listing shows that the real trash took the file.
    EXPECT_EQ(trash_.WorkingDirectoryEntries(), std::vector<std::string>{});
    EXPECT_EQ(TreeDump(), (std::vector<Text>{"1|beta|2|2", "2|x|2|12"}));
    // Alpha's registry slot 1 now holds "空", while beta stays where it was.
    EXPECT_EQ(RegistryKey(1), "空");
}

INSTANTIATE_TEST_SUITE_P(DocumentCommands, MissingTrashTest,
                         ::testing::ValuesIn(kMissingTrashCases), CaseName());

enum class FileAfter { Kept, Deleted };

struct NoTrashCase {
    const char* name;
    // The first question is always answered Yes. This answer decides whether the file is deleted
    // outright.
    ui::MessageAnswer answer; // to the second question
    FileAfter file;
};

void PrintTo(const NoTrashCase& c, std::ostream* os) {
    *os << c.name;
}

const NoTrashCase kNoTrashCases[] = {
    {"NoKeepsEverything", ui::MessageAnswer::No, FileAfter::Kept},
    {"YesDeletesTheFile", ui::MessageAnswer::Yes, FileAfter::Deleted},
};

class NoTrashTest : public DocumentCommandsTest,
                    public ::testing::WithParamInterface<NoTrashCase> {};

TEST_P(NoTrashTest, AsksAgainBeforeDeletingOutright) {
    const NoTrashCase& c = GetParam();
    // The data home lies below a plain file, so no trash can ever be created there.
    trash_.PointDataHomeAt(DataHome::BeneathAFile);
    StartInAlpha();
    // The tree is dumped after StartInAlpha so that the Kept case can check it comes back
    // unchanged.
    const std::vector<Text> tree = TreeDump();
    dialogs_.ExpectMessage(ui::MessageAnswer::Yes);
    dialogs_.ExpectMessage(c.answer);

    commands_.DeleteDocumentFile();

    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1].text, "无法把“" + alpha_ + "”移到回收站。要直接删除它吗？");
    EXPECT_EQ(Messages()[1].title, "询问：");
    EXPECT_EQ(Messages()[1].style, ui::MessageStyle::YesNoQuestion);
    EXPECT_EQ(Messages()[1].defaultAnswer, ui::MessageAnswer::No); // Enter keeps the file
    EXPECT_EQ(trash_.WorkingDirectoryEntries(), std::vector<std::string>{});
    // The failed attempt must not leave a half-made trash folder behind.
    EXPECT_FALSE(std::filesystem::exists(trash_.Folder()));
    EXPECT_EQ(ReadBytes(beta_), betaBytes_);
    if (c.file == FileAfter::Kept) {
        EXPECT_EQ(ReadBytes(alpha_), alphaBytes_);
        EXPECT_EQ(TreeDump(), tree);
        // When the file is kept, node 1 (label a) stays selected and current.
        EXPECT_EQ(tree_.Selection(), 1);
        EXPECT_EQ(RegistryKey(1), alpha_);
        EXPECT_EQ(workspace_.CurrentDocument(), alpha_);
        EXPECT_EQ(workspace_.CurrentLabel(), "a");
    } else {
        EXPECT_FALSE(std::filesystem::exists(alpha_));
        EXPECT_EQ(TreeDump(), (std::vector<Text>{"1|beta|2|2", "2|x|2|12"}));
        EXPECT_EQ(RegistryKey(1), "空");
        // Once alpha is deleted, beta becomes the CurrentDocument.
        EXPECT_EQ(workspace_.CurrentDocument(), beta_);
    }
    // Beta's registry slot is the same in both outcomes.
    EXPECT_EQ(RegistryKey(2), beta_);
}

INSTANTIATE_TEST_SUITE_P(DocumentCommands, NoTrashTest, ::testing::ValuesIn(kNoTrashCases),
                         CaseName());

} // namespace
} // namespace quorvel::workspace::testing
