// Nearest points on piecewise curves, piecewise evaluation and knot spacing.
#include "kernel/evalcore/PmCurveNearest.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Two cubic segments: a bump up then down along x from 0 to 6, knots 0, 0.5, 1.
const double kCurve[24] = {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0, 3, 0, 0, 4, -2, 0, 5, -2, 0, 6, 0, 0};
const double kKnots[3] = {0, 0.5, 1};

TEST(PmCurveNearest, ProjectionAndPiecewiseEvaluation)
{
    double foot[3], t = -1, dist = -1;
    double on[3];
    pm_bezier__point(kCurve, 4, 0.3, on);
    EXPECT_EQ(pm_bezier__project_point(kCurve, 4, 0.3, on, 1e-9, &t, foot, &dist), 1);
    EXPECT_EQ(t, 0.3);
    t = -1;
    EXPECT_EQ(pm_bezier__project_point(kCurve, 4, 0.3, on, 0.0, &t, foot, &dist), -1);
    EXPECT_EQ(t, -1.0);

    double d[6], s[6];
    ASSERT_EQ(pm_bezier__piecewise_derivatives(kCurve, kKnots, 4, 2, 0.5, d, 1), 1);
    pm_bezier__derivatives(kCurve, 4, 1.0, s, 1); // a knot evaluates the segment ending there
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d[c], s[c]);
        EXPECT_DOUBLE_EQ(d[3 + c], s[3 + c] * 2.0);
    }
    ASSERT_EQ(pm_bezier__piecewise_derivatives(kCurve, kKnots, 4, 2, 1.0, d, 0), 1);
    EXPECT_EQ(d[0], 6.0);
    EXPECT_EQ(pm_bezier__piecewise_derivatives(kCurve, kKnots, 4, 2, 1.5, d, 0), -1);
    double hi, lo;
    const double q[3] = {0, 0, 1};
    pm_points__distance_range(kCurve, 4, q, &hi, &lo);
    EXPECT_DOUBLE_EQ(lo, 1.0);
    EXPECT_DOUBLE_EQ(hi, std::sqrt(9.0 + 1.0));
}

TEST(PmCurveNearest, EveryNearestPoint)
{
    // Above the middle of the bump: one nearest point at the top of the first segment.
    int count = 0;
    double ts[4], feet[12], best = -1;
    const double above[3] = {1.5, 3, 0};
    ASSERT_EQ(pm_bezier__nearest_points_many(kCurve, kKnots, 4, 2, 4, above, &count, ts, feet, &best), 0);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(ts[0], 0.25, 1e-9);
    EXPECT_NEAR(best, 1.5, 1e-9);
    // Above the joint, out of the curve's plane: the joint itself at distance 1.
    const double centre[3] = {3, 0, 1};
    ASSERT_EQ(pm_bezier__nearest_points_many(kCurve, kKnots, 4, 2, 4, centre, &count, ts, feet, &best), 0);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(ts[0], 0.5, 1e-6);
    EXPECT_NEAR(best, 1.0, 1e-9);
    // Far beyond the end: the end point is the answer.
    const double beyond[3] = {20, 0, 0};
    ASSERT_EQ(pm_bezier__nearest_points_many(kCurve, kKnots, 4, 2, 4, beyond, &count, ts, feet, &best), 0);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(ts[0], 1.0, 1e-9);
}

TEST(PmCurveNearest, KnotsAndClosure)
{
    // Two straight segments of polygon lengths 1 and 3.
    const double line[12] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 4, 0, 0};
    double knots[3];
    pm_knots__from_polygon_lengths(line, 2, 2, knots);
    EXPECT_EQ(knots[1], 0.25);
    EXPECT_EQ(knots[2], 1.0);
    const double same[12] = {};
    pm_knots__from_polygon_lengths(same, 2, 2, knots);
    EXPECT_EQ(knots[1], 0.5);
    pm_knots__from_control_points(kCurve, 4, 2, knots);
    EXPECT_NEAR(knots[1], 0.5, 1e-15); // equal legs at the joint
    // Equal speeds on both sides of the joint with these knots.
    const double uneven[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 5, 0, 0, 7, 0, 0, 9, 0, 0};
    pm_knots__from_control_points(uneven, 4, 2, knots);
    double l[6], r[6];
    pm_bezier__piecewise_derivatives(uneven, knots, 4, 2, knots[1], l, 1);
    pm_bezier__piecewise_derivatives(uneven, knots, 4, 2, knots[1] + 1e-12, r, 1);
    EXPECT_NEAR(l[3], r[3], 1e-6);

    const double loop[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, -1, 1, 0, -1, 0, 0, 0, 0, 0};
    EXPECT_EQ(pm_bezier__is_closed_smooth(loop, 4, 2), 1); // closing legs along x
    double corner[24];
    std::copy(loop, loop + 24, corner);
    corner[19] = -0.5; // the last leg now arrives at an angle
    EXPECT_EQ(pm_bezier__is_closed_smooth(corner, 4, 2), 0);
    double open[24];
    std::copy(loop, loop + 24, open);
    open[21] = 2e-6;
    EXPECT_EQ(pm_bezier__is_closed_smooth(open, 4, 2), 0);
}

TEST(PmCurveNearest, StraightPiecesMergingAndEndSpeeds)
{
    auto* pts = static_cast<double*>(std::malloc(12 * sizeof(double)));
    auto* ks = static_cast<double*>(std::malloc(2 * sizeof(double)));
    const double line[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    std::copy(line, line + 12, pts);
    int count = 4;
    ASSERT_EQ(pm_bezier__cubic_to_line(nullptr, nullptr, &pts, &ks, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pts[3], 3.0);
    std::free(pts);
    std::free(ks);
    double ends[6];
    EXPECT_EQ(pm_points__collinear_chord(nullptr, nullptr, line, 4, ends), 0);
    EXPECT_EQ(pm_points__collinear_chord(nullptr, nullptr, kCurve, 4, ends), -1);

    // Two halves of one cubic become one; a straight two-segment line becomes one line.
    const double cubic[12] = {0, 0, 0, 1, 2, 0, 3, -1, 1, 4, 0, 0};
    double halves[24];
    pm_bezier__split(cubic, 4, 0.5, halves, halves + 12);
    const double knots[3] = {0, 0.5, 1};
    double *outPts = nullptr, *outKnots = nullptr;
    int n = 0;
    ASSERT_EQ(pm_bezier__merge_cubic_segments(1e-6, halves, knots, 2, &outPts, &outKnots, &count, &n), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(n, 4);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(outPts[i], cubic[i], 1e-9);
    std::free(outPts);
    std::free(outKnots);
    const double straight[24] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0};
    ASSERT_EQ(pm_bezier__merge_cubic_segments(1e-6, straight, knots, 2, &outPts, &outKnots, &count, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(outPts[3], 6.0);
    std::free(outPts);
    std::free(outKnots);

    double p[12] = {0, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0}; // start leg 3, end leg 1
    const double unit[2] = {0, 1};
    pm_bezier__balance_end_speeds(4, 1, unit, p);
    EXPECT_NEAR(p[3], 1.0, 1e-15);
}

} // namespace
