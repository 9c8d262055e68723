#pragma once

#include "text/CodePage.h"

#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>

namespace quorvel::ui {
class Dialogs;
}

// 使用帮助(&H) and 关于(&A): the help message and the about window, whose label opens the
// homepage. Neither keeps any state between uses.
namespace quorvel::app {

// The help message's text, in the active code page.
Text HelpText();

// The help message: OK only, no icon, returning when the user closes it.
void ShowHelp(ui::Dialogs& dialogs);

// The about label's text: the program's name and version and what the label does.
QString AboutText();

// Opens a web address without waiting for the browser or looking at the result.
using UrlOpener = std::function<void(const QUrl&)>;

// QDesktopServices::openUrl.
void OpenInBrowser(const QUrl& url);

// The about label 标签1: tells of each press of the left mouse button on it.
class AboutLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The about window: 238 × 127 at 50, 50, no buttons, closed through its caption bar. Its label
// shows the program's icon and AboutText and opens the homepage on each left press. Owned by
// its parent for as long as ShowAbout runs.
class AboutWindow final : public QDialog {
    Q_OBJECT
public:
    AboutWindow(QWidget* parent, QUrl homepage, UrlOpener openUrl);

    AboutLabel& label() { return *label_; }

private:
    void FillAboutText();
    void OpenHomepage();

    AboutLabel* label_ = nullptr;
    QUrl homepage_;
    UrlOpener openUrl_;
};

// A new about window over the owner, run modally: the call returns once it is closed, and the
// window goes with it.
void ShowAbout(QWidget& owner, const QUrl& homepage, const UrlOpener& openUrl);

} // namespace quorvel::app
