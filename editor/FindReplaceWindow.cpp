#include "editor/FindReplaceWindow.h"

#include "text/Words.h"
#include "ui/ByteCodec.h"
#include "ui/Dialogs.h"
#include "ui/EditBox.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string_view>

namespace quorvel::editor {
namespace {

// The window's one message.
constexpr std::string_view kNotFoundText = "找不到指定文本";
constexpr std::string_view kNotFoundTitle = "提示：";

// Clipboard text this long or longer is not offered as the text to find.
constexpr std::size_t kPrefillLimit = 100;

// The form: where each control sits, in pixels within the window, and what it says.
struct Placement {
    std::string_view name;
    QRect geometry;
    std::string_view text;
};

constexpr QSize kWindowSize(435, 142);
constexpr QPoint kWindowPosition(50, 50);
constexpr Placement kFindLabel{"标签1", QRect(9, 11, 56, 24), "查找文本："};
constexpr Placement kFindBox{"查找框", QRect(70, 11, 280, 24), ""};
constexpr Placement kFindButton{"按钮_查找", QRect(358, 11, 60, 24), "查找"};
constexpr Placement kReplaceLabel{"标签2", QRect(9, 44, 56, 24), "替换文本："};
constexpr Placement kReplaceBox{"替换框", QRect(70, 44, 280, 24), ""};
constexpr Placement kReplaceButton{"按钮_替换", QRect(358, 45, 60, 24), "替换"};
constexpr Placement kIgnoreCase{"选择框1", QRect(9, 77, 96, 24), "不区分大小写"};
constexpr Placement kReplaceAllButton{"按钮_全换", QRect(358, 77, 60, 24), "全部替换"};

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

template <typename Control> Control* Place(const Placement& placement, QWidget* window) {
    auto* control = new Control(FromUtf8(placement.text), window);
    control->setObjectName(FromUtf8(placement.name));
    control->setGeometry(placement.geometry);
    return control;
}

} // namespace

FindReplaceWindow::FindReplaceWindow(ui::EditBox& editBox, ui::Dialogs& dialogs, QWidget* owner)
    : QDialog(owner), editBox_(editBox), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("查找替换"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWindowSize);
    move(kWindowPosition);

    // Made in the order of the form, which is the tab order.
    Place<QLabel>(kFindLabel, this);
    findBox_ = Place<QLineEdit>(kFindBox, this);
    auto* findButton = Place<QPushButton>(kFindButton, this);
    Place<QLabel>(kReplaceLabel, this);
    replaceBox_ = Place<QLineEdit>(kReplaceBox, this);
    auto* replaceButton = Place<QPushButton>(kReplaceButton, this);
    ignoreCase_ = Place<QCheckBox>(kIgnoreCase, this);
    ignoreCase_->setChecked(true);
    auto* replaceAllButton = Place<QPushButton>(kReplaceAllButton, this);
    setTabOrder(findBox_, findButton);
    setTabOrder(findButton, replaceBox_);
    setTabOrder(replaceBox_, replaceButton);
    setTabOrder(replaceButton, ignoreCase_);
    setTabOrder(ignoreCase_, replaceAllButton);

    connect(findButton, &QPushButton::clicked, this, &FindReplaceWindow::FindNext);
    connect(replaceButton, &QPushButton::clicked, this, &FindReplaceWindow::ReplaceOne);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindReplaceWindow::ReplaceAll);

    PrefillFindText();
}

void FindReplaceWindow::PrefillFindText() {
    const Text offered = ui::EncodeFromDisplay(QGuiApplication::clipboard()->text());
    if (offered.empty() || offered.size() >= kPrefillLimit) {
        return;
    }
    findBox_->setText(ui::DecodeForDisplay(offered));
}

// The search begins at the byte after the selection start (1-based p + 2), so a match that
// begins at the selection start is skipped and repeated clicks walk on.
bool FindReplaceWindow::SelectNextAfter(std::int32_t from) {
    const std::int64_t found = text::SearchForward(editBox_.ReadText(), FindTextBytes(),
                                                   std::int64_t{from} + 2, Sensitivity());
    if (found < 0) {
        return false;
    }
    editBox_.SetSelectionStart(static_cast<std::int32_t>(found - 1));
    editBox_.SetSelectionLength(static_cast<std::int32_t>(FindTextBytes().size()));
    return true;
}

void FindReplaceWindow::ShowNotFound() {
    dialogs_.ShowMessage(text::InterfaceText(kNotFoundText), text::InterfaceText(kNotFoundTitle),
                         ui::MessageStyle::Information);
    // The message box belongs to the main window, which gets the focus when it closes; the user
    // was working here.
    activateWindow();
}

void FindReplaceWindow::FindNext() {
    if (!SelectNextAfter(editBox_.SelectionStart())) {
        ShowNotFound();
    }
}

void FindReplaceWindow::ReplaceOne() {
    if (editBox_.SelectedText().empty()) {
        FindNext();
        return;
    }
    editBox_.WriteSelectedText(ui::EncodeFromDisplay(replaceBox_->text()));
    emit Replaced();
    // From the last byte written the search begins right after the replacement.
    const std::int32_t after = editBox_.SelectionStart();
    if (SelectNextAfter(std::max(0, after - 1))) {
        return;
    }
    // Nothing is left to replace. No selection stays behind: another click of 替换 would write
    // over bytes that were never found.
    editBox_.PlaceCaret(after);
    ShowNotFound();
}

void FindReplaceWindow::ReplaceAll() {
    editBox_.WriteText(text::ReplaceEvery(editBox_.ReadText(), FindTextBytes(),
                                          ui::EncodeFromDisplay(replaceBox_->text()),
                                          Sensitivity()));
    emit Replaced();
}

Text FindReplaceWindow::FindTextBytes() const {
    return ui::EncodeFromDisplay(findBox_->text());
}

text::CaseSensitivity FindReplaceWindow::Sensitivity() const {
    return ignoreCase_->isChecked() ? text::CaseSensitivity::IgnoreAsciiCase
                                    : text::CaseSensitivity::Exact;
}

FindReplace::FindReplace(ui::EditBox& editBox, ui::Dialogs& dialogs, QWidget* owner)
    : editBox_(editBox), dialogs_(dialogs), owner_(owner) {}

FindReplace::~FindReplace() {
    delete window_.data();
}

void FindReplace::OpenFindReplace() {
    if (window_ != nullptr) {
        window_->PrefillFindText();
        return;
    }
    window_ = new FindReplaceWindow(editBox_, dialogs_, owner_);
    connect(window_, &FindReplaceWindow::Replaced, this, &FindReplace::Replaced);
    window_->show();
}

} // namespace quorvel::editor
