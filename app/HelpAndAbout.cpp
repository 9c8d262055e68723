/*
 * Provides the help message and the about window. ShowHelp hands the help text to the dialogs
 * interface. ShowAbout builds an AboutWindow whose AboutLabel emits Pressed on left presses. The
 * window turns each press into a call of the injected URL opener with the homepage it was given,
 * and the window is destroyed once exec returns.
 */
#include "app/HelpAndAbout.h"

#include "app/DesktopIdentity.h"
#include "text/Words.h"
#include "ui/Dialogs.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <memory>
#include <utility>

#ifndef QUORVEL_VERSION
// With no version defined by the build, the about text shows the name followed only by a space.
#define QUORVEL_VERSION ""
#endif

namespace quorvel::app {
namespace {

constexpr QRect kAboutWindow{50, 50, 238, 127};
constexpr QRect kAboutLabel{11, 9, 213, 79};
constexpr int kIconSize = 48;
constexpr int kIconMargin = 4; // between the label's edge, the icon and the text

} // namespace

Text HelpText() {
    return text::InterfaceText("    使用时新建一个文档，再创建个信息标签，再在编辑框放入要\r\n"
                               "存放的信息便可(放入信息自动保存)。");
}

void ShowHelp(ui::Dialogs& dialogs) {
    dialogs.ShowMessage(HelpText(), text::InterfaceText("帮助"), ui::MessageStyle::Plain);
}

QString AboutText() {
    return QStringLiteral("Quorvel ") + QStringLiteral(QUORVEL_VERSION) +
           QStringLiteral("\n纯文本笔记本\n点击这里打开使用指南");
}

void OpenInBrowser(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void AboutLabel::mousePressEvent(QMouseEvent* event) {
    // The base class handles every press first; only a left press also emits Pressed.
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit Pressed();
    }
}

AboutWindow::AboutWindow(QWidget* parent, QUrl homepage, UrlOpener openUrl)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      label_(new AboutLabel(this)), homepage_(std::move(homepage)), openUrl_(std::move(openUrl)) {
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(kAboutWindow.size());
    move(kAboutWindow.topLeft());

    label_->setObjectName(QStringLiteral("标签1"));
    label_->setGeometry(kAboutLabel);
    label_->setCursor(Qt::PointingHandCursor);
    // Plain text, so AboutText is never interpreted as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An indent of 48 + 2 × 4 = 56 pixels leaves room for the icon with a margin on each side.
    label_->setIndent(kIconSize + 2 * kIconMargin);
    // The icon sits in the room the indent leaves; presses go through it to the label.
    auto* icon = new QLabel(label_);
    icon->setPixmap(ProgramIcon().pixmap(kIconSize, kIconSize));
    // Centres the icon vertically: (79 − 48) / 2 = 15 pixels from the label's top, by integer
    // division.
    icon->setGeometry(kIconMargin, (kAboutLabel.height() - kIconSize) / 2, kIconSize, kIconSize);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(label_, &AboutLabel::Pressed, this, &AboutWindow::OpenHomepage);
    FillAboutText();
}

void AboutWindow::FillAboutText() {
    label_->setText(AboutText());
}

void AboutWindow::OpenHomepage() {
    openUrl_(homepage_);
}

void ShowAbout(QWidget& owner, const QUrl& homepage, const UrlOpener& openUrl) {
    // The unique_ptr deletes the window on return even though owner is its parent, so each call's
    // window goes away instead of staying under the owner.
    const auto window = std::make_unique<AboutWindow>(&owner, homepage, openUrl);
    window->exec();
}

} // namespace quorvel::app
