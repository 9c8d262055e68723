#pragma once

#include "ui/Dialogs.h"

#include <QColor>

// Colour values (ColourValue, beside the dialogs that pass them) as Qt colours, and back.
namespace quorvel::ui {

QColor ColourFromValue(ColourValue value);
ColourValue ValueOfColour(const QColor& colour);

} // namespace quorvel::ui
