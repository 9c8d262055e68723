/*
 * Turns the font and background commands for the edit box and the tree into dialog round trips.
 * The control's current appearance is read and its font fields or background colour are offered to
 * a dialog. A confirmed answer is merged back into that appearance, applied to the control and
 * saved as the target's font record. FontChoiceOf and WithFont copy the same seven fields in
 * opposite directions, so a font choice leaves every other field, such as the background colour,
 * untouched.
 */
#include "app/AppearanceCommands.h"

#include "app/WidgetAppearance.h"
#include "ui/Dialogs.h"

#include <optional>

namespace quorvel::app {
namespace {

ui::FontChoice FontChoiceOf(const store::Appearance& appearance) {
    ui::FontChoice choice;
    choice.faceName = appearance.faceName;
    choice.pointSize = appearance.pointSize;
    choice.bold = appearance.bold;
    choice.italic = appearance.italic;
    choice.strikeout = appearance.strikeout;
    choice.underline = appearance.underline;
    choice.textColour = appearance.textColour;
    return choice;
}

// Takes the appearance by value and returns the altered copy, so the caller's copy stays as it was
// read.
store::Appearance WithFont(store::Appearance appearance, const ui::FontChoice& choice) {
    appearance.faceName = choice.faceName;
    appearance.pointSize = choice.pointSize;
    appearance.bold = choice.bold;
    appearance.italic = choice.italic;
    appearance.strikeout = choice.strikeout;
    appearance.underline = choice.underline;
    appearance.textColour = choice.textColour;
    return appearance;
}

} // namespace

QWidget& AppearanceCommands::ControlOf(store::FontTarget target) {
    // Any target other than EditBox selects the tree.
    return target == store::FontTarget::EditBox ? editBox_ : tree_;
}

// The record is written even when the choice equals what the control had: what the user confirms
// is what the next start shows.
void AppearanceCommands::Apply(store::FontTarget target, const store::Appearance& appearance) {
    QWidget& control = ControlOf(target);
    ApplyAppearance(control, appearance);
    // Saves what AppearanceOf reads back from the control after the change, not the appearance
    // that was asked for.
    store::SaveFontRecord(settings_, target, AppearanceOf(control));
}

void AppearanceCommands::ChooseFontFor(store::FontTarget target) {
    const store::Appearance current = AppearanceOf(ControlOf(target));
    const std::optional<ui::FontChoice> chosen =
        dialogs_.AskFont(FontChoiceOf(current), current.backgroundColour);
    if (!chosen) {
        return;
    }
    // A cancelled dialog has already returned above, so nothing is applied or saved. Only the font
    // fields and the text colour change here; the background colour comes from current.
    Apply(target, WithFont(current, *chosen));
}

void AppearanceCommands::ChooseBackgroundFor(store::FontTarget target) {
    store::Appearance appearance = AppearanceOf(ControlOf(target));
    const std::optional<ui::ColourValue> chosen = dialogs_.AskColour(appearance.backgroundColour);
    if (!chosen) {
        return;
    }
    appearance.backgroundColour = *chosen;
    Apply(target, appearance);
}

} // namespace quorvel::app
