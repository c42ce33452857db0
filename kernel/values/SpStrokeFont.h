// Stroke text: a character string turned into line segments from a glyph table. A glyph is
// a list of strokes, each four signed bytes (x1, y1, x2, y2) in font units of 8/50 drawing
// units. The table starts empty; callers register the glyphs they draw.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpLine3.h"

/// Sets the largest registered stroke count to 0 (the glyphs stay).
KQ_EXPORT void pm_stroke_font__reset();
/// Registers the glyph of code 0..127; the table takes ownership of strokes (allocated with
/// new[], 4 * count bytes) and frees the glyph's previous list. 1, or 0 (strokes not taken)
/// for a code outside 0..127.
KQ_EXPORT int pm_stroke_font__set_glyph(int code, int count, signed char* strokes);
/// Lines of the text from origin along the unit directions x and y: characters advance by 7
/// drawing units; horizontal alignment 1 or 2 and vertical alignment 1 or 2 shift the origin
/// back by half the text length (8 or 18 units a character) or by 8 or 18 units. Returns the
/// number of lines, which is also the size of lines.
KQ_EXPORT int pm_stroke_font__text_to_lines(const SpCoord3& origin, const char* text, int horizontal, int vertical,
                                            const SpCoord3& x, const SpCoord3& y, TpArray<SpLine3>& lines);
