// Segment merging and reduction, joint smoothing and the knot utilities.
#include "kernel/evalcore/PmCurveMerge.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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

} // namespace
