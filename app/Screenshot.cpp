/*
 * Takes a picture of the running program when the QUORVEL_SCREENSHOT environment variable asks for
 * one, then closes the window. ScheduleScreenshot reads the variables once and sets a single timer
 * on the main window. When it fires, a search text in the environment wins over the pop-up switch,
 * and the pop-up switch wins over a plain grab of the window. The search and pop-up cases open
 * their window, wait kPopupPaintWait for it to be painted, and then hand both windows to
 * SaveScreenAround, which grabs the screen.
 */
#include "app/Screenshot.h"

#include "app/MainWindow.h"
#include "app/SearchWindow.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <string_view>

namespace quorvel::app {
namespace {

constexpr int kDefaultDelay = 1500;
constexpr int kPopupPaintWait = 500; // the pop-up is mapped and painted by then

// Where a right click on the selected node (else the first one) would be: on its text.
QPoint PopupPosition(MainWindow& window) {
    const QTreeView* tree = window.tree().widget();
    const QModelIndex item =
        tree->currentIndex().isValid() ? tree->currentIndex() : tree->model()->index(0, 0);
    if (!item.isValid()) {
        return tree->mapToGlobal(tree->rect().center());
    }
    const QRect node = tree->visualRect(item);
    return tree->viewport()->mapToGlobal(QPoint(node.left() + node.width() / 3, node.center().y()));
}

// The screen around the window's frame and another window of the program (the pop-up, the
// search window), the rest of the screen left transparent.
void SaveScreenAround(const QWidget& window, const QWidget& popup, const QString& target) {
    // The frame and the pop-up are first cut to the window's screen, so the grab never reaches
    // past it.
    QScreen* screen = window.screen();
    const QRect bounds = screen->geometry();
    const QRect frame = window.frameGeometry().intersected(bounds);
    const QRect menu = popup.geometry().intersected(bounds);
    // The bounding box of both is grabbed. For a frame at (100,100) of 800x600 and a menu at
    // (850,300) of 200x150, that is 950x600 from (100,100).
    const QRect area = frame.united(menu);
    // grabWindow(0, ...) takes a rectangle relative to the screen, so the screen's origin is
    // subtracted from the global area.
    const QPixmap grabbed = screen->grabWindow(0, area.x() - bounds.x(), area.y() - bounds.y(),
                                               area.width(), area.height());
    QPixmap picture(grabbed.size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        const QPoint origin = area.topLeft();
        // Only the frame and the menu are copied. The rest of the bounding box, which would show
        // the desktop or other programs, stays transparent.
        painter.setClipRegion(QRegion(frame.translated(-origin)) +
                              QRegion(menu.translated(-origin)));
        painter.drawPixmap(0, 0, grabbed);
    }
    picture.save(target, "PNG");
}

} // namespace

void ScheduleScreenshot(MainWindow& window) {
    const char* path = std::getenv("QUORVEL_SCREENSHOT");
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    const char* delayText = std::getenv("QUORVEL_SCREENSHOT_DELAY");
    // An unset variable gives the 1500 ms default. A text that atoi reads as zero or less, such as
    // "abc" or "-5", falls back to the same default at the timer.
    const int delay = delayText != nullptr ? std::atoi(delayText) : kDefaultDelay;
    const char* popupText = std::getenv("QUORVEL_SCREENSHOT_POPUP");
    const bool withPopup = popupText != nullptr && std::string_view(popupText) == "1";
    const QString target = QString::fromLocal8Bit(path);
    const QString search = qEnvironmentVariable("QUORVEL_SCREENSHOT_SEARCH");

    QTimer::singleShot(delay > 0 ? delay : kDefaultDelay, &window,
                       [&window, target, withPopup, search] {
                           if (!search.isEmpty()) {
                               window.searchAll().OpenAndSearch(search);
                               // The search window is painted only after the search has been
                               // started, so the grab waits.
                               QTimer::singleShot(kPopupPaintWait, &window, [&window, target] {
                                   SaveScreenAround(window, *window.searchAll().Window(), target);
                                   window.searchAll().Window()->close();
                                   window.close();
                               });
                               return;
                           }
                           if (!withPopup) {
                               // Without a pop-up, only the window's own widgets are grabbed, not
                               // its frame or the screen.
                               window.grab().save(target, "PNG");
                               window.close();
                               return;
                           }
                           QMenu* popup = window.treePopup();
                           popup->popup(PopupPosition(window));
                           QTimer::singleShot(kPopupPaintWait, &window, [&window, popup, target] {
                               SaveScreenAround(window, *popup, target);
                               popup->close();
                               window.close();
                           });
                       });
}

} // namespace quorvel::app
