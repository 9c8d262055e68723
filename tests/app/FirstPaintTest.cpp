// What the main window leaves until after its first paint: the toolbar's pictures and the
// program's icon. They arrive without moving anything, and every command works from the start.
#include "MainWindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <string>
#include <vector>

namespace quorvel::app::testing {
namespace {

// The toolbar as the window's first paint shows it: taken when that paint begins.
class FirstPaintWatcher final : public QObject {
public:
    explicit FirstPaintWatcher(QWidget& window, QToolBar& bar) : window_(window), bar_(bar) {
        window_.installEventFilter(this);
    }
    ~FirstPaintWatcher() override { window_.removeEventFilter(this); }

    bool painted = false;
    QRect barGeometry;
    std::vector<QRect> buttonGeometries;
    int buttonsWithPictures = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint && !painted) {
            painted = true;
            barGeometry = bar_.geometry();
            buttonGeometries = ButtonGeometries(bar_);
            for (const QAction* button : bar_.actions()) {
                buttonsWithPictures += button->icon().isNull() ? 0 : 1;
            }
        }
        return false;
    }

public:
    static std::vector<QRect> ButtonGeometries(const QToolBar& bar) {
        std::vector<QRect> geometries;
        for (QAction* entry : bar.actions()) {
            const QWidget* button = bar.widgetForAction(entry);
            geometries.push_back(button != nullptr ? button->geometry() : QRect());
        }
        return geometries;
    }

private:
    QWidget& window_;
    QToolBar& bar_;
};

// The tooltips of the buttons still without their picture or their caption.
std::vector<std::string> UnfinishedButtons(const QToolBar& bar) {
    std::vector<std::string> unfinished;
    for (const QAction* entry : bar.actions()) {
        const bool button = !entry->isSeparator() && entry->data().isValid();
        if (button && (entry->icon().isNull() || entry->text() != entry->toolTip())) {
            unfinished.push_back(entry->toolTip().toStdString());
        }
    }
    return unfinished;
}

class FirstPaintTest : public MainWindowTest {
protected:
    // The icon is the application's; an earlier window of this process may have set it.
    FirstPaintTest() { QGuiApplication::setWindowIcon(QIcon()); }
};

TEST_F(FirstPaintTest, PicturesAndIconArriveAfterItWithoutMovingTheToolbar) {
    Start();
    QToolBar& bar = *Window().toolBar();
    const FirstPaintWatcher watcher(Window(), bar);
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    QCoreApplication::processEvents();

    ASSERT_TRUE(watcher.painted);
    // The first paint drew blank buttons: the pictures were not what held it up.
    EXPECT_EQ(watcher.buttonsWithPictures, 0);
    EXPECT_EQ(UnfinishedButtons(bar), std::vector<std::string>{});
    EXPECT_FALSE(Window().windowIcon().isNull());
    // A button whose size changed asks for a new layout, which runs later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.geometry(), watcher.barGeometry);
    EXPECT_EQ(FirstPaintWatcher::ButtonGeometries(bar), watcher.buttonGeometries);
}

// Pressed before the pictures come, a button runs its command at once.
TEST_F(FirstPaintTest, AButtonWorksBeforeItsPictureArrives) {
    Start();
    Window().editBox().WriteText("one two");
    Window().show();
    QToolBar& bar = *Window().toolBar();
    // 全选复制 then 清空, clicked on their blank buttons.
    for (const int index : {13, 14}) {
        QAction* entry = bar.actions().at(index);
        ASSERT_TRUE(entry->icon().isNull()) << index;
        QTest::mouseClick(bar.widgetForAction(entry), Qt::LeftButton);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one two"));
    EXPECT_EQ(Window().editBox().ReadText(), "");
}

} // namespace
} // namespace quorvel::app::testing
