// Segment merging and reduction, joint smoothing and the knot utilities.
#include "kernel/evalcore/PmCurveMerge.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

TEST(PmCurveMerge, TwoHalvesOfOneCubicMergeBack)
{
    const double cubic[12] = {0, 0, 0, 1, 2, 0, 3, -1, 1, 4, 0, 0};
    double halves[24];
    pm_bezier__split(cubic, 4, 0.4, halves, halves + 12);
    const double knots[3] = {0, 0.4, 1};
    double* points = nullptr;
    double* outKnots = nullptr;
    int count = -1;
    ASSERT_EQ(pm_bezier__reduce_segments(1e-9, halves, 2, knots, &points, &count, &outKnots), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(outKnots[0], 0.0);
    EXPECT_EQ(outKnots[1], 1.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(points[i], cubic[i], 1e-12);
    std::free(points);
    std::free(outKnots);

    // Two unrelated cubics stay apart.
    const double apart[24] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 4, -3, 0, 5, 3, 0, 6, 0, 0};
    const double k2[3] = {0, 0.5, 1};
    ASSERT_EQ(pm_bezier__reduce_segments(1e-3, apart, 2, k2, &points, &count, &outKnots), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(outKnots[1], 0.5);
    std::free(points);
    std::free(outKnots);
}

TEST(PmCurveMerge, SmoothJointsAndKnots)
{
    // A corner at the joint becomes a shared tangent; handle lengths stay.
    double p[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0};
    ASSERT_EQ(pm_bezier__smooth_joints(p, 4, 2, 0), 0);
    const double in[3] = {p[9] - p[6], p[10] - p[7], p[11] - p[8]};
    const double out[3] = {p[15] - p[12], p[16] - p[13], p[17] - p[14]};
    EXPECT_NEAR(in[0] * out[1] - in[1] * out[0], 0.0, 1e-15);
    EXPECT_NEAR(std::hypot(in[0], in[1]), std::sqrt(0.5), 1e-15);
    double flat[24] = {};
    EXPECT_EQ(pm_bezier__smooth_joints(flat, 4, 2, 0), -3);
    double quad[9] = {};
    EXPECT_EQ(pm_bezier__smooth_joints(quad, 3, 1, 0), 1);

    double k[4] = {2, 3, 5, 6};
    pm_knots__normalize(k, 4);
    EXPECT_EQ(k[1], 0.25);
    EXPECT_EQ(k[3], 1.0);
    double local = -1;
    const double knots[3] = {0, 0.5, 1};
    pm_knots__local_parameter(0.75, knots, 2, &local);
    EXPECT_EQ(local, 0.5);
    pm_knots__local_parameter(1.0, knots, 2, &local);
    EXPECT_EQ(local, 1.0);
    const double a[3] = {0, 0.5, 1}, b[4] = {0, 0.25, 0.5000001, 1};
    double merged[8];
    int n = 0;
    pm_knots__merge(a, 2, b, 3, 1e-6, merged, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(merged[1], 0.25);
    EXPECT_EQ(merged[2], 0.5);
}

TEST(PmCurveMerge, RemapPruneAndProject)
{
    // p(t) = t^2 on [0, 2] as s runs over [0, 1]: q(s) = 4 s^2.
    const double c[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    const double ia[2] = {0, 2}, ib[2] = {0, 1};
    double q[9];
    pm_power__remap(c, 3, ia, ib, q);
    EXPECT_DOUBLE_EQ(q[6], 4.0);
    EXPECT_DOUBLE_EQ(q[3], 0.0);

    const double segs[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 10, 0, 0, 11, 0, 0, 12, 0, 0, 13, 0, 0};
    const double near[3] = {11, 1, 0};
    int* flags = nullptr;
    ASSERT_EQ(pm_bezier__prune_segments(segs, 4, 2, near, 1e-6, &flags), 0);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    std::free(flags);

    auto eval = [](const double* data, int count, double t, double* out, int order) {
        return pm_bezier__derivatives(data, count, t, out, order);
    };
    const double cubic[12] = {0, 0, 0, 1, 2, 0, 3, -1, 1, 4, 0, 0};
    double target[3];
    pm_bezier__point(cubic, 4, 0.6, target);
    double t = 0, point[3], dist = 1;
    // Steps below 1e-6 end the search, so the tolerance is that of a step.
    EXPECT_EQ(pm_curve__project_point_newton(eval, cubic, 4, 0.5, target, 1e-5, &t, point, &dist), 1);
    EXPECT_NEAR(t, 0.6, 1e-5);
    EXPECT_EQ(pm_curve__project_point_newton(eval, cubic, 4, 0.5, target, 1e-12, &t, point, &dist), -1);
}

TEST(PmCurveMerge, TangentsEndPointsAndOverlaps)
{
    double p[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0};
    const double knots[3] = {0, 0.5, 1};
    const double dir[3] = {-1, -1, 0}; // against the start handle: turned round
    ASSERT_EQ(pm_bezier__set_tangent_at_knot(p, knots, 4, 2, 0, 0.5, dir), 0);
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(p[15], 3 + s, 1e-15);
    EXPECT_NEAR(p[16], s, 1e-15);
    EXPECT_NEAR(p[6], 3 - s, 1e-15);
    EXPECT_EQ(pm_bezier__set_tangent_at_knot(p, knots, 4, 2, 0, 0.3, dir), -1);

    double k[3];
    const double start[3] = {-1, 0, 0}, end[3] = {3, 4, 0};
    ASSERT_EQ(pm_bezier__set_end_points(p, k, 4, 2, 0, start, end), 0);
    EXPECT_EQ(p[0], -1.0);
    EXPECT_EQ(p[22], 4.0);
    EXPECT_EQ(pm_bezier__set_end_points(p, k, 4, 2, 1, start, end), -1);
    const double tooClose[3] = {p[3], p[4], p[5]};
    EXPECT_EQ(pm_bezier__set_end_points(p, k, 4, 2, 0, tooClose, end), -2);

    // Two pieces of one line overlap; a line and a parallel one do not.
    PmOverlapCurves r;
    r.evaluate = [](const double* pts, int, double t, double* out) {
        for (int c = 0; c < 3; ++c)
            out[c] = pts[c] + t * (pts[3 + c] - pts[c]);
        return 0;
    };
    r.onCurve = [](const double* pts, int, const double* q, double tol, double* t, double* foot) {
        double d[3], w[3];
        for (int c = 0; c < 3; ++c)
            d[c] = pts[3 + c] - pts[c], w[c] = q[c] - pts[c];
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        *t = (d[0] * w[0] + d[1] * w[1] + d[2] * w[2]) / dd;
        for (int c = 0; c < 3; ++c)
            foot[c] = pts[c] + *t * d[c];
        const double e = std::hypot(std::hypot(foot[0] - q[0], foot[1] - q[1]), foot[2] - q[2]);
        return e <= tol && *t >= -1e-9 && *t <= 1 + 1e-9 ? 1 : 0;
    };
    const double a[6] = {0, 0, 0, 2, 0, 0}, b[6] = {1, 0, 0, 3, 0, 0}, c[6] = {1, 1, 0, 3, 1, 0};
    r.a = a, r.countA = 2, r.b = b, r.countB = 2;
    EXPECT_EQ(pm_overlap__check_ends(r, a, b, a + 3, b + 3, 1e-9), 1);
    r.b = c;
    EXPECT_EQ(pm_overlap__check_ends(r, a, c, a + 3, c + 3, 1e-9), 0);

    const double pa[6] = {1, 1, 1, 2, 2, 2}, pb[3] = {1, 0, 0};
    double grid[6];
    pm_points__difference_grid(pa, 2, pb, 1, grid);
    EXPECT_EQ(grid[3], 1.0);
    EXPECT_EQ(grid[4], 2.0);
}

// The least distance from q to a piecewise cubic: the best of 200 samples a segment, refined
// by golden-section search in the samples on either side of it.
double sampledDistance(const double* p, int segments, const double* q)
{
    auto at = [&](int i, double t) {
        double c[3];
        pm_bezier__point(p + 12 * i, 4, std::clamp(t, 0.0, 1.0), c);
        return std::hypot(c[0] - q[0], c[1] - q[1], c[2] - q[2]);
    };
    double best = 1e300;
    for (int i = 0; i < segments; ++i) {
        int bestJ = 0;
        double segmentBest = 1e300;
        for (int j = 0; j <= 200; ++j) {
            const double d = at(i, j / 200.0);
            if (d < segmentBest)
                segmentBest = d, bestJ = j;
        }
        double lo = (bestJ - 1) / 200.0, hi = (bestJ + 1) / 200.0;
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int k = 0; k < 60; ++k) {
            const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
            if (at(i, x1) < at(i, x2))
                hi = x2;
            else
                lo = x1;
        }
        best = std::fmin(best, std::fmin(segmentBest, at(i, (lo + hi) / 2)));
    }
    return best;
}

// Reduction on pieces of one cubic, a straight line in three, a corner, a closed loop and a
// piece of repeated points on a repeated knot: the reduced curve is finite, its knots rise
// from 0 to 1, it keeps the ends, and every point of either curve lies within the tolerance
// of the other (the deviation is judged on 11 samples a piece, so a bulge between them is
// allowed a tenth more).
TEST(PmCurveMerge, ReducedCurvesStayWithinTheirTolerance)
{
    const double cubic[12] = {0, 0, 0, 1, 2, 0, 3, -1, 1, 4, 0, 0};
    std::vector<double> quarters(48);
    {
        double rest[12], rest2[12];
        pm_bezier__split(cubic, 4, 0.1, quarters.data(), rest);
        pm_bezier__split(rest, 4, 0.3 / 0.9, quarters.data() + 12, rest2);
        pm_bezier__split(rest2, 4, 0.35 / 0.6, quarters.data() + 24, quarters.data() + 36);
    }
    std::vector<double> line(36), corner(24), loop(48), repeated(36);
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 3; ++k)
            line[static_cast<std::size_t>(3 * i + k)] = k == 0 ? (i / 4 + (i % 4) / 3.0) : 0.0;
    }
    const double c2[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0};
    std::copy(c2, c2 + 24, corner.begin());
    // Four quarter circles of radius 10 (handle 0.5523 r).
    const double h = 5.522847498;
    const double q4[48] = {10,  0, 0, 10,  h,  0, h,  10,  0, 0, 10,  0, 0, 10,  0, -h, 10,  0, -10, h,  0, -10, 0, 0,
                           -10, 0, 0, -10, -h, 0, -h, -10, 0, 0, -10, 0, 0, -10, 0, h,  -10, 0, 10,  -h, 0, 10,  0, 0};
    std::copy(q4, q4 + 48, loop.begin());
    const double r3[36] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0,  0, 3, 0,  0, 3, 0, 0,
                           3, 0, 0, 3, 0, 0, 3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0};
    std::copy(r3, r3 + 36, repeated.begin());
    const struct {
        const char* name;
        const std::vector<double>& p;
        std::vector<double> knots;
        double tol;
        int most; // segments the reduction may leave
    } cases[] = {
        {"four pieces of one cubic", quarters, {0, 0.1, 0.4, 0.75, 1}, 1e-9, 1},
        {"a line in three, knots by length", line, {0, 1.0 / 3, 2.0 / 3, 1}, 1e-6, 1},
        {"a corner", corner, {0, 0.5, 1}, 1e-3, 2},
        {"a closed loop, loose", loop, {0, 0.25, 0.5, 0.75, 1}, 1.0, 4},
        {"a piece of repeated points", repeated, {0, 0.5, 0.5, 1}, 1e-3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int segments = static_cast<int>(c.knots.size()) - 1;
        double* points = nullptr;
        double* knots = nullptr;
        int count = -1;
        ASSERT_EQ(pm_bezier__reduce_segments(c.tol, c.p.data(), segments, c.knots.data(), &points, &count, &knots), 0);
        ASSERT_GE(count, 1);
        EXPECT_LE(count, c.most);
        EXPECT_EQ(knots[0], 0.0);
        EXPECT_EQ(knots[count], 1.0);
        for (int i = 0; i < 12 * count; ++i)
            ASSERT_TRUE(std::isfinite(points[i])) << "control point " << i / 3;
        for (int i = 0; i < count; ++i)
            EXPECT_LE(knots[i], knots[i + 1]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(points[k], c.p[static_cast<std::size_t>(k)]);
            EXPECT_EQ(points[12 * count - 3 + k], c.p[c.p.size() - 3 + static_cast<std::size_t>(k)]);
        }
        for (int i = 0; i < segments; ++i) {
            for (int j = 0; j <= 20; ++j) {
                double q[3];
                pm_bezier__point(c.p.data() + 12 * i, 4, j / 20.0, q);
                EXPECT_LE(sampledDistance(points, count, q), 1.1 * c.tol + 1e-9);
            }
        }
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j <= 20; ++j) {
                double q[3];
                pm_bezier__point(points + 12 * i, 4, j / 20.0, q);
                EXPECT_LE(sampledDistance(c.p.data(), segments, q), 1.1 * c.tol + 1e-9);
            }
        }
        std::free(points);
        std::free(knots);
    }
}

// The segments kept for a nearest-point search: the one holding the nearest point (a dense
// sampling's) is always among them, and a segment dropped is farther than that point. The
// first case is a long straight segment passing close under the point while all its control
// points lie farther off than a short segment's.
TEST(PmCurveMerge, PrunedSegmentsNeverHoldTheNearestPoint)
{
    const struct {
        const char* name;
        double p[36];
        int count;
        double q[3];
        int pruned; // segments the pruning must still drop
    } cases[] = {
        {"long segment under the point",
         {-10, 1, 0, -10.0 / 3, 1, 0, 10.0 / 3, 1, 0, 10, 1, 0, 0, -2, 0, 0, -2.1, 0, 0, -2.2, 0, 0, -2.3, 0},
         2,
         {0, 0, 0},
         0},
        {"far, short, then long",
         {50, 0,    0, 51, 0,    0, 52,  0, 0, 53,        0, 0, 0,        -2, 0, 0,  -2.1, 0,
          0,  -2.2, 0, 0,  -2.3, 0, -10, 1, 0, -10.0 / 3, 1, 0, 10.0 / 3, 1,  0, 10, 1,    0},
         3,
         {0, 0, 0},
         1},
        {"equally far", {1, 0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0, -1, 0, 0, -1, 1, 0, -1, 2, 0, -1, 3, 0}, 2, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int* flags = nullptr;
        ASSERT_EQ(pm_bezier__prune_segments(c.p, 4, c.count, c.q, 1e-6, &flags), 0);
        const double best = sampledDistance(c.p, c.count, c.q);
        int dropped = 0;
        for (int i = 0; i < c.count; ++i) {
            if (flags[i] == 0) {
                ++dropped;
                EXPECT_GT(sampledDistance(c.p + 12 * i, 1, c.q), best) << "segment " << i;
            }
        }
        EXPECT_EQ(dropped, c.pruned);
        std::free(flags);
    }
}

// Joint smoothing leaves the joints where they were and makes the tangents on both sides of
// each one parallel, the seam of a closed curve too; a joint whose tangents run straight back
// (a cusp) has no mean direction and is refused with the curve unchanged.
TEST(PmCurveMerge, SmoothedJointsShareTheirTangent)
{
    const struct {
        const char* name;
        double p[36];
        int count, closed, status;
    } cases[] = {
        {"open, two corners",
         {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0, 3, 3, 0, 4, 4, 1, 5, 3, 1, 6, 3, 0},
         3,
         0,
         0},
        {"closed triangle",
         {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 2, 1, 0, 1, 2, 0, 0, 3, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0},
         3,
         1,
         0},
        {"a cusp", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 2, 0, 0, 1, 1, 0, 0, 1, 0}, 2, 0, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double p[36];
        std::copy(c.p, c.p + 36, p);
        ASSERT_EQ(pm_bezier__smooth_joints(p, 4, c.count, c.closed), c.status);
        if (c.status != 0) {
            EXPECT_TRUE(std::equal(p, p + 12 * c.count, c.p)) << "curve changed";
            continue;
        }
        for (int i = 1; i <= c.count - 1 + c.closed; ++i) {
            const double* end = p + 12 * (i - 1);
            const double* next = p + 12 * (i % c.count);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(end[9 + k], c.p[12 * (i - 1) + 9 + k]);
                EXPECT_EQ(next[k], c.p[12 * (i % c.count) + k]);
            }
            const double u[3] = {end[9] - end[6], end[10] - end[7], end[11] - end[8]};
            const double v[3] = {next[3] - next[0], next[4] - next[1], next[5] - next[2]};
            const double cr =
                std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
            EXPECT_LE(cr, 1e-12) << "joint " << i;
            EXPECT_GT(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0.0) << "joint " << i;
        }
    }
}

// Turning the handles at a knot: on an open curve at an inner knot and at either end, on a
// closed curve at its seam (both knots 0 and 1 name it). The joint stays where it was, each
// handle keeps its length, and every handle turned runs along the direction (turned round when
// it pointed against the old handle); a handle of no length is refused with the curve kept.
TEST(PmCurveMerge, TangentsSetAtKnotsKeepJointsAndLengths)
{
    const double open[24] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0};
    const double closed[24] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 2, -1, 0, 1, -1, 0, 0, 0, 0};
    const double knots[3] = {0, 0.5, 1};
    const double dir[3] = {0, 2, 0}, against[3] = {-1, -1, 0};
    const struct {
        const char* name;
        const double* p;
        int closed;
        double x;
        const double* dir;
        bool turnsStart, turnsEnd; // the start handle of the knot's segment, the end handle before it
    } cases[] = {
        {"open, inner knot", open, 0, 0.5, dir, true, true},
        {"open, inner knot, against", open, 0, 0.5, against, true, true},
        {"open, first knot", open, 0, 0.0, dir, true, false},
        {"open, last knot", open, 0, 1.0, dir, false, true},
        {"closed, seam at 0", closed, 1, 0.0, dir, true, true},
        {"closed, seam at 1", closed, 1, 1.0, dir, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double p[24];
        std::copy(c.p, c.p + 24, p);
        ASSERT_EQ(pm_bezier__set_tangent_at_knot(p, knots, 4, 2, c.closed, c.x, c.dir), 0);
        const int joint = c.x == 0.0 ? 0 : c.x == 1.0 ? 2 : 1;
        const int startSeg = joint == 2 ? 0 : joint, endSeg = joint == 0 ? 1 : joint - 1;
        const double* s0 = p + 12 * startSeg;
        const double* e3 = p + 12 * endSeg + 9;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(s0[k], c.p[12 * startSeg + k]);
            EXPECT_EQ(e3[k], c.p[12 * endSeg + 9 + k]);
        }
        auto handle = [](const double* from, const double* to) {
            return std::array<double, 3>{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        };
        auto length = [](const std::array<double, 3>& v) { return std::hypot(v[0], v[1], v[2]); };
        const auto hs = handle(s0, s0 + 3), hsOld = handle(c.p + 12 * startSeg, c.p + 12 * startSeg + 3);
        const auto he = handle(e3 - 3, e3), heOld = handle(c.p + 12 * endSeg + 6, c.p + 12 * endSeg + 9);
        EXPECT_NEAR(length(hs), length(hsOld), 1e-12);
        EXPECT_NEAR(length(he), length(heOld), 1e-12);
        const double ld = std::hypot(c.dir[0], c.dir[1], c.dir[2]);
        auto along = [&](const std::array<double, 3>& h) {
            const double cr = std::hypot(h[1] * c.dir[2] - h[2] * c.dir[1], h[2] * c.dir[0] - h[0] * c.dir[2],
                                         h[0] * c.dir[1] - h[1] * c.dir[0]);
            return cr / (length(h) * ld) < 1e-12;
        };
        EXPECT_EQ(along(hs), c.turnsStart || along(hsOld));
        EXPECT_EQ(along(he), c.turnsEnd || along(heOld));
        if (c.turnsStart && c.turnsEnd) {
            EXPECT_GT(hs[0] * he[0] + hs[1] * he[1] + hs[2] * he[2], 0.0) << "a corner left at the knot";
        }
    }
    double flat[24];
    std::copy(open, open + 24, flat);
    flat[15] = flat[12], flat[16] = flat[13], flat[17] = flat[14]; // the second segment's start handle
    EXPECT_EQ(pm_bezier__set_tangent_at_knot(flat, knots, 4, 2, 0, 0.5, dir), -11);
    EXPECT_TRUE(std::equal(flat, flat + 15, open));
}

// The union of two knot lists: rising, holding every knot of either within the tolerance, no
// two of its knots within it; on lists that agree, interleave, nest and nearly meet.
TEST(PmCurveMerge, MergedKnotsHoldBothLists)
{
    const struct {
        const char* name;
        std::vector<double> a, b;
    } cases[] = {
        {"the same", {0, 0.5, 1}, {0, 0.5, 1}},
        {"interleaved", {0, 0.2, 0.6, 1}, {0, 0.4, 0.8, 1}},
        {"nested", {0, 1}, {0, 0.1, 0.2, 0.9, 1}},
        {"nearly meeting", {0, 0.3, 1}, {0, 0.3 + 1e-9, 0.30000002, 1}},
    };
    const double tol = 1e-8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.a.size() + c.b.size());
        int n = -1;
        pm_knots__merge(c.a.data(), static_cast<int>(c.a.size()) - 1, c.b.data(), static_cast<int>(c.b.size()) - 1, tol,
                        out.data(), &n);
        ASSERT_GE(n, 1);
        for (int i = 0; i < n; ++i)
            EXPECT_GT(out[static_cast<std::size_t>(i) + 1] - out[static_cast<std::size_t>(i)], tol);
        for (const auto* list : {&c.a, &c.b}) {
            for (double k : *list) {
                bool held = false;
                for (int i = 0; i <= n; ++i)
                    held = held || std::fabs(out[static_cast<std::size_t>(i)] - k) <= tol;
                EXPECT_TRUE(held) << "knot " << k << " lost";
            }
        }
    }
}

} // namespace
