// Holding Ctrl+Z on a large text: the repeats that queue up while the box is written cost one
// write between them, and any other input first writes what waits.
#include "MainWindowFixture.h"
#include "store/Document.h"
#include "ui/EditBox.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace quorvel::app::testing {
namespace {

class KeyRepeatTest : public MainWindowTest {
protected:
    // Label x shows "start"; twelve letters typed before it make twelve entries after the seed.
    void SetUp() override {
        document_ = WriteFile("a.txt", "[#x]\r\nstart");
        WriteSettings("[配置]\r\n当前文件={dir}/a.txt\r\n当前标签=x\r\n自动保存=真\r\n"
                      "[文件]\r\n1={dir}/a.txt\r\n");
        Start();
        ShowActive();
        box_ = Window().editBox().widget();
        box_->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box_, QStringLiteral("abcdefghijkl"));
        ASSERT_EQ(Window().editBox().ReadText(), "abcdefghijklstart");
        QObject::connect(&Window().editBox(), &ui::EditBox::TextChanged, [this] { ++writes_; });
    }

    // A press of Ctrl+key as the keyboard delivers it, without running the event loop: presses
    // sent one after another stand for presses queued while the box was being written.
    void Press(Qt::Key key, bool repeat) {
        QTest::simulateEvent(box_, true, key, Qt::ControlModifier, QString(), repeat);
    }

    std::string document_;
    QPlainTextEdit* box_ = nullptr;
    int writes_ = 0;
};

TEST_F(KeyRepeatTest, QueuedRepeatsOfUndoWriteTheBoxOnce) {
    Press(Qt::Key_Z, false);
    EXPECT_EQ(writes_, 1); // the first press writes at once
    EXPECT_EQ(Window().editBox().ReadText(), "abcdefghijkstart");

    for (int i = 0; i < 9; ++i) {
        Press(Qt::Key_Z, true);
    }
    EXPECT_EQ(writes_, 1);
    EXPECT_EQ(state_->history.Position(), 3);

    QCoreApplication::processEvents();
    EXPECT_EQ(writes_, 2);
    EXPECT_EQ(Window().editBox().ReadText(), "abstart");

    // Held Ctrl+Y the same way.
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_Y, true);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(writes_, 3);
    EXPECT_EQ(Window().editBox().ReadText(), "abcdefstart");
}

// Ctrl+S pressed right behind the repeats, before the event loop wrote the box: it saves what
// the repeats undid to, not the text the box still held.
TEST_F(KeyRepeatTest, OtherInputFirstWritesWhatTheRepeatsReached) {
    for (int i = 0; i < 10; ++i) {
        Press(Qt::Key_Z, true);
    }
    Press(Qt::Key_S, false);

    EXPECT_EQ(Window().editBox().ReadText(), "abstart");
    EXPECT_EQ(store::ReadSection(document_, "x").text, "abstart");
    QCoreApplication::processEvents();
    EXPECT_EQ(writes_, 1);
}

} // namespace
} // namespace quorvel::app::testing
