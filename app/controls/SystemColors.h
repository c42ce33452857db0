// Colours of the owner-drawn controls: packed RGB values (red in the lowest byte, 0x00BBGGRR) as
// the program stores them, and the system colours the controls were drawn with, taken from the
// widget's palette.
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

/// The system colours by their old index.
enum SystemColor : int {
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};

[[nodiscard]] inline QColor FromPackedRgb(std::uint32_t packed)
{
    return QColor(static_cast<int>(packed & 0xFFu), static_cast<int>((packed >> 8) & 0xFFu),
                  static_cast<int>((packed >> 16) & 0xFFu));
}

[[nodiscard]] inline std::uint32_t ToPackedRgb(const QColor& colour)
{
    return static_cast<std::uint32_t>(colour.red()) | static_cast<std::uint32_t>(colour.green()) << 8 |
           static_cast<std::uint32_t>(colour.blue()) << 16;
}

/// The palette colour that stands for system colour `index`: 15 button face, 16 dark, 17 the
/// disabled text, 18 button text, 20 light, 21 shadow, 22 midlight; black for any other index.
[[nodiscard]] QColor GetSysColor(const QPalette& palette, int index);
