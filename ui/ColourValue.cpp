/*
 * Converts a ColourValue to a QColor and back, with each channel shifted into or out of its own
 * byte.
 */
#include "ui/ColourValue.h"

namespace quorvel::ui {

QColor ColourFromValue(ColourValue value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

ColourValue ValueOfColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    // For example, red 1, green 2 and blue 3 pack to 0x030201, and the top byte stays 0.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

} // namespace quorvel::ui
