#pragma once

#include "store/FontRecord.h"

class QWidget;

namespace quorvel::ui {
class Dialogs;
}

namespace quorvel::app {

// The four commands of 格式(&G): the font with its text colour, and the background colour, of the
// edit box and of the tree. After every confirmed choice the control's whole appearance is written
// as its FontRecord; a cancelled dialog changes nothing and writes nothing.
//
// Owns nothing: borrows the settings file, the dialogs and the two controls, all of which the main
// window owns and keeps longer.
class AppearanceCommands {
public:
    AppearanceCommands(store::Settings& settings, ui::Dialogs& dialogs, QWidget& editBox,
                       QWidget& tree)
        : settings_(settings), dialogs_(dialogs), editBox_(editBox), tree_(tree) {}

    void ChooseFontFor(store::FontTarget target);
    void ChooseBackgroundFor(store::FontTarget target);

private:
    QWidget& ControlOf(store::FontTarget target);
    void Apply(store::FontTarget target, const store::Appearance& appearance);

    store::Settings& settings_;
    ui::Dialogs& dialogs_;
    QWidget& editBox_;
    QWidget& tree_;
};

} // namespace quorvel::app
