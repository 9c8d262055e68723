// In code page 936 mode the texts are GBK while the names on a Linux disk are UTF-8: the tree's
// document nodes and the caption show file names in the file system's spelling, the labels and
// the caption's words in the code page.
#include "MainWindowFixture.h"
#include "support/CodePageScope.h"
#include "text/Words.h"

#include <QTreeView>

namespace quorvel::app::testing {
namespace {

using quorvel::testing::CodePageScope;

TEST_F(MainWindowTest, FileNamesShowInTheFileSystemsSpellingInCodePage936) {
    const CodePageScope gbk(CodePage::Gbk);
    const Text label = text::InterfaceText("甲"); // GBK bytes, like the document's text
    const std::string document = WriteFile("中.txt", "[#" + label + "]\r\none"); // UTF-8 name
    WriteSettings("[" + text::InterfaceText("配置") + "]\r\n" + text::InterfaceText("当前文件") +
                  "=" + document + "\r\n" + text::InterfaceText("当前标签") + "=" + label +
                  "\r\n[" + text::InterfaceText("文件") + "]\r\n1=" + document + "\r\n");
    Start();

    const QAbstractItemModel& tree = *Window().tree().widget()->model();
    ASSERT_EQ(tree.rowCount(), 1);
    const QModelIndex documentNode = tree.index(0, 0);
    EXPECT_EQ(documentNode.data().toString(), QStringLiteral("中"));
    ASSERT_EQ(tree.rowCount(documentNode), 1);
    EXPECT_EQ(tree.index(0, 0, documentNode).data().toString(), QStringLiteral("甲"));
    EXPECT_EQ(Window().windowTitle(),
              QStringLiteral("Quorvel - ") + QString::fromUtf8(document.c_str()));
}

} // namespace
} // namespace quorvel::app::testing
