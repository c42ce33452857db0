// Stroke text from registered glyphs.
#include "kernel/values/SpStrokeFont.h"

#include <gtest/gtest.h>

namespace {

TEST(SpStrokeFont, TextToLines)
{
    // 'A': two strokes; 'B': one. Font units are 8/50 of a drawing unit.
    signed char* a = new signed char[8]{0, 0, 25, 50, 25, 50, 50, 0};
    signed char* b = new signed char[4]{0, 0, 0, 50};
    EXPECT_EQ(pm_stroke_font__set_glyph('A', 2, a), 1);
    EXPECT_EQ(pm_stroke_font__set_glyph('B', 1, b), 1);
    signed char none[4] = {};
    EXPECT_EQ(pm_stroke_font__set_glyph(200, 1, none), 0);

    const SpCoord3 origin(10, 20, 0), x(1, 0, 0), y(0, 1, 0);
    TpArray<SpLine3> lines;
    ASSERT_EQ(pm_stroke_font__text_to_lines(origin, "AB?", 0, 0, x, y, lines), 3);
    ASSERT_EQ(lines.arraySize(), 3);
    EXPECT_DOUBLE_EQ(lines[0].e.xcd(), 14);
    EXPECT_DOUBLE_EQ(lines[0].e.ycd(), 28);
    EXPECT_DOUBLE_EQ(lines[2].s.xcd(), 17); // the second character starts 7 units on
    EXPECT_DOUBLE_EQ(lines[2].e.ycd(), 28);

    // Centred alignments move the origin back by half the text and by 8 units.
    ASSERT_EQ(pm_stroke_font__text_to_lines(origin, "B", 1, 1, x, y, lines), 1);
    EXPECT_DOUBLE_EQ(lines[0].s.xcd(), 6);
    EXPECT_DOUBLE_EQ(lines[0].s.ycd(), 12);

    // After a reset the output is still sized by the glyphs.
    pm_stroke_font__reset();
    EXPECT_EQ(pm_stroke_font__text_to_lines(origin, "AAB", 0, 0, x, y, lines), 5);
    EXPECT_EQ(lines.arraySize(), 5);
}

} // namespace
