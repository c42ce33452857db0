// Projection of a point onto a patch and the patch pick.
#include "kernel/evalcore/PmPatchPick.h"

#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Flat bicubic net over the unit square at height z.
struct Flat {
    double p[48];
    explicit Flat(double z)
    {
        Bump b(0.0);
        // Coordinates are packed x, y, z, so index k % 3 == 2 is a height; x and y keep the bump
        // net's even spacing.
        for (int k = 0; k < 48; ++k)
            p[k] = k % 3 == 2 ? z : b.p[k];
    }
};

TEST(PmPatchPick, FlatPatchTargetsAndLimits)
{
    Flat f(1.0);
    const double rect[4] = {2, 3, 4, 7};
    Pm_project_a_point pick;
    pick.aperture = 1e-6;
    pick.leaf_size = 0.05;
    pick.target[0] = 0.3;
    pick.target[1] = 0.7;
    double uw[2] = {-1, -1}, point[3] = {-1, -1, -1};
    ASSERT_EQ(pm_bezier_patch__pick(f.p, 4, 4, rect, pick, uw, point), 1);
    EXPECT_NEAR(point[0], 0.3, 1e-12);
    EXPECT_NEAR(point[1], 0.7, 1e-12);
    EXPECT_DOUBLE_EQ(point[2], 1.0);
    // The rectangle is ordered low u, low w, high u, high w: 2 + 0.3 * (4 - 2) = 2.6 and 3 + 0.7 *
    // (7 - 3) = 5.8.
    EXPECT_NEAR(uw[0], 2.6, 1e-6);
    EXPECT_NEAR(uw[1], 5.8, 1e-6);

    Pm_project_a_point outside = pick;
    outside.target[0] = 1.5;
    EXPECT_EQ(pm_bezier_patch__pick(f.p, 4, 4, rect, outside, uw, point), -1);
    Pm_project_a_point high = pick;
    high.use_lower_limit = 1;
    // The whole patch lies at z = 1, below this limit, so the target that hit before now finds
    // nothing.
    high.lower_limit = 2.0;
    EXPECT_EQ(pm_bezier_patch__pick(f.p, 4, 4, rect, high, uw, point), -1);
    EXPECT_EQ(pm_bezier_patch__pick(f.p, 1, 48, rect, pick, uw, point), -1);
}

TEST(PmPatchPick, HighestOfABumpAndTheFoldTest)
{
    Bump b(0.6);
    const double rect[4] = {0, 0, 1, 1};
    Pm_project_a_point pick;
    pick.aperture = 1e-7;
    pick.leaf_size = 0.01;
    pick.target[0] = 0.5;
    pick.target[1] = 0.5;
    double uw[2], point[3];
    ASSERT_EQ(pm_bezier_patch__pick(b.p, 4, 4, rect, pick, uw, point), 1);
    // At the middle the four raised inner points carry weight (3/8 + 3/8)^2 = 0.5625, giving a
    // height of 0.3375.
    EXPECT_NEAR(point[2], 0.6 * 0.5625, 1e-9);
    EXPECT_EQ(pm_bezier_patch__fold_test_xy(b.p, 4, 4), -1);
    // Fold the net over itself in x: its projection can fold.
    double folded[48];
    for (int k = 0; k < 48; ++k)
        folded[k] = b.p[k];
    // Moves the x of net point (2, 0) from 2/3 to -0.5, so x along that row of points runs 0, 1/3,
    // -0.5, 1 and turns back.
    folded[3 * (4 * 2 + 0)] = -0.5;
    EXPECT_EQ(pm_bezier_patch__fold_test_xy(folded, 4, 4), 1);
}

TEST(PmPatchProject, FeetAndClampedEdges)
{
    Bump b(0.3);
    const double q[3] = {0.3, 0.6, 0.05}, start[2] = {0.5, 0.5};
    double uw[2], point[3];
    const double d = pm_bezier_patch__project_point(b.p, 4, 4, start, q, 1e-9, uw, point);
    const double gap[3] = {point[0] - q[0], point[1] - q[1], point[2] - q[2]};
    EXPECT_NEAR(d, std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]), 1e-15);
    // The patch point at u = 0.3, w = 0.6 has height 0.3 * 0.63 * 0.72, about 0.136, so the
    // nearest point is at most about 0.086 away.
    EXPECT_LT(d, 0.2);

    // Beyond the edge u = 0: u stays there and w settles on the point's y.
    const double beyond[3] = {-0.5, 0.4, 0.0}, onEdge[2] = {0.0, 0.9};
    pm_bezier_patch__project_point(b.p, 4, 4, onEdge, beyond, 1e-9, uw, point);
    EXPECT_EQ(uw[0], 0.0);
    // The bump vanishes on this edge, leaving the straight line y = w, so the nearest w equals the
    // point's y despite the start at 0.9.
    EXPECT_NEAR(uw[1], 0.4, 1e-9);
}

} // namespace
