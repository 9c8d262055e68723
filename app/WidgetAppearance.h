#pragma once

#include "store/FontRecord.h"

class QWidget;

// A control's font and colours as a FontRecord's Appearance, and back. The text colour is the
// palette's Text role, the background its Base role; colour values hold red in the low byte,
// then green, then blue.
namespace quorvel::app {

store::Appearance AppearanceOf(const QWidget& widget);
void ApplyAppearance(QWidget& widget, const store::Appearance& appearance);

// A record read back at start-up, made safe to show: a size below 1 point, a face that is not
// installed, or a text colour equal to the background (text that cannot be seen), keeps the
// control's current one. What the user chooses in the dialogs is applied as it is.
store::Appearance ReadableAppearance(store::Appearance decoded, const store::Appearance& current);

} // namespace quorvel::app
