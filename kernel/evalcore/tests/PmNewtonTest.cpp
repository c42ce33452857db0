// Newton refiners, the sequence accelerator and the fine-mode tolerance.
#include "kernel/evalcore/PmNewton.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"

#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kUnitRange[2] = {0.0, 1.0};

TEST(PmNewtonAccelerate, Sequences)
{
    struct Case {
        double x[6];
        int k;
        double expected;
    } cases[] = {
        {{1, 0.5, 0.25, 0.125}, 4, 0.0}, // geometric: the first level finds the limit
        {{1, 0.5, 0.25}, 3, 0.25},       // too short: the last value
        {{1, 2, 1, 5}, 4, 5.0},          // first entry equals the next-to-last
        {{3, 3.1, 3.11, 3.111, 3.1111}, 5, 3.0 + 1.0 / 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        double out = -1;
        EXPECT_EQ(pm_newton__accelerate(c.x, c.k, out), 0);
        EXPECT_NEAR(out, c.expected, 1e-12);
    }
}

TEST(PmNewtonTolerance, FineModeScalesWithAFloor)
{
    EXPECT_EQ(pm_tolerance__fine_scaled(0.01), 0.01);
    pm_tolerance__set_fine_mode(1);
    EXPECT_DOUBLE_EQ(pm_tolerance__fine_scaled(0.01), 0.0004);
    EXPECT_EQ(pm_tolerance__fine_scaled(1e-5), 1e-6);
    pm_tolerance__set_fine_mode(0);
    EXPECT_EQ(pm_tolerance__fine_scaled(1e-5), 1e-5);
}

TEST(PmNewtonCurvePatch, CrossingAndNearEnds)
{
    Bump s(0.0);
    struct Case {
        double a[3], b[3], start[3];
        int status;
        double t;
    } cases[] = {
        {{0.4, 0.6, -1}, {0.4, 0.6, 1}, {0.5, 0.5, 0.3}, 0, 0.5},
        {{0.4, 0.6, 1}, {0.4, 0.6, 0.001}, {0.5, 0.5, 0.9}, 4, 1.0}, // ends just above
        {{0.4, 0.6, 0.001}, {0.4, 0.6, 1}, {0.5, 0.5, 0.1}, 5, 0.0}, // starts just above
        {{0.4, 0.6, 1}, {0.4, 0.6, 0.5}, {0.5, 0.5, 0.5}, 3, 1.0},   // stays well apart
        {{1.4, 0.6, -1}, {1.4, 0.6, 1}, {0.5, 0.5, 0.5}, 3, 0.5},    // crossing off the patch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Straight curve(c.a, c.b);
        double mid[3], params[3], sp[3], cp[3], d2 = -1;
        const int status = pm_newton__curve_patch(0, s.p, 4, 4, kUnitRange, kUnitRange, curve.p, 4, kUnitRange, c.start,
                                                  mid, params, sp, cp, &d2);
        EXPECT_EQ(status, c.status);
        EXPECT_NEAR(params[2], c.t, 1e-9);
        if (c.status != 3 || c.a[0] < 1) {
            EXPECT_NEAR(params[0], 0.4, 1e-9);
            EXPECT_NEAR(params[1], 0.6, 1e-9);
        } else {
            EXPECT_EQ(params[0], 1.0); // clamped to the patch's edge
        }
    }
}

TEST(PmNewtonPointPatch, FootAboveTheMiddleAndAtACorner)
{
    Bump s(0.3);
    const double above[3] = {0.5, 0.5, 1.0}, start[2] = {0.3, 0.7};
    double sp[3], uw[2], d2 = -1;
    ASSERT_EQ(pm_newton__point_patch(s.p, 4, 4, above, start, sp, uw, &d2), 0);
    EXPECT_NEAR(uw[0], 0.5, 1e-10);
    EXPECT_NEAR(uw[1], 0.5, 1e-10);
    EXPECT_NEAR(sp[2], 0.3 * 0.5625, 1e-12); // inner weight at the middle: (3/8 + 3/8)^2
    EXPECT_NEAR(d2, (1 - 0.16875) * (1 - 0.16875), 1e-12);

    // An off-centre point: the foot is perpendicular (gradient zero).
    const double off[3] = {0.3, 0.6, 0.8};
    ASSERT_EQ(pm_newton__point_patch(s.p, 4, 4, off, start, sp, uw, &d2), 0);
    double table[12];
    ASSERT_EQ(pm_bezier_patch__derivatives(s.p, 4, 4, uw[0], uw[1], table, 1, 1), 0);
    double gap[3] = {sp[0] - off[0], sp[1] - off[1], sp[2] - off[2]};
    EXPECT_NEAR(gap[0] * table[6] + gap[1] * table[7] + gap[2] * table[8], 0.0, 1e-12);
    EXPECT_NEAR(gap[0] * table[3] + gap[1] * table[4] + gap[2] * table[5], 0.0, 1e-12);

    const double corner[3] = {-0.2, 1.3, 0.2}, nearCorner[2] = {0.2, 0.8};
    ASSERT_EQ(pm_newton__point_patch(s.p, 4, 4, corner, nearCorner, sp, uw, &d2), 0);
    EXPECT_EQ(uw[0], 0.0);
    EXPECT_EQ(uw[1], 1.0);
}

TEST(PmNewtonCurveCurve, CrossingSkewAndParallel)
{
    const double a0[3] = {-1, 0, 0}, a1[3] = {1, 0, 0};
    Straight c1(a0, a1);
    struct Case {
        double b0[3], b1[3];
        int status;
        double dist;
    } cases[] = {
        {{0.2, -1, 0}, {0.2, 1, 0}, 0, 0.0},
        {{0.2, -1, 0.1}, {0.2, 1, 0.1}, 3, 0.1},
        {{-1, 1, 0}, {1, 1, 0}, -1, 0.0}, // parallel: singular
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Straight c2(c.b0, c.b1);
        const double start[2] = {0.3, 0.8};
        double p1[3], p2[3], st[2] = {-9, -9}, dist = -1;
        const int status =
            pm_newton__curve_curve(0, c1.p, 4, kUnitRange, c2.p, 4, kUnitRange, start, p1, p2, st, &dist);
        EXPECT_EQ(status, c.status);
        if (status >= 0) {
            EXPECT_NEAR(st[0], 0.6, 1e-9);
            EXPECT_NEAR(st[1], 0.5, 1e-9);
            EXPECT_NEAR(dist, c.dist, 1e-9);
        } else {
            EXPECT_EQ(st[0], -9.0); // nothing written
        }
        const int one = 0;
        const int plain =
            pm_newton__curve_curve_plain(&one, c1.p, 4, kUnitRange, c2.p, 4, kUnitRange, start, p1, p2, st, &dist);
        EXPECT_EQ(plain, c.status);
    }
}

TEST(PmNewtonOthers, LineSegmentPlaneZAndView)
{
    Bump s(0.3);
    const double a[3] = {0.5, 0.5, -1}, b[3] = {0.5, 0.5, 1};
    const double start[3] = {0.4, 0.4, 0.2};
    double mid[3], params[3], sp[3], lp[3], ok[3] = {9, 9, 9};
    EXPECT_EQ(pm_newton__line_patch(s.p, 4, 4, kUnitRange, kUnitRange, a, b, kUnitRange, start, mid, params, sp, lp),
              0);
    EXPECT_NEAR(mid[2], 0.16875, 1e-9);
    EXPECT_NEAR(params[2], 0.584375, 1e-9);
    EXPECT_EQ(pm_newton__segment_patch(s.p, 4, 4, kUnitRange, kUnitRange, a, b, kUnitRange, start, ok, params, sp, lp),
              0);
    EXPECT_NEAR(ok[2], 0.16875, 1e-9);

    // Plane z = 0: a curve through it, and one that starts on it.
    const double c[12] = {0, 0, -1, 1, 0, -0.5, 2, 0, 0.5, 3, 0, 1};
    double point[3], t = -1, z = -1;
    EXPECT_EQ(pm_newton__curve_plane_z(0, c, 4, kUnitRange, 0.2, point, &t, &z), 0);
    EXPECT_NEAR(point[2], 0.0, 1e-8);
    const double onPlane[12] = {0, 0, 1e-7, 1, 0, 0.5, 2, 0, 0.7, 3, 0, 1};
    const double range[2] = {0.25, 1.0};
    EXPECT_EQ(pm_newton__curve_plane_z(0, onPlane, 4, range, 0.7, point, &t, &z), 3);
    EXPECT_EQ(t, 0.25);

    // Seen from the origin, a line at height 1 runs highest where it passes closest.
    const double line[6] = {-1, 1, 1, 1, 1, 1};
    EXPECT_EQ(pm_newton__curve_view_extremum(line, 2, kUnitRange, 0.3, point, &t), -3);
    const double arch[9] = {-1, 2, 0, 0, 2, 2, 1, 2, 0};
    EXPECT_EQ(pm_newton__curve_view_extremum(arch, 3, kUnitRange, 0.3, point, &t), 0);
    EXPECT_NEAR(t, 0.5, 1e-9);
}

// Closest approach of two cubics on the pairs where Newton is weakest: a tangent touch (a double
// root of the distance), a start on the answer, a start where one curve's tangent runs along the
// other, and a pair that never meets. Whatever the status, a success is a real meeting: the
// points written are the curves at the parameters written, and they coincide; a pair that never
// meets is never reported as met.
TEST(PmNewtonCurveCurve, DegenerateStartsAndDoubleRoots)
{
    // x = 2t - 1, y = (2t - 1)^2 + lift, as a cubic.
    auto parabola = [](double lift, double* p) {
        const double q[12] = {-1, 1, 0, -1.0 / 3, -1.0 / 3, 0, 1.0 / 3, -1.0 / 3, 0, 1, 1, 0};
        for (int i = 0; i < 12; ++i)
            p[i] = q[i] + (i % 3 == 1 ? lift : 0.0);
    };
    const double a0[3] = {-1, 0, 0}, a1[3] = {1, 0, 0};
    const Straight line(a0, a1);
    const struct {
        const char* name;
        double lift, start[2];
        int status; // 3: no meeting, or the stationary point Newton is drawn to
    } cases[] = {
        {"touch, start near", 0.0, {0.45, 0.55}, 0},
        {"touch, start on the answer", 0.0, {0.5, 0.5}, 0},
        {"touch, start far", 0.0, {0.05, 0.9}, 0},
        {"crossing, start near", -0.25, {0.72, 0.76}, 0},
        {"crossing, start on the answer", -0.25, {0.75, 0.75}, 0},
        {"crossing, start near the vertex", -0.25, {0.45, 0.55}, 3},
        {"apart by 1e-3", 1e-3, {0.5, 0.5}, 3},
        {"apart by 1", 1.0, {0.2, 0.7}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double curve[12];
        parabola(c.lift, curve);
        double p1[3], p2[3], st[2] = {-9, -9}, dist = -1;
        const int status =
            pm_newton__curve_curve(0, curve, 4, kUnitRange, line.p, 4, kUnitRange, c.start, p1, p2, st, &dist);
        if (status < 0) {
            EXPECT_EQ(st[0], -9.0); // nothing written
            EXPECT_NE(c.status, 0) << "a meeting reported as a singular system";
            continue;
        }
        ASSERT_TRUE(std::isfinite(dist));
        double e1[3], e2[3];
        pm_bezier__point(curve, 4, st[0], e1);
        pm_bezier__point(line.p, 4, st[1], e2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p1[k], e1[k], 1e-12);
            EXPECT_NEAR(p2[k], e2[k], 1e-12);
        }
        EXPECT_NEAR(dist, std::hypot(e1[0] - e2[0], e1[1] - e2[1], e1[2] - e2[2]), 1e-12);
        EXPECT_EQ(status == 0, dist <= 1e-8);
        EXPECT_EQ(status, c.status) << "distance " << dist;
    }
}

} // namespace
