/*
 * Tests the font and colour dialogs of QtDialogs by driving each modal dialog from a timer while
 * the test's call into AskFont or AskColour blocks in that dialog's event loop. OnModal polls for
 * the active modal widget and hands it once to the test's handler. The handler reads and changes
 * the dialog's named child widgets through Find, then ends the dialog with Click, accept or close,
 * and the test compares what the call returned. TopLeftAtAnchor is checked directly, with no
 * dialog shown.
 */
#include "ui/ColourValue.h"
#include "ui/FontDialog.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Runs the handler on the first modal dialog that comes up, once.
class OnModal {
public:
    explicit OnModal(std::function<void(QWidget*)> handler) : handler_(std::move(handler)) {
        // The timer keeps firing inside the modal dialog's own event loop, so the poll finds the
        // dialog while AskFont or AskColour has not yet returned; done_ stops a second dialog from
        // being handled.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || done_) {
                return;
            }
            done_ = true;
            // Running the handler from a zero-delay single shot takes it out of this timer slot;
            // with the modal as context, the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, modal, [this, modal] { handler_(modal); });
        });
        timer_.start(5);
    }
    // Fails when the test ends before any modal dialog came up, for example when the call returned
    // without showing one.
    ~OnModal() { EXPECT_TRUE(done_) << "no dialog was shown"; }

private:
    std::function<void(QWidget*)> handler_;
    QTimer timer_;
    bool done_ = false;
};

// Looks a child up by its object name; a miss is reported with that name, and the null pointer is
// still returned to the caller.
template <typename Child> Child* Find(QWidget* parent, const char* name) {
    auto* child = parent->findChild<Child*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// ASSERT_NE only returns from Click, so the handler that called it goes on.
void Click(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(which)->click();
}

// Each call builds an equal value, so a test can compare a returned choice with a fresh Current().
FontChoice Current() {
    FontChoice current;
    current.faceName = "DejaVu Serif";
    current.pointSize = 13;
    current.italic = true;
    current.underline = true;
    current.textColour = 0x123456; // not one of the listed colours
    return current;
}

TEST(FontDialog, OpensWithTheCurrentChoiceAndOkGivesItBack) {
    QtDialogs dialogs(nullptr);
    OnModal handler([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("字体"));
        EXPECT_EQ(Find<QFontComboBox>(dialog, "字体名")->currentFont().family(),
                  QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(Find<QSpinBox>(dialog, "大小")->value(), 13);
        EXPECT_FALSE(Find<QCheckBox>(dialog, "粗体")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "斜体")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(dialog, "删除线")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "下划线")->isChecked());
        const QLabel* sample = Find<QLabel>(dialog, "示例");
        EXPECT_EQ(sample->palette().color(QPalette::WindowText), ColourFromValue(0x123456));
        // The sample's background is the second argument of AskFont, here 0x00FFFF, while its text
        // takes the choice's own colour.
        EXPECT_EQ(sample->palette().color(QPalette::Window), ColourFromValue(0x00FFFF));
        EXPECT_TRUE(sample->font().italic());
        Click(dialog, QDialogButtonBox::Ok);
    });
    // OK with nothing changed gives back the choice as passed, including a text colour the colour
    // list does not hold.
    EXPECT_EQ(dialogs.AskFont(Current(), 0x00FFFF), Current());
}

// The face list shows a stand-in for a face it does not hold; OK without picking another keeps the
// face the dialog was filled with.
TEST(FontDialog, OkKeepsAFaceTheListDoesNotHold) {
    QtDialogs dialogs(nullptr);
    FontChoice current = Current();
    current.faceName = "Quorvel Missing Face";
    OnModal handler([](QWidget* dialog) { Click(dialog, QDialogButtonBox::Ok); });
    EXPECT_EQ(dialogs.AskFont(current, 0xFFFFFF), current);
}

TEST(FontDialog, APickedFaceIsGivenBack) {
    QtDialogs dialogs(nullptr);
    OnModal handler([](QWidget* dialog) {
        Find<QFontComboBox>(dialog, "字体名")->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
        Click(dialog, QDialogButtonBox::Ok);
    });
    const std::optional<FontChoice> chosen = dialogs.AskFont(Current(), 0xFFFFFF);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->faceName, "DejaVu Sans");
}

TEST(FontDialog, TheSampleFollowsTheChoiceAndOkGivesTheChangedChoice) {
    QtDialogs dialogs(nullptr);
    OnModal handler([](QWidget* dialog) {
        Find<QCheckBox>(dialog, "粗体")->setChecked(true);
        Find<QCheckBox>(dialog, "删除线")->setChecked(true);
        Find<QSpinBox>(dialog, "大小")->setValue(20);
        auto* colour = Find<QComboBox>(dialog, "颜色");
        // findData selects the entry whose item data is 0x0000FF; the expectation below shows that
        // this value is red 255, green 0, blue 0.
        colour->setCurrentIndex(colour->findData(0x0000FF));
        const QLabel* sample = Find<QLabel>(dialog, "示例");
        EXPECT_TRUE(sample->font().bold());
        EXPECT_TRUE(sample->font().strikeOut());
        EXPECT_EQ(sample->font().pointSize(), 20);
        EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        Click(dialog, QDialogButtonBox::Ok);
    });
    FontChoice expected = Current();
    expected.bold = true;
    expected.strikeout = true;
    expected.pointSize = 20;
    expected.textColour = 0x0000FF;
    EXPECT_EQ(dialogs.AskFont(Current(), 0xFFFFFF), expected);
}

TEST(FontDialog, CancelGivesNothing) {
    QtDialogs dialogs(nullptr);
    OnModal handler([](QWidget* dialog) {
        Find<QCheckBox>(dialog, "粗体")->setChecked(true);
        Click(dialog, QDialogButtonBox::Cancel);
    });
    // Cancel gives nullopt even though the bold box was changed first.
    EXPECT_EQ(dialogs.AskFont(Current(), 0xFFFFFF), std::nullopt);
}

// The colour dialog opens with the current colour selected and its top-left corner at the
// pointer; custom colours defined in one use are black again in the next.
TEST(ColourDialog, OpensAtThePointerWithTheCurrentColourAndFreshCustomColours) {
    QtDialogs dialogs(nullptr);
    const QPoint pointer(120, 90);
    // The first dialog is expected to put its frame's top-left corner at this pointer position.
    QCursor::setPos(pointer);
    {
        OnModal handler([pointer](QWidget* widget) {
            auto* dialog = qobject_cast<QColorDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("颜色"));
            EXPECT_EQ(dialog->currentColor(), ColourFromValue(0x336699));
            EXPECT_EQ(dialog->frameGeometry().topLeft(), pointer);
            // Defines custom colour 0 in the first use, so that the second use can check that it
            // is black again.
            QColorDialog::setCustomColor(0, QColor(Qt::red));
            dialog->setCurrentColor(QColor(0, 128, 255));
            dialog->accept();
        });
        // The colour set as red 0, green 128, blue 255 comes back as 0xFF8000, the same byte order
        // as 0x0000FF being red.
        EXPECT_EQ(dialogs.AskColour(0x336699), std::optional<ColourValue>(0xFF8000));
    }
    {
        OnModal handler([](QWidget* widget) {
            for (int index = 0; index < QColorDialog::customCount(); ++index) {
                EXPECT_EQ(QColorDialog::customColor(index), QColor(Qt::black)) << index;
            }
            // Closing without accepting gives nullopt.
            widget->close();
        });
        EXPECT_EQ(dialogs.AskColour(0), std::nullopt);
    }
}

struct PlacementCase {
    const char* name;
    QPoint anchor;
    QPoint topLeft;
};

// A 300 by 200 window on a 1280 by 900 screen.
TEST(ColourDialog, StaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 900);
    const QSize size(300, 200);
    // Worked cases: an anchor x of 1200 plus width 300 passes 1280, so x becomes 1280 minus 300,
    // 980; a y of 850 plus 200 passes 900, so y becomes 700; a negative anchor is clamped to 0,0.
    const PlacementCase cases[] = {
        {"Inside", {100, 50}, {100, 50}},          {"NearTheRightEdge", {1200, 50}, {980, 50}},
        {"NearTheBottom", {100, 850}, {100, 700}}, {"InTheCorner", {1279, 899}, {980, 700}},
        {"LeftOfTheScreen", {-40, -10}, {0, 0}},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(TopLeftAtAnchor(c.anchor, size, screen), c.topLeft) << c.name;
    }
}

} // namespace
} // namespace quorvel::ui
