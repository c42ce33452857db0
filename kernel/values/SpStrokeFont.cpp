/*
 * Stores glyph strokes in one global table and turns text into segments in two passes: the first
 * counts strokes to size the output, the second fills it while moving the pen. Glyphs must be
 * registered before the text is converted.
 */
#include "kernel/values/SpStrokeFont.h"

#include <cstring>

namespace {

constexpr int kCodes = 128;
constexpr double kUnit = 8.0 / 50.0;

struct Glyph {
    int count = 0;
    signed char* strokes = nullptr;
};

Glyph g_glyphs[kCodes];
int g_largestCount = 0;

} // namespace

void pm_stroke_font__reset()
{
    g_largestCount = 0;
}

int pm_stroke_font__set_glyph(int code, int count, signed char* strokes)
{
    if (code < 0 || code >= kCodes)
        return 0;
    Glyph& g = g_glyphs[code];
    delete[] g.strokes;
    g.strokes = strokes;
    // Null strokes force a count of 0, so drawing does not read through the pointer.
    g.count = count > 0 && strokes != nullptr ? count : 0;
    if (g.count > g_largestCount)
        g_largestCount = g.count;
    return 1;
}

int pm_stroke_font__text_to_lines(const SpCoord3& origin, const char* text, int horizontal, int vertical,
                                  const SpCoord3& x, const SpCoord3& y, TpArray<SpLine3>& lines)
{
    const int length = text == nullptr ? 0 : static_cast<int>(std::strlen(text));
    // The output is sized by the glyphs themselves, so that a reset of the largest count
    // cannot make it too small.
    int total = 0;
    for (int i = 0; i < length; ++i) {
        // The cast keeps bytes above 127 from becoming negative indices.
        const int code = static_cast<unsigned char>(text[i]);
        // This test must match the one in the drawing loop, or the output size would be wrong.
        if (code >= 1 && code < kCodes)
            total += g_glyphs[code].count;
    }
    SpCoord3 at = origin;
    // Three characters move the start back by 12 units here, or by 27 for alignment 2.
    if (horizontal == 1)
        at -= x * (length * 8.0 / 2.0);
    if (horizontal == 2)
        at -= x * (length * 18.0 / 2.0);
    if (vertical == 1)
        at -= y * 8.0;
    if (vertical == 2)
        at -= y * 18.0;
    lines.resize(total);
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const int code = static_cast<unsigned char>(text[i]);
        if (code >= 1 && code < kCodes) {
            const Glyph& g = g_glyphs[code];
            for (int k = 0; k < g.count; ++k) {
                const signed char* s = g.strokes + 4 * k;
                lines[n++] =
                    SpLine3(at + x * (s[0] * kUnit) + y * (s[1] * kUnit), at + x * (s[2] * kUnit) + y * (s[3] * kUnit));
            }
        }
        // Codes without a glyph still advance, which leaves a blank.
        at += x * 7.0;
    }
    return n;
}
