// Grid interpolation, scalar grid elevation and patch boundaries.
#include "kernel/evalcore/PmPatchGrid.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(PmPatchGrid, InterpolationRecoversTheNet)
{
    const double quad[12] = {0, 0, 0, 0, 1, 2, 1, 0, 3, 1, 1, 4};
    double out[12];
    ASSERT_EQ(pm_bezier_patch__interpolate_grid(quad, 2, 2, out), 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_DOUBLE_EQ(out[k], quad[k]);

    Bump b(0.7);
    b.p[3 * 5] += 0.1; // not symmetric
    double grid[48], net[48];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            pm_bezier_patch__point(b.p, 4, 4, i / 3.0, j / 3.0, grid + 3 * (4 * i + j));
    }
    ASSERT_EQ(pm_bezier_patch__interpolate_grid(grid, 4, 4, net), 0);
    for (int k = 0; k < 48; ++k)
        EXPECT_NEAR(net[k], b.p[k], 1e-12);
    EXPECT_EQ(pm_bezier_patch__interpolate_grid(grid, 17, 1, net), -1);
}

TEST(PmPatchGrid, ElevationBoundariesAndJoins)
{
    const double s[4] = {0, 2, 1, 2}; // 2 x 2: rows (0, 2) and (1, 2)
    double u[6], w[6];
    ASSERT_EQ(pm_scalar_grid__elevate_u(s, 2, 2, u), 0);
    const double eu[6] = {0, 2, 0.5, 2, 1, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(u[k], eu[k]);
    ASSERT_EQ(pm_scalar_grid__elevate_w(s, 2, 2, w), 0);
    const double ew[6] = {0, 1, 2, 1, 1.5, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(w[k], ew[k]);

    Bump b(0.3);
    double pts[12], legs[12];
    ASSERT_EQ(pm_bezier_patch__boundary(b.p, 4, 4, 2, 1, pts, legs), 0);
    EXPECT_EQ(pts[3 * 2 + 0], 2.0 / 3.0); // P(2, 3)
    EXPECT_EQ(pts[3 * 2 + 1], 1.0);
    EXPECT_DOUBLE_EQ(legs[3 * 2 + 1], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(legs[3 * 2 + 2], -0.3);
    EXPECT_EQ(pm_bezier_patch__boundary(b.p, 4, 4, 4, 1, pts, legs), -1);

    // Join in u: B starts where A ends, one point nudged.
    Bump a(0.3), next(0.3);
    for (int k = 0; k < 48; k += 3)
        next.p[k] += 1.0;
    next.p[3 * 1 + 2] = 0.5;
    Bump keep = next;
    pm_bezier_patch__join_boundaries(a.p, next.p, 4, 4, 0, 1, 0);
    EXPECT_EQ(next.p[5], 0.5); // apply off: nothing moves
    pm_bezier_patch__join_boundaries(a.p, next.p, 4, 4, 0, 2, 1);
    EXPECT_DOUBLE_EQ(next.p[5], 0.25);
    EXPECT_DOUBLE_EQ(a.p[3 * 13 + 2], 0.25);
    for (int k = 6; k < 48; ++k)
        EXPECT_EQ(next.p[k], keep.p[k]);
}

} // namespace
