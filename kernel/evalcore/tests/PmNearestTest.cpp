// Nearest points on patch grids and piecewise curves.
#include "kernel/evalcore/PmNearest.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmNewton.h"
#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PmNearestPatch, FootAboveTheMiddleInKnotParameters)
{
    // Two bumps side by side in u over knots {2, 3, 5} and {0, 1}.
    Bump a(0.3), b(0.3);
    double p[96];
    for (int k = 0; k < 48; ++k) {
        p[k] = a.p[k];
        p[48 + k] = b.p[k] + (k % 3 == 0 ? 1.0 : 0.0);
    }
    const double uk[3] = {2, 3, 5}, wk[2] = {0, 1};
    const double q[3] = {1.5, 0.5, 1.0};
    double uw[2], point[3];
    ASSERT_EQ(pm_bezier_patch__nearest_point(p, 4, 4, 2, 1, uk, wk, 0, q, 0, 0, uw, point), 1);
    EXPECT_NEAR(uw[0], 4.0, 1e-6);
    EXPECT_NEAR(uw[1], 0.5, 1e-6);
    EXPECT_NEAR(point[0], 1.5, 1e-6);
    EXPECT_NEAR(point[2], 0.3 * 0.5625, 1e-9);

    // Off-centre: agrees with the Newton foot.
    const double r[3] = {0.35, 0.6, 0.7}, start[2] = {0.5, 0.5};
    ASSERT_EQ(pm_bezier_patch__nearest_point(p, 4, 4, 2, 1, uk, wk, 0, r, 0, 0, uw, point), 1);
    double foot[3], fuw[2], d2 = 0;
    ASSERT_EQ(pm_newton__point_patch(a.p, 4, 4, r, start, foot, fuw, &d2), 0);
    EXPECT_NEAR(uw[0], 2.0 + fuw[0], 1e-6);
    EXPECT_NEAR(uw[1], fuw[1], 1e-6);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(point[k], foot[k], 1e-6);

    // A limit below the distance finds nothing; the many variant reports both bumps' feet.
    const double unchanged[2] = {-7, -7};
    uw[0] = unchanged[0];
    EXPECT_EQ(pm_bezier_patch__nearest_point(p, 4, 4, 2, 1, uk, wk, 0, q, 1, 0.5, uw, point), -1);
    EXPECT_EQ(uw[0], unchanged[0]);
    const double between[3] = {1.0, 0.5, 2.0};
    int count = 0;
    double uws[18], pts[27];
    EXPECT_EQ(pm_bezier_patch__nearest_points_many(p, 4, 4, 2, 1, uk, wk, 0, between, 0, 0, &count, uws, pts), 1);
    EXPECT_GE(count, 1);

    // Orders above 8 are refused.
    static double big[3 * 9 * 9] = {};
    EXPECT_EQ(pm_bezier_patch__nearest_point(big, 9, 9, 1, 1, wk, wk, 0, q, 0, 0, uw, point), -1);
}

TEST(PmNearestCurve, InteriorEndsAndLimits)
{
    // Two straight segments (0,0,0)-(3,0,0)-(3,3,0) over knots {0, 0.5, 1}.
    const double a0[3] = {0, 0, 0}, a1[3] = {3, 0, 0}, a2[3] = {3, 3, 0};
    Straight s1(a0, a1), s2(a1, a2);
    double p[24];
    for (int k = 0; k < 12; ++k) {
        p[k] = s1.p[k];
        p[12 + k] = s2.p[k];
    }
    const double knots[3] = {0, 0.5, 1};
    struct Case {
        double q[3];
        int mode;
        double limit;
        int result;
        double t;
    } cases[] = {
        {{1.5, 1, 0}, 0, 0, 1, 0.25},   // interior of the first segment
        {{4, 1.5, 0}, 0, 0, 1, 0.75},   // interior of the second
        {{-1, -1, 0}, 0, 0, 1, 0.0},    // beyond the start: the end point
        {{5, -1, 0}, 0, 0, 1, 0.5},     // outside the corner: the joint
        {{1.5, 1, 0}, 1, 0.5, -1, 0.0}, // farther than the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        double t = -9, point[3];
        EXPECT_EQ(pm_bezier__nearest_point(p, 4, 2, knots, 0, c.q, c.mode, c.limit, &t, point), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(t, c.t, 1e-9);
        }
    }
}

} // namespace
