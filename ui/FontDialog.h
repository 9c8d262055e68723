#pragma once

#include "ui/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

namespace quorvel::ui {

// The largest size in points the font dialog offers: a recorded size beyond it was not chosen
// there and is not applied.
inline constexpr int kLargestPointSize = 500;

// The font dialog: face, size in points, bold, italic, strikeout, underline and a text colour,
// with a sample of the text in the chosen font and colours over the control's background. Qt's own
// font dialog has no colour field. Owns its child widgets; the caller owns the dialog for one use.
class FontDialog final : public QDialog {
    Q_OBJECT
public:
    FontDialog(QWidget* parent, const FontChoice& current, ColourValue background);

    FontChoice Choice() const;

private:
    void SelectColour(ColourValue colour);
    void UpdateSample();

    QFontComboBox* face_ = nullptr;
    QSpinBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* strikeout_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* colour_ = nullptr;
    QLabel* sample_ = nullptr;
    ColourValue background_ = 0xFFFFFF;
    // The face the dialog was filled with, given back as it was until another one is picked: the
    // list shows a stand-in for a face it does not hold.
    Text initialFace_;
    bool facePicked_ = false;
};

} // namespace quorvel::ui
