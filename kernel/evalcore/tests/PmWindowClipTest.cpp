// Segments, lines and rays clipped against an axis-parallel window.
#include "kernel/evalcore/PmWindowClip.h"

#include <gtest/gtest.h>

namespace {

// Checks clipping results against hand-computed end points, over one table of cases and several
// single calls. The cases of the first test share the window from (2, 2) to (5, 5), and the
// "reversed" row pins that the output keeps the direction of the input. The second test reuses one
// output array between calls, so its ASSERT lines stop the test before stale coordinates are
// compared.
TEST(PmWindowClip, Segments)
{
    struct Case {
        const char* what;
        double in[4];
        int result;
        double out[4];
    } cases[] = {
        {"diagonal", {0, 0, 10, 10}, 1, {2, 2, 5, 5}},         {"reversed", {10, 10, 0, 0}, 1, {5, 5, 2, 2}},
        {"inside", {3, 3, 4, 4.5}, 1, {3, 3, 4, 4.5}},         {"left of it", {0, 0, 1, 10}, 0, {-1, -1, -1, -1}},
        {"through two sides", {3, 0, 3, 10}, 1, {3, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with -1 so that the "left of it" case can show that a rejected segment leaves the
        // outputs untouched.
        double o[4] = {-1, -1, -1, -1};
        EXPECT_EQ(pm_clip__line_by_window(c.in[0], c.in[1], c.in[2], c.in[3], 2, 2, 5, 5, &o[0], &o[1], &o[2], &o[3]),
                  c.result);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(o[i], c.out[i]);
    }
    // (0, 4)-(4, 8) runs past the corner (2, 5) without entering: its outcodes share no bit.
    double o[4];
    EXPECT_EQ(pm_clip__line_by_window(0, 4, 4, 8, 2, 2, 5, 5, &o[0], &o[1], &o[2], &o[3]), 0);

    EXPECT_EQ(pm_clip__line_by_size(-5, 5, 5, 5, 10, 10, &o[0], &o[1], &o[2], &o[3]), 1);
    EXPECT_DOUBLE_EQ(o[0], 0);
    EXPECT_DOUBLE_EQ(o[1], 5);
    EXPECT_DOUBLE_EQ(o[2], 5);
    EXPECT_DOUBLE_EQ(o[3], 5);
    // Left of and above the window sets two bits, and right of and below it in the next check sets
    // the two others: 9 and 6 share no bit.
    EXPECT_EQ(pm_clip__outcode(-1, 6, 0, 0, 5, 5), 8 | 1);
    EXPECT_EQ(pm_clip__outcode_by_size(11, -1, 10, 10), 4 | 2);
}

TEST(PmWindowClip, LinesAndRays)
{
    double o[4];
    ASSERT_EQ(pm_clip__ray_to_window(1, 1, 2, 3, 10, 10, &o[0], &o[1], &o[2], &o[3]), 1);
    EXPECT_DOUBLE_EQ(o[0], 1);
    EXPECT_DOUBLE_EQ(o[1], 1);
    // From (1, 1) the ray climbs 2 for each 1 across, so it meets y = 10 at x = 1 + 9 / 2 = 5.5.
    EXPECT_DOUBLE_EQ(o[2], 5.5);
    EXPECT_DOUBLE_EQ(o[3], 10);
    ASSERT_EQ(pm_clip__ray_to_window(5, 5, 5, 2, 10, 10, &o[0], &o[1], &o[2], &o[3]), 1);
    EXPECT_DOUBLE_EQ(o[2], 5);
    EXPECT_DOUBLE_EQ(o[3], 0);
    EXPECT_EQ(pm_clip__ray_to_window(1, 1, 1, 1, 10, 10, &o[0], &o[1], &o[2], &o[3]), 0);

    // The line through (2, 1) and (4, 2) cuts the window from (0, 0) to (10, 5), in the
    // direction of the two points.
    ASSERT_EQ(pm_clip__line_through_window(4, 2, 2, 1, 10, 10, &o[0], &o[1], &o[2], &o[3]), 1);
    EXPECT_DOUBLE_EQ(o[0], 10);
    EXPECT_DOUBLE_EQ(o[1], 5);
    EXPECT_DOUBLE_EQ(o[2], 0);
    EXPECT_DOUBLE_EQ(o[3], 0);
    ASSERT_EQ(pm_clip__line_through_window(3, 4, 6, 4, 10, 10, &o[0], &o[1], &o[2], &o[3]), 1);
    EXPECT_DOUBLE_EQ(o[0], 0);
    EXPECT_DOUBLE_EQ(o[2], 10);
    EXPECT_EQ(pm_clip__line_through_window(-3, 4, -1, 6, 10, 10, &o[0], &o[1], &o[2], &o[3]), 0);
}

} // namespace
