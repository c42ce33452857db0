/*
 * Keeps the colour selection of the base canvas: a name or an index picks the current entry, and
 * reading a name outside the table gives null.
 */
#include "kernel/model/TwCanvas.h"

#include <cstring>

TwCanvas::TwCanvas() : names{"black", "blue", "red", "magenta", "green", "cyan", "yellow", "white"} { }

void TwCanvas::setColorName(const char* name, int /*unused*/)
{
    if (name == nullptr)
        return;
    for (int i = 0; i < kColorCount; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) {
            current = i;
            return;
        }
    }
}

int TwCanvas::setColorIndex(int index, int /*unused*/)
{
    if (index > last)
        index = last;
    current = index;
    return index;
}

const char* TwCanvas::colorName(int index) const
{
    // The pointer is into the stored string, so it must not outlive the canvas.
    return index >= 0 && index < kColorCount ? names[static_cast<std::size_t>(index)].c_str() : nullptr;
}
