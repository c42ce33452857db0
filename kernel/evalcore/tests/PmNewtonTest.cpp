// Newton refiners, the sequence accelerator and the fine-mode tolerance.
#include "kernel/evalcore/PmNewton.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmRBezier.h"

#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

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
        {{1, -0.5, 0.25, -0.125}, 4, 0.0}, // alternating about the limit
        {{1, 2, 3, 4, 5}, 5, 5.0},         // no curvature: nothing to extrapolate
        {{2, 2, 2, 2}, 4, 2.0},            // converged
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

// A bicubic net with its edge u = 0 collapsed to the origin (a pole): x = u, y = u (w - 1/2),
// z = u^2 / 5, so S_w vanishes along the whole edge.
struct Pole {
    double p[48];
    Pole()
    {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double* q = p + 3 * (4 * i + j);
                q[0] = i / 3.0;
                q[1] = i / 3.0 * (j / 3.0 - 0.5);
                q[2] = (i == 2 ? 1.0 / 3.0 : i == 3 ? 1.0 : 0.0) / 5.0;
            }
        }
    }
};

double gapOf(const double* a, const double* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The patch/curve refiners against one table of hard pairs: tangent touches (a double root of
// the distance) started near, on and far; a pair that never meets; a line in the plane of a
// flat patch; a line through a pole, started near it and on it. Whatever a refiner returns,
// the points it writes are its elements at the parameters it writes, inside their ranges; its
// success is a real meeting to its stated tolerance; a pair that never meets is never met; a
// start on the answer is never lost.
TEST(PmNewtonPatchFamily, DegeneratePairsJudgedByWhereTheyMeet)
{
    const Bump bump(0.3), flat(0.0);
    const Pole pole;
    const double top = 0.16875; // the bump's height at (1/2, 1/2), its highest point
    enum class Meets { No, Found, Maybe };
    const struct Case {
        const char* name;
        const double* patch;
        double a[3], b[3], start[3];
        Meets meets; // Found: a meeting that must be found from this start
        // The segment refiner alternates a foot on the segment with a step on the patch; along
        // a touch the foot follows the patch and the gap closes too slowly for its 19 steps.
        bool creeps = false;
    } cases[] = {
        {"crossing, start near", bump.p, {0.4, 0.6, -1}, {0.4, 0.6, 1}, {0.45, 0.55, 0.4}, Meets::Found},
        {"touch, start near", bump.p, {0, 0.5, top}, {1, 0.5, top}, {0.45, 0.53, 0.46}, Meets::Found, true},
        {"touch, start on", bump.p, {0, 0.5, top}, {1, 0.5, top}, {0.5, 0.5, 0.5}, Meets::Found},
        {"touch, start far", bump.p, {0, 0.5, top}, {1, 0.5, top}, {0.1, 0.9, 0.1}, Meets::Maybe},
        {"above the top by 1e-3", bump.p, {0, 0.5, top + 1e-3}, {1, 0.5, top + 1e-3}, {0.5, 0.5, 0.5}, Meets::No},
        {"parallel above a flat patch", flat.p, {0, 0.5, 0.2}, {1, 0.5, 0.2}, {0.3, 0.5, 0.3}, Meets::No},
        {"in a flat patch's plane, start on", flat.p, {0, 0.5, 0}, {1, 0.5, 0}, {0.3, 0.5, 0.3}, Meets::Found},
        {"in a flat patch's plane, start off", flat.p, {0, 0.5, 0}, {1, 0.5, 0}, {0.3, 0.4, 0.6}, Meets::Maybe},
        {"through the pole, start near", pole.p, {0, 0, -1}, {0, 0, 1}, {0.05, 0.3, 0.45}, Meets::Maybe},
        {"through the pole, start on", pole.p, {0, 0, -1}, {0, 0, 1}, {0.0, 0.3, 0.5}, Meets::Found},
    };
    struct Outcome {
        int status;
        bool written;
        double tol; // a success means the written points lie within this
        double patchPoint[3], otherPoint[3], params[3];
    };
    for (const Case& c : cases) {
        const Straight curve(c.a, c.b);
        auto lineAt = [&](double t, double* out) {
            for (int k = 0; k < 3; ++k)
                out[k] = c.a[k] + t * (c.b[k] - c.a[k]);
        };
        Outcome outs[3];
        {
            Outcome& o = outs[0];
            double mid[3], d2 = -1;
            o.params[0] = -9;
            o.status = pm_newton__curve_patch(0, c.patch, 4, 4, kUnitRange, kUnitRange, curve.p, 4, kUnitRange, c.start,
                                              mid, o.params, o.patchPoint, o.otherPoint, &d2);
            o.written = o.params[0] != -9;
            o.tol = 1e-6;
            if (o.written) {
                EXPECT_NEAR(d2, std::pow(gapOf(o.patchPoint, o.otherPoint), 2), 1e-15) << c.name;
            }
        }
        {
            Outcome& o = outs[1];
            double mid[3];
            o.params[0] = -9;
            o.status = pm_newton__line_patch(c.patch, 4, 4, kUnitRange, kUnitRange, c.a, c.b, kUnitRange, c.start, mid,
                                             o.params, o.patchPoint, o.otherPoint);
            o.written = o.params[0] != -9;
            o.tol = 1e-8;
        }
        {
            Outcome& o = outs[2];
            double success[3];
            o.params[0] = -9;
            o.status = pm_newton__segment_patch(c.patch, 4, 4, kUnitRange, kUnitRange, c.a, c.b, kUnitRange, c.start,
                                                success, o.params, o.patchPoint, o.otherPoint);
            o.written = o.params[0] != -9;
            o.tol = 1e-6;
        }
        const char* names[3] = {"curve_patch", "line_patch", "segment_patch"};
        for (int r = 0; r < 3; ++r) {
            const Outcome& o = outs[r];
            SCOPED_TRACE(std::string(names[r]) + ": " + c.name);
            if (c.meets == Meets::No) {
                EXPECT_NE(o.status, 0) << "a pair that never meets reported as met";
            }
            if (c.meets == Meets::Found && !(r == 2 && c.creeps)) {
                EXPECT_EQ(o.status, 0) << "a meeting from this start lost";
            }
            if (!o.written)
                continue;
            double onPatch[3], onOther[3];
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(o.params[k], 0.0);
                EXPECT_LE(o.params[k], 1.0);
            }
            ASSERT_EQ(pm_bezier_patch__point(c.patch, 4, 4, o.params[0], o.params[1], onPatch), 0);
            lineAt(o.params[2], onOther);
            // The curve refiner writes its last Newton parameters beside the points of its
            // extrapolated ones, which it keeps within 1e-6 of them.
            const double onTol = r == 0 ? 1e-5 : 1e-12;
            EXPECT_LE(gapOf(onPatch, o.patchPoint), onTol);
            EXPECT_LE(gapOf(onOther, o.otherPoint), onTol);
            EXPECT_EQ(o.status == 0, gapOf(o.patchPoint, o.otherPoint) <= o.tol)
                << "status " << o.status << ", gap " << gapOf(o.patchPoint, o.otherPoint);
        }
    }
}

// Feet on the patch: the foot written is the patch at the parameters written, and from a
// start near the answer it is the nearest point of the patch (a dense grid's best, refined).
TEST(PmNewtonPatchFamily, PointFeetOnBumpsAndPoles)
{
    const Bump bump(0.3);
    const Pole pole;
    const struct {
        const char* name;
        const double* patch;
        double point[3], start[2];
    } cases[] = {
        {"on the patch", bump.p, {0.3, 0.7, 2.7 * 0.21 * 0.21}, {0.35, 0.65}},
        {"above the top", bump.p, {0.5, 0.5, 1}, {0.45, 0.55}},
        {"below a corner", bump.p, {-0.2, -0.1, -0.3}, {0.1, 0.1}},
        {"on the pole", pole.p, {0, 0, 0}, {0.1, 0.5}},
        {"above the pole", pole.p, {0, 0, 0.5}, {0.1, 0.5}},
        {"on the pole, start on its edge", pole.p, {0, 0, 0}, {0.0, 0.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double best = 1e300;
        for (int i = 0; i <= 200; ++i) {
            for (int j = 0; j <= 200; ++j) {
                double s[3];
                pm_bezier_patch__point(c.patch, 4, 4, i / 200.0, j / 200.0, s);
                best = std::min(best, gapOf(s, c.point));
            }
        }
        double foot[3], uw[2], d2 = -1;
        if (pm_newton__point_patch(c.patch, 4, 4, c.point, c.start, foot, uw, &d2) != 0) {
            ADD_FAILURE() << "no foot";
            continue;
        }
        double at[3];
        ASSERT_EQ(pm_bezier_patch__point(c.patch, 4, 4, uw[0], uw[1], at), 0);
        EXPECT_LE(gapOf(at, foot), 1e-12);
        EXPECT_NEAR(d2, std::pow(gapOf(foot, c.point), 2), 1e-15);
        EXPECT_LE(std::sqrt(d2), best + 1e-12);
        EXPECT_GE(std::sqrt(d2), best - 1e-2); // the grid is 1/200 fine
    }
}

// A cubic x = t, y = 0, z = z(t) from the Bernstein coefficients of z.
struct Height {
    double p[12];
    explicit Height(const double* z)
    {
        for (int i = 0; i < 4; ++i) {
            p[3 * i] = i / 3.0;
            p[3 * i + 1] = 0.0;
            p[3 * i + 2] = z[i];
        }
    }
};

// Where a curve meets z = 0 or comes nearest to it: a double root (a touch) started near, on
// and far, a near miss, a curve lying in the plane, a start on a stationary point of z that is
// no root, and a rational curve. The point written is the curve at the t written; success
// means it lies on the plane; otherwise t is where |z| is least nearby (a dense sampling's best
// within the iteration's reach), and a curve that never reaches the plane is never met.
TEST(PmNewtonPlaneFamily, CurvesAgainstThePlaneZ)
{
    // Bernstein coefficients of (t - 1/2)^2 as a cubic: 1/4, -1/12, -1/12, 1/4.
    const double touch[4] = {0.25, -1.0 / 12, -1.0 / 12, 0.25};
    auto lifted = [&](double lift) {
        std::array<double, 4> z{};
        for (int i = 0; i < 4; ++i)
            z[static_cast<std::size_t>(i)] = touch[i] + lift;
        return z;
    };
    const auto miss = lifted(0.01), twoRoots = lifted(-0.04);
    const double inPlane[4] = {0, 0, 0, 0}, crossing[4] = {-0.3, 0.0333333333333333, 0.3666666666666667, 0.7};
    enum class Meets { No, Found, Maybe };
    const struct {
        const char* name;
        const double* z;
        double start;
        Meets meets;
    } cases[] = {
        {"touch, start near", touch, 0.4, Meets::Found},
        {"touch, start on", touch, 0.5, Meets::Found},
        {"touch, start far", touch, 0.02, Meets::Found},
        {"above by 0.01", miss.data(), 0.3, Meets::No},
        {"lying in the plane", inPlane, 0.6, Meets::Found},
        {"crossing", crossing, 0.9, Meets::Found},
        {"start on a stationary point of z", twoRoots.data(), 0.5, Meets::Maybe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Height curve(c.z);
        double point[3] = {9, 9, 9}, t = -1, z = -1;
        const int status = pm_newton__curve_plane_z(0, curve.p, 4, kUnitRange, c.start, point, &t, &z);
        if (c.meets == Meets::Found) {
            EXPECT_EQ(status, 0);
        }
        if (c.meets == Meets::No) {
            EXPECT_NE(status, 0);
        }
        if (status < 0)
            continue;
        ASSERT_GE(t, 0.0);
        ASSERT_LE(t, 1.0);
        double at[3];
        pm_bezier__point(curve.p, 4, t, at);
        EXPECT_LE(gapOf(at, point), 1e-12);
        EXPECT_EQ(z, std::fabs(point[2]));
        EXPECT_EQ(status == 0, z <= 1e-8);
        if (c.meets == Meets::No) {
            EXPECT_NEAR(t, 0.5, 1e-6); // the nearest approach
        }
    }

    // A rational quarter of a circle around (0, 0, -0.5) of radius 1 crosses z = 0 where
    // x = sqrt(3)/2; the point written is the rational curve's.
    const double w = std::sqrt(0.5);
    const double quarter[12] = {0, 0, 0.5, 1, w, 0, w * 0.5, w, 1, 0, -0.5, 1};
    double point[3], t = -1, z = -1;
    ASSERT_EQ(pm_newton__curve_plane_z(1, quarter, 3, kUnitRange, 0.6, point, &t, &z), 0);
    double at[9];
    ASSERT_EQ(pm_rbezier__derivatives(quarter, 3, t, at, 0), 0);
    EXPECT_LE(gapOf(at, point), 1e-12);
    EXPECT_NEAR(point[0], std::sqrt(0.75), 1e-8);
}

// The elevation z / |C| of a curve seen from the origin: stationary where the refiner says so
// (a central difference of the elevation vanishes there), never on a curve whose elevation
// only rises.
TEST(PmNewtonPlaneFamily, ViewExtremaAreStationary)
{
    const double arch[9] = {-1, 2, 0, 0, 2, 2, 1, 2, 0};
    const double rising[9] = {1, 1, 0, 1, 1, 0.5, 1, 1, 1};
    const struct {
        const char* name;
        const double* curve;
        double start;
        bool stationary;
    } cases[] = {
        {"arch, start near", arch, 0.4, true},
        {"arch, start on", arch, 0.5, true},
        {"arch, start far", arch, 0.02, true},
        {"rising", rising, 0.5, false},
    };
    auto elevation = [](const double* curve, double t) {
        double q[3];
        pm_bezier__point(curve, 3, t, q);
        return q[2] / std::hypot(q[0], q[1], q[2]);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double point[3], t = -1;
        const int status = pm_newton__curve_view_extremum(c.curve, 3, kUnitRange, c.start, point, &t);
        EXPECT_EQ(status == 0, c.stationary) << status;
        if (status != 0)
            continue;
        double at[3];
        pm_bezier__point(c.curve, 3, t, at);
        EXPECT_LE(gapOf(at, point), 1e-12);
        const double h = 1e-5;
        EXPECT_NEAR((elevation(c.curve, t + h) - elevation(c.curve, t - h)) / (2 * h), 0.0, 1e-6);
    }
}

// A point common to two patches on a plane: patches crossing, coincident, touching at the
// bump's top, and parallel apart. The points written are the patches at the parameters
// written; success means they coincide on the plane, and patches apart are never met.
TEST(PmNewtonPlaneFamily, PatchPairsOnAPlane)
{
    const Bump bump(0.3);
    const double top = 0.16875;
    auto shifted = [&](double dz) {
        std::array<double, 48> p{};
        std::copy(bump.p, bump.p + 48, p.begin());
        for (int i = 2; i < 48; i += 3)
            p[static_cast<std::size_t>(i)] += dz;
        return p;
    };
    const auto raised = shifted(1.0);
    std::array<double, 48> wall{}, lid{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const auto k = static_cast<std::size_t>(3 * (4 * i + j));
            wall[k] = 0.5, wall[k + 1] = i / 3.0, wall[k + 2] = -1 + 2 * j / 3.0; // x = 0.5
            lid[k] = i / 3.0, lid[k + 1] = j / 3.0, lid[k + 2] = top;             // z = top
        }
    }
    const double q[3] = {0, 0.4, 0}, n[3] = {0, 1, 0}; // the plane y = 0.4
    const double qTop[3] = {0, 0.5, 0};                // y = 0.5, through the top
    enum class Meets { No, Found, Maybe };
    const struct {
        const char* name;
        const double* second;
        const double* planePoint;
        double start[4];
        Meets meets;
    } cases[] = {
        {"crossing a wall", wall.data(), q, {0.45, 0.42, 0.38, 0.55}, Meets::Found},
        {"coincident", bump.p, q, {0.3, 0.42, 0.32, 0.38}, Meets::Maybe},
        {"touching a lid at the top, start on", lid.data(), qTop, {0.5, 0.5, 0.5, 0.5}, Meets::Found},
        {"touching a lid at the top, start near", lid.data(), qTop, {0.47, 0.52, 0.45, 0.5}, Meets::Maybe},
        {"parallel, apart by 1", raised.data(), q, {0.3, 0.4, 0.3, 0.4}, Meets::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double p1[3], p2[3], params[4] = {-9, -9, -9, -9}, dist = -1;
        const int status =
            pm_newton__patch_patch_plane(bump.p, 4, 4, kUnitRange, kUnitRange, c.second, 4, 4, kUnitRange, kUnitRange,
                                         c.planePoint, n, c.start, p1, p2, params, &dist);
        if (c.meets == Meets::Found) {
            EXPECT_EQ(status, 0);
        }
        if (c.meets == Meets::No) {
            EXPECT_NE(status, 0);
        }
        if (params[0] == -9)
            continue; // nothing written
        for (double v : params) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
        double a[3], b[3];
        ASSERT_EQ(pm_bezier_patch__point(bump.p, 4, 4, params[0], params[1], a), 0);
        ASSERT_EQ(pm_bezier_patch__point(c.second, 4, 4, params[2], params[3], b), 0);
        EXPECT_LE(gapOf(a, p1), 1e-12);
        EXPECT_LE(gapOf(b, p2), 1e-12);
        EXPECT_NEAR(dist, gapOf(p1, p2), 1e-15);
        EXPECT_EQ(status == 0, dist <= 1e-6) << status;
        if (status == 0) {
            EXPECT_NEAR(p1[1], c.planePoint[1], 1e-6) << "met off the plane";
        }
    }
}

} // namespace
