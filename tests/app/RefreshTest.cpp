// The window brings in what other programs changed when it is activated again and on 刷新 (F5),
// never while a command is between its dialog and its change of the tree.
#include "MainWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTreeView>
#include <cstdio>

namespace quorvel::app::testing {
namespace {

class RefreshTest : public MainWindowTest {
protected:
    void SetUp() override {
        StartOverOneDocument();
        ShowActive();
        QCoreApplication::processEvents();
        ASSERT_EQ(TreeTexts(), started_);
    }

    void StartOverOneDocument() {
        document_ = WriteFile("a.txt", "[#x]\r\none");
        WriteSettings(
            "[配置]\r\n当前文件={dir}/a.txt\r\n当前标签=x\r\n[文件]\r\n1={dir}/a.txt\r\n");
        Start();
    }

    // As another program writes: a new file renamed over the old one.
    void AddLabelElsewhere() {
        WriteFile("a.txt.new", "[#x]\r\none\r\n[#y]\r\ntwo");
        ASSERT_EQ(std::rename((document_ + ".new").c_str(), document_.c_str()), 0);
    }

    void Activate() {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&Window(), &activate);
    }

    const std::vector<Text> started_{"a", "  x"};
    const std::vector<Text> refreshed_{"a", "  x", "  y"};
    std::string document_;
};

TEST_F(RefreshTest, ActivatingTheWindowAgainBringsInTheChange) {
    AddLabelElsewhere();
    Activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeTexts(), refreshed_);
}

TEST_F(RefreshTest, F5BringsInTheChange) {
    AddLabelElsewhere();
    QTest::keyClick(Window().tree().widget(), Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeTexts(), refreshed_);
}

// An activation while a command runs (its dialog just closed, say) waits for the command's end.
TEST_F(RefreshTest, AnActivationDuringACommandWaitsForItsEnd) {
    std::vector<Text> duringCommand;
    Window().commands().Connect(CommandId::ShowHelp, [&] {
        AddLabelElsewhere();
        Activate();
        QCoreApplication::processEvents();
        duringCommand = TreeTexts();
    });
    Window().action(CommandId::ShowHelp)->trigger();
    EXPECT_EQ(duringCommand, (std::vector<Text>{"a", "  x"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeTexts(), refreshed_);
}

// Start-up has just read every file when the window is first activated: only a later activation
// looks at them again.
class StartupActivationTest : public RefreshTest {
protected:
    void SetUp() override { StartOverOneDocument(); }
};

TEST_F(StartupActivationTest, OnlyALaterActivationLooksAtTheFilesAgain) {
    AddLabelElsewhere();
    ShowActive();
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeTexts(), started_);

    Activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(TreeTexts(), refreshed_);
}

} // namespace
} // namespace quorvel::app::testing
