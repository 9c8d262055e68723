/*
 * Builds a modal font dialog from a FontChoice and hands the edited choice back through Choice.
 * The constructor fills the face list, size box, four style boxes and colour list from the current
 * choice and lays them out. Only then does it connect each field's change signal to UpdateSample,
 * which rebuilds the sample label's font and palette from Choice. Choice reads the widgets back,
 * but it keeps the face it was given until the face list reports a change.
 */
#include "ui/FontDialog.h"

#include "ui/ByteCodec.h"
#include "ui/ColourValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

namespace quorvel::ui {
namespace {

constexpr int kSmallestSize = 1;
constexpr int kSwatchSize = 12;
constexpr int kSampleHeight = 70;
constexpr int kSampleWidth = 240;

struct NamedColour {
    const char* name;
    ColourValue value;
};

// The sixteen colours of the classic colour list.
constexpr std::array<NamedColour, 16> kColourList = {{
    {"黑色", 0x000000},
    {"褐红色", 0x000080},
    {"绿色", 0x008000},
    {"橄榄色", 0x008080},
    {"藏青色", 0x800000},
    {"紫色", 0x800080},
    {"深青色", 0x808000},
    {"灰色", 0x808080},
    {"银色", 0xC0C0C0},
    {"红色", 0x0000FF},
    {"酸橙色", 0x00FF00},
    {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000},
    {"紫红色", 0xFF00FF},
    {"水绿色", 0xFFFF00},
    {"白色", 0xFFFFFF},
}};

// A square of kSwatchSize pixels filled with the colour, used as the colour list's item icon.
QIcon Swatch(ColourValue colour) {
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(ColourFromValue(colour));
    return QIcon(swatch);
}

// The caption's & marks the key that toggles the box; the object name is separate from the
// caption.
QCheckBox* StyleBox(const char* caption, const char* name, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setChecked(checked);
    return box;
}

} // namespace

FontDialog::FontDialog(QWidget* parent, const FontChoice& current, ColourValue background)
    : QDialog(parent), background_(background), initialFace_(current.faceName) {
    setObjectName(QStringLiteral("字体对话框"));
    setWindowTitle(QStringLiteral("字体"));

    face_ = new QFontComboBox(this);
    face_->setObjectName(QStringLiteral("字体名"));
    face_->setFontFilters(QFontComboBox::ScalableFonts | QFontComboBox::NonScalableFonts);
    face_->setCurrentFont(QFont(DecodeForDisplay(current.faceName)));

    size_ = new QSpinBox(this);
    size_->setObjectName(QStringLiteral("大小"));
    // QSpinBox clamps setValue to this range, so a recorded size of 800 shows as 500, and Choice
    // then returns 500.
    size_->setRange(kSmallestSize, kLargestPointSize);
    size_->setValue(current.pointSize);

    bold_ = StyleBox("粗体(&B)", "粗体", current.bold, this);
    italic_ = StyleBox("斜体(&I)", "斜体", current.italic, this);
    strikeout_ = StyleBox("删除线(&K)", "删除线", current.strikeout, this);
    underline_ = StyleBox("下划线(&U)", "下划线", current.underline, this);

    colour_ = new QComboBox(this);
    colour_->setObjectName(QStringLiteral("颜色"));
    for (const NamedColour& entry : kColourList) {
        colour_->addItem(Swatch(entry.value), QString::fromUtf8(entry.name), entry.value);
    }
    // This runs before the colour list's signal is connected at the end of the constructor, so it
    // does not call UpdateSample while sample_ is still null.
    SelectColour(current.textColour);

    sample_ = new QLabel(QStringLiteral("AaBbYyZz 文字示例"), this);
    sample_->setObjectName(QStringLiteral("示例"));
    sample_->setAlignment(Qt::AlignCenter);
    // A large size is shown cut off instead of growing the dialog past the screen.
    sample_->setFixedHeight(kSampleHeight);
    sample_->setMinimumWidth(kSampleWidth);
    sample_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Without this the label would not paint the Window colour that UpdateSample sets, and the
    // sample would sit on the dialog's own background.
    sample_->setAutoFillBackground(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("字体(&F):"), face_);
    fields->addRow(QStringLiteral("大小(&S):"), size_);
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    fields->addRow(QStringLiteral("字形:"), styles);

    auto* effects = new QGroupBox(QStringLiteral("效果"), this);
    auto* effectsLayout = new QFormLayout(effects);
    auto* lines = new QHBoxLayout;
    lines->addWidget(strikeout_);
    lines->addWidget(underline_);
    effectsLayout->addRow(lines);
    effectsLayout->addRow(QStringLiteral("颜色(&C):"), colour_);

    auto* sampleBox = new QGroupBox(QStringLiteral("示例"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(sample_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(effects);
    layout->addWidget(sampleBox);
    layout->addWidget(buttons);

    // This is connected after setCurrentFont above, so filling the list does not count as a pick.
    // Only a change the user makes sets facePicked_.
    connect(face_, &QFontComboBox::currentFontChanged, this, [this] {
        facePicked_ = true;
        UpdateSample();
    });
    connect(size_, &QSpinBox::valueChanged, this, &FontDialog::UpdateSample);
    for (QCheckBox* box : {bold_, italic_, strikeout_, underline_}) {
        connect(box, &QCheckBox::toggled, this, &FontDialog::UpdateSample);
    }
    connect(colour_, &QComboBox::currentIndexChanged, this, &FontDialog::UpdateSample);
    // All signals are connected after every widget exists, because UpdateSample reads all of them.
    // This first call makes the sample match before any edit.
    UpdateSample();
}

// A colour outside the list is offered as one more entry, so that OK keeps it.
void FontDialog::SelectColour(ColourValue colour) {
    // findData returns the first entry holding this value. Each call with an unlisted value
    // appends another custom entry.
    int index = colour_->findData(colour);
    if (index < 0) {
        colour_->addItem(Swatch(colour), QStringLiteral("自定义"), colour);
        index = colour_->count() - 1;
    }
    colour_->setCurrentIndex(index);
}

FontChoice FontDialog::Choice() const {
    FontChoice choice;
    // Suppose the dialog opens on a face the system lacks. The list shows some other family, but
    // until the user picks one, OK returns the original bytes unchanged.
    choice.faceName = facePicked_ ? EncodeFromDisplay(face_->currentFont().family()) : initialFace_;
    choice.pointSize = size_->value();
    choice.bold = bold_->isChecked();
    choice.italic = italic_->isChecked();
    choice.strikeout = strikeout_->isChecked();
    choice.underline = underline_->isChecked();
    // This is the value stored as item data by addItem, either from the list or from the custom
    // entry.
    choice.textColour = colour_->currentData().value<ColourValue>();
    return choice;
}

void FontDialog::UpdateSample() {
    // The sample is built from the same Choice that OK returns, so what it shows is what the
    // caller will get.
    const FontChoice choice = Choice();
    QFont font(DecodeForDisplay(choice.faceName));
    font.setPointSize(choice.pointSize);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setStrikeOut(choice.strikeout);
    font.setUnderline(choice.underline);
    sample_->setFont(font);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, ColourFromValue(choice.textColour));
    // The background comes from the constructor and stays fixed; only the text colour follows the
    // list.
    palette.setColor(QPalette::Window, ColourFromValue(background_));
    sample_->setPalette(palette);
}

} // namespace quorvel::ui
