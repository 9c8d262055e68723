#include "MainWindowFixture.h"
#include "app/WidgetAppearance.h"
#include "store/FontRecord.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "ui/ByteCodec.h"
#include "ui/ColourValue.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace quorvel::app::testing {
namespace {

using quorvel::testing::CaseName;
using store::FontTarget;

const store::SettingName kEditBoxRecord = store::FontSettingOf(FontTarget::EditBox);
const store::SettingName kTreeRecord = store::FontSettingOf(FontTarget::Tree);

// Records with pieces past the eighth: a record that was written again reads differently.
const Text kEditRecord = "假|假|假|假|DejaVu Serif|12|0|16777215|extra";
const Text kTreeRecordText = "假|真|假|假|DejaVu Sans Mono|10|65280|0|extra";

class AppearanceTest : public MainWindowTest {
protected:
    void StartWithRecords() {
        WriteSettings("[格式]\r\n字体=" + kEditRecord + "\r\n[格式1]\r\n字体=" + kTreeRecordText +
                      "\r\n");
        Start();
    }
    void Choose(CommandId command) { Window().action(command)->trigger(); }
    std::string SettingsBytes() const { return quorvel::testing::ReadBytes(SettingsPath()); }
};

TEST_F(AppearanceTest, CancelChangesNothingAndWritesNothing) {
    StartWithRecords();
    const std::string before = SettingsBytes();
    const store::Appearance editBox = AppearanceOf(*Window().editBox().widget());
    const store::Appearance tree = AppearanceOf(*Window().tree().widget());

    for (const CommandId command :
         {CommandId::ChooseEditBoxFont, CommandId::ChooseTreeFont,
          CommandId::ChooseEditBoxBackground, CommandId::ChooseTreeBackground}) {
        dialogs_.ExpectCancel();
        Choose(command);
    }

    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_EQ(AppearanceOf(*Window().editBox().widget()), editBox);
    EXPECT_EQ(AppearanceOf(*Window().tree().widget()), tree);
    ASSERT_EQ(dialogs_.Shown().size(), 4U);
    EXPECT_EQ(dialogs_.Shown()[0].kind, quorvel::testing::DialogKind::Font);
    EXPECT_EQ(dialogs_.Shown()[2].kind, quorvel::testing::DialogKind::Colour);
}

// The dialog comes up filled with the control's font and text colour, its sample over the
// control's background; OK without a change writes the record again from the control.
TEST_F(AppearanceTest, OkWithoutChangesWritesTheRecordAgain) {
    StartWithRecords();
    dialogs_.ExpectFontUnchanged();
    Choose(CommandId::ChooseTreeFont);

    ASSERT_EQ(dialogs_.Shown().size(), 1U);
    const ui::FontChoice& shown = dialogs_.Shown()[0].font;
    EXPECT_EQ(shown.faceName, "DejaVu Sans Mono");
    EXPECT_EQ(shown.pointSize, 10);
    EXPECT_TRUE(shown.italic);
    EXPECT_FALSE(shown.bold);
    EXPECT_EQ(shown.textColour, 65280);
    EXPECT_EQ(dialogs_.Shown()[0].colour, 0);
    EXPECT_EQ(Setting(kTreeRecord), "假|真|假|假|DejaVu Sans Mono|10|65280|0");
    EXPECT_EQ(Setting(kEditBoxRecord), kEditRecord);
}

// Each style of the dialog lands in its own field, in the order bold, italic, strikeout,
// underline.
struct StyleCase {
    const char* name;
    bool ui::FontChoice::*style;
    Text record;
};

const StyleCase kStyleCases[] = {
    {"Bold", &ui::FontChoice::bold, "真|假|假|假|DejaVu Sans|14|255|16777215"},
    {"Italic", &ui::FontChoice::italic, "假|真|假|假|DejaVu Sans|14|255|16777215"},
    {"Strikeout", &ui::FontChoice::strikeout, "假|假|真|假|DejaVu Sans|14|255|16777215"},
    {"Underline", &ui::FontChoice::underline, "假|假|假|真|DejaVu Sans|14|255|16777215"},
};

class FontChoiceTest : public AppearanceTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FontChoiceTest, TheChosenFontIsAppliedAndRecorded) {
    const StyleCase& c = GetParam();
    StartWithRecords();
    ui::FontChoice chosen;
    chosen.faceName = "DejaVu Sans";
    chosen.pointSize = 14;
    chosen.textColour = 255;
    chosen.*c.style = true;
    dialogs_.ExpectFont(chosen);

    Choose(CommandId::ChooseEditBoxFont);

    EXPECT_EQ(Setting(kEditBoxRecord), c.record);
    const QWidget& editBox = *Window().editBox().widget();
    EXPECT_EQ(editBox.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(editBox.font().pointSize(), 14);
    EXPECT_EQ(editBox.font().bold(), chosen.bold);
    EXPECT_EQ(editBox.font().strikeOut(), chosen.strikeout);
    EXPECT_EQ(editBox.palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(Setting(kTreeRecord), kTreeRecordText);
}

INSTANTIATE_TEST_SUITE_P(Styles, FontChoiceTest, ::testing::ValuesIn(kStyleCases), CaseName());

TEST_F(AppearanceTest, ABackgroundIsRecordedWithTheControlsFontAndTextColour) {
    StartWithRecords();
    dialogs_.ExpectColour(0xFFFF00);
    Choose(CommandId::ChooseTreeBackground);

    ASSERT_EQ(dialogs_.Shown().size(), 1U);
    EXPECT_EQ(dialogs_.Shown()[0].colour, 0); // the tree's background, preselected
    EXPECT_EQ(Setting(kTreeRecord), "假|真|假|假|DejaVu Sans Mono|10|65280|16776960");
    EXPECT_EQ(Setting(kEditBoxRecord), kEditRecord);
    EXPECT_EQ(Window().tree().widget()->palette().color(QPalette::Base), QColor(0, 255, 255));

    dialogs_.ExpectColour(0x00FF00);
    Choose(CommandId::ChooseEditBoxBackground);
    EXPECT_EQ(dialogs_.Shown()[1].colour, 16777215);
    EXPECT_EQ(Setting(kEditBoxRecord), "假|假|假|假|DejaVu Serif|12|0|65280");
}

// What the user confirms in the dialogs is kept as it is, even text that cannot be seen: the
// sample showed it, and the user can choose again.
TEST_F(AppearanceTest, AChoiceOfTheTextColourAsBackgroundIsApplied) {
    StartWithRecords();
    dialogs_.ExpectColour(0);
    Choose(CommandId::ChooseEditBoxBackground);
    EXPECT_EQ(Setting(kEditBoxRecord), "假|假|假|假|DejaVu Serif|12|0|0");
    EXPECT_EQ(Window().editBox().widget()->palette().color(QPalette::Base), QColor(0, 0, 0));
}

// A record that would make the text unreadable at start-up keeps the control's own size, face or
// colours; the rest of it is applied.
struct BadRecordCase {
    const char* name;
    Text record;
    bool bold;        // the record's bold applied (a usable record)
    bool applied;     // the record's text colour applied
    const char* face; // nullptr: the control's own
    int pointSize;    // 0: the control's own
};

const BadRecordCase kBadRecords[] = {
    {"SizeZero", "真|假|假|假|DejaVu Serif|0|255|16777215", true, true, "DejaVu Serif", 0},
    {"NegativeSize", "真|假|假|假|DejaVu Serif|-4|255|16777215", true, true, "DejaVu Serif", 0},
    {"SizeWithoutDigits", "真|假|假|假|DejaVu Serif|大|255|16777215", true, true, "DejaVu Serif",
     0},
    {"FaceNotInstalled", "真|假|假|假|Quorvel Missing Face|12|255|16777215", true, true, nullptr,
     12},
    {"EmptyFace", "真|假|假|假||12|255|16777215", true, true, nullptr, 12},
    {"TextColourIsTheBackground", "真|假|假|假|DejaVu Serif|12|255|255", true, false,
     "DejaVu Serif", 12},
    // -1 and 16777216 draw as white and black: the same colours as 16777215 and 0.
    {"TextColourIsTheBackgroundBeyondTheLowBytes", "真|假|假|假|DejaVu Serif|12|-1|16777215", true,
     false, "DejaVu Serif", 12},
    {"BlackOnBlackWithATopByte", "真|假|假|假|DejaVu Serif|12|16777216|0", true, false,
     "DejaVu Serif", 12},
    {"SizeBeyondTheFontDialogs", "真|假|假|假|DejaVu Serif|10000|255|16777215", true, true,
     "DejaVu Serif", 0},
    {"ColoursWithoutDigits", "真|假|假|假|DejaVu Serif|12|黑|白", true, false, "DejaVu Serif", 12},
    {"SevenFields", "真|假|假|假|Quorvel Missing Face|0|255", false, false, nullptr, 0},
};

class BadRecordTest : public MainWindowTest, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(BadRecordTest, TheTextStaysReadable) {
    const BadRecordCase& c = GetParam();
    Start();
    const store::Appearance plain = AppearanceOf(*Window().editBox().widget());
    window_.reset();
    WriteSettings("[格式]\r\n字体=" + c.record + "\r\n");

    Start();

    const QWidget& editBox = *Window().editBox().widget();
    EXPECT_EQ(editBox.font().family(),
              c.face != nullptr ? QString::fromUtf8(c.face) : ui::DecodeForDisplay(plain.faceName));
    EXPECT_EQ(editBox.font().pointSize(), c.pointSize != 0 ? c.pointSize : plain.pointSize);
    EXPECT_EQ(editBox.font().bold(), c.bold);
    const QPalette& palette = editBox.palette();
    EXPECT_EQ(palette.color(QPalette::Text),
              c.applied ? QColor(255, 0, 0) : ui::ColourFromValue(plain.textColour));
    EXPECT_NE(palette.color(QPalette::Text), palette.color(QPalette::Base));
    // Nothing is written at start-up.
    EXPECT_EQ(Setting(kEditBoxRecord), c.record);
}

INSTANTIATE_TEST_SUITE_P(Records, BadRecordTest, ::testing::ValuesIn(kBadRecords), CaseName());

// The clock runs on while a modal font or colour dialog is open.
struct ModalCase {
    const char* name;
    CommandId command;
};

const ModalCase kModalCases[] = {
    {"FontDialog", CommandId::ChooseEditBoxFont},
    {"ColourDialog", CommandId::ChooseTreeBackground},
};

class ClockDuringDialogTest : public MainWindowTest,
                              public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ClockDuringDialogTest, TheClockTicksWhileTheDialogIsOpen) {
    dialogsInUse_ = nullptr; // Qt's own dialogs
    Start();
    Window().show();
    Window().UpdateClock();
    const Text before = Window().statusBar().ReadPane(2);
    bool dialogSeen = false;
    Text during;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || dialogSeen) {
            return;
        }
        dialogSeen = true;
        now_.second = 40;
        // The window's own timer writes the pane while the dialog's loop runs.
        WaitUntil([&] { return Window().statusBar().ReadPane(2) != before; });
        during = Window().statusBar().ReadPane(2);
        modal->close();
    });
    watcher.start(10);

    Window().action(GetParam().command)->trigger();

    EXPECT_TRUE(dialogSeen);
    EXPECT_NE(during, before);
    EXPECT_EQ(during, FormatClock(now_));
    EXPECT_EQ(Setting(kEditBoxRecord), "");
    EXPECT_EQ(Setting(kTreeRecord), "");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ClockDuringDialogTest, ::testing::ValuesIn(kModalCases),
                         CaseName());

} // namespace
} // namespace quorvel::app::testing
