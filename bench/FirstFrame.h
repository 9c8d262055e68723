// The end of every start-up measurement, the same for the program and for its floor: the window
// is exposed and has painted its first frame. Qt paints and flushes a whole frame within one
// event, so the pass of the event loop that delivered the window's first paint event has also
// painted its children and flushed. No further pass runs: what a program leaves for after its
// first frame is not part of its start-up. Header only, so that startup_floor links Qt alone.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace quorvel::bench {

// Notes the first paint event of one widget. Owns nothing; watches the widget while it lives.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWidget& widget) : widget_(widget) {
        widget_.installEventFilter(this);
    }
    ~FirstPaintWatch() override { widget_.removeEventFilter(this); }
    FirstPaintWatch(const FirstPaintWatch&) = delete;
    FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;

    bool Painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Paint) {
            painted_ = true;
        }
        return false;
    }

private:
    QWidget& widget_;
    bool painted_ = false;
};

enum class FirstFrame { Shown, TimedOut };

// Shows the window and runs the event loop until its first frame is on screen.
inline FirstFrame ShowUntilFirstFrame(QWidget& window, qint64 limitMs) {
    const FirstPaintWatch watch(window);
    window.show();
    QElapsedTimer limit;
    limit.start();
    const auto exposed = [&window] {
        return window.windowHandle() != nullptr && window.windowHandle()->isExposed();
    };
    while (!exposed() || !watch.Painted()) {
        if (limit.elapsed() > limitMs) {
            return FirstFrame::TimedOut;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return FirstFrame::Shown;
}

} // namespace quorvel::bench
