#include "ui/QtDialogs.h"

#include "ui/ByteCodec.h"
#include "ui/ColourValue.h"
#include "ui/FontDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace quorvel::ui {
namespace {

// Room beside the title for the title bar's icon and buttons. A box narrower than its title and
// these has its title cut to "…" by the window manager.
constexpr int kTitleBarButtonsWidth = 150;

QString Decode(const Text& text) {
    return DecodeForDisplay(text);
}

// Runs a modal dialog and gives the focus back at once to the control that had it, as the desktop's
// own modal boxes do. Without this, an X11 window manager activates the parent window only some
// time after the dialog is gone, and until then no control has the focus: a command that writes
// the edit box right after its dialog would not count as an edit of the box, and its result would
// not be saved.
int ExecReturningFocus(QDialog& dialog) {
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> control = QApplication::focusWidget();
    const int result = dialog.exec();
    const QWidget* active = QApplication::activeWindow();
    const bool focusStillWithTheDialog = active == nullptr || active == &dialog;
    if (window != nullptr && control != nullptr && window->isVisible() && focusStillWithTheDialog) {
        QApplication::setActiveWindow(window);
        control->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

std::optional<std::string> AskFile(QWidget* parent, const Text& title,
                                   const std::string& startDirectory, QFileDialog::AcceptMode mode,
                                   ExistingFile existing = ExistingFile::ConfirmReplace) {
    QFileDialog dialog(parent, Decode(title));
    dialog.setAcceptMode(mode);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, existing == ExistingFile::Accept);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("文本文件(*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (!startDirectory.empty()) {
        dialog.setDirectory(QFile::decodeName(
            QByteArray(startDirectory.data(), static_cast<qsizetype>(startDirectory.size()))));
    }
    if (ExecReturningFocus(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(files.front()).toStdString();
}

// Shows the box at least as wide as its title bar needs. QMessageBox fits itself to its text and
// buttons, and allows its title far less room than a window manager's title bar takes; a spacer
// across the bottom of its grid holds it wider.
void HoldWideEnoughForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) +
                      kTitleBarButtonsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton ButtonOf(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::No:
        return QMessageBox::No;
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::Ok:
        return QMessageBox::Ok;
    case MessageAnswer::Yes:
        break;
    }
    return QMessageBox::Yes;
}

int ExecWideEnoughForTitle(QMessageBox& box) {
    HoldWideEnoughForTitle(box);
    return ExecReturningFocus(box);
}

// Custom colours live as long as the program in Qt's colour dialog; each use starts afresh.
void ClearCustomColours() {
    for (int index = 0; index < QColorDialog::customCount(); ++index) {
        QColorDialog::setCustomColor(index, QColor(Qt::black));
    }
}

QRect ScreenAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QPoint TopLeftAtAnchor(QPoint anchor, QSize size, const QRect& screen) {
    if (screen.isEmpty()) {
        return anchor;
    }
    const int x = std::max(screen.left(), std::min(anchor.x(), screen.right() + 1 - size.width()));
    const int y = std::max(screen.top(), std::min(anchor.y(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

MessageAnswer QtDialogs::ShowMessage(const Text& text, const Text& title, MessageStyle style,
                                     MessageAnswer defaultAnswer) {
    QMessageBox box(parent_);
    box.setWindowTitle(Decode(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(Decode(text));
    switch (style) {
    case MessageStyle::YesNoQuestion:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(ButtonOf(defaultAnswer));
        box.setEscapeButton(QMessageBox::No);
        return ExecWideEnoughForTitle(box) == QMessageBox::Yes ? MessageAnswer::Yes
                                                               : MessageAnswer::No;
    case MessageStyle::YesNoCancelQuestion:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(ButtonOf(defaultAnswer));
        box.setEscapeButton(QMessageBox::Cancel);
        switch (ExecWideEnoughForTitle(box)) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Cancel; // Esc and the title bar's close button too
        }
    case MessageStyle::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageStyle::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageStyle::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    ExecWideEnoughForTitle(box);
    return MessageAnswer::Ok;
}

std::optional<QString> QtDialogs::AskLine(const Text& prompt, const QString& initial,
                                          EntryEcho echo) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Quorvel")); // the program's name, not the executable's
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(echo == EntryEcho::Masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setLabelText(Decode(prompt));
    dialog.setTextValue(initial);
    if (ExecReturningFocus(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

std::optional<Text> QtDialogs::AskText(const Text& prompt, const Text& initialText,
                                       EntryEcho echo) {
    const std::optional<QString> line = AskLine(prompt, Decode(initialText), echo);
    if (!line) {
        return std::nullopt;
    }
    return EncodeFromDisplay(*line);
}

std::optional<std::string> QtDialogs::AskFileName(const Text& prompt,
                                                  const std::string& initialName) {
    const std::optional<QString> line =
        AskLine(prompt, DecodeFileNameForDisplay(initialName), EntryEcho::Normal);
    if (!line) {
        return std::nullopt;
    }
    return EncodeFileNameFromDisplay(*line);
}

std::optional<std::string> QtDialogs::AskOpenFile(const Text& title,
                                                  const std::string& startDirectory) {
    return AskFile(parent_, title, startDirectory, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtDialogs::AskSaveFile(const Text& title,
                                                  const std::string& startDirectory,
                                                  ExistingFile existing) {
    return AskFile(parent_, title, startDirectory, QFileDialog::AcceptSave, existing);
}

std::optional<FontChoice> QtDialogs::AskFont(const FontChoice& current, ColourValue background) {
    FontDialog dialog(parent_, current, background);
    if (ExecReturningFocus(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choice();
}

// Comes up where the pointer is (over the menu item when the command was chosen with the mouse).
std::optional<ColourValue> QtDialogs::AskColour(ColourValue current) {
    ClearCustomColours();
    QColorDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("颜色"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(ColourFromValue(current));
    const QPoint pointer = QCursor::pos();
    dialog.adjustSize();
    dialog.move(TopLeftAtAnchor(pointer, dialog.frameGeometry().size(), ScreenAt(pointer)));
    if (ExecReturningFocus(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return ValueOfColour(dialog.selectedColor());
}

} // namespace quorvel::ui
