// Curve lengths and points by distance, against the outside modeller's arc length.
#include "kernel/values/CurveLengthPack.h"

#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

TEST(CurveLengthPack, StraightCubicAndDistances)
{
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(3, 0, 0)));
    EXPECT_NEAR(line.length(), 3.0, 1e-12);
    struct Case {
        double d, result;
        int valid;
    } cases[] = {{5e-7, 0.0, 1}, {1.5, 0.5, 1}, {3.0, 1.0, 1}, {3.5, -1.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        CurveLengthPack pack(line);
        pack.pointByDistance(c.d);
        EXPECT_EQ(pack.isValid(), c.valid);
        EXPECT_NEAR(pack.result(), c.result, 1e-9);
    }
    SpCoord3 p;
    ASSERT_EQ(line.getPointByDistance(1.0, p, 0), 0); // measured from the end
    EXPECT_NEAR(p.xcd(), 2.0, 1e-9);
    EXPECT_EQ(line.getPointByDistance(4.0, p, 1), -1);
    EXPECT_EQ(SpBezier().length(), 0.0);
}

TEST(CurveLengthPack, RandomCurvesAgreeWithTheOutsideModeller)
{
    std::mt19937 rng(4811);
    std::uniform_real_distribution<double> coord(-5.0, 5.0);
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        // Two cubic segments joined at the knot 0.4.
        double pts[24];
        for (double& v : pts)
            v = coord(rng);
        for (int k = 0; k < 3; ++k)
            pts[12 + k] = pts[9 + k];
        const double knots[3] = {0, 0.4, 1};
        SpBezier curve;
        ASSERT_EQ(curve.initialize(4, 2, knots, pts, 0), 0);
        double expected = 0.0;
        for (int s = 0; s < 2; ++s) {
            TColgp_Array1OfPnt poles(1, 4);
            for (int i = 0; i < 4; ++i) {
                const double* q = pts + 12 * s + 3 * i;
                poles.SetValue(i + 1, gp_Pnt(q[0], q[1], q[2]));
            }
            GeomAdaptor_Curve adaptor(new Geom_BezierCurve(poles));
            expected += GCPnts_AbscissaPoint::Length(adaptor, 0.0, 1.0, 1e-12);
        }
        const double length = curve.length();
        EXPECT_NEAR(length, expected, 1e-7 * expected);
        // The point at a third of the length lies a third of the way along.
        CurveLengthPack pack(curve);
        pack.pointByDistance(length / 3.0);
        ASSERT_EQ(pack.isValid(), 1);
        SpBezier head;
        const double range[2] = {0.0, pack.result()};
        ASSERT_EQ(curve.abstractByDefArea(head, range), 0);
        EXPECT_NEAR(head.length(), length / 3.0, 2e-6);
    }
}

/// The length of a cubic by a plain sum of 200,000 chords.
double chordSum(const double* pts, double from = 0.0, double to = 1.0)
{
    auto at = [&](double t, double* out) {
        const double u = 1.0 - t;
        const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        for (int k = 0; k < 3; ++k)
            out[k] = b[0] * pts[k] + b[1] * pts[3 + k] + b[2] * pts[6 + k] + b[3] * pts[9 + k];
    };
    constexpr int kChords = 200000;
    double sum = 0.0, last[3], next[3];
    at(from, last);
    for (int i = 1; i <= kChords; ++i) {
        at(from + (to - from) * i / kChords, next);
        sum += std::sqrt((next[0] - last[0]) * (next[0] - last[0]) + (next[1] - last[1]) * (next[1] - last[1]) +
                         (next[2] - last[2]) * (next[2] - last[2]));
        std::copy(next, next + 3, last);
    }
    return sum;
}

// Degenerate cubics against a plain sum of chords: handles on their end points (speed 0 at an
// end), a cusp, a curve that runs out and back along one line, a very short one, one point. The
// length matches and the point at each fraction of it lies that far along. (Speeds below 1e-4
// count as a standstill: a curve much shorter than that measures nothing.)
TEST(CurveLengthPack, DegenerateCubicsAgreeWithASumOfChords)
{
    const struct Case {
        const char* name;
        double pts[12];
        // How near the point by distance comes, as a fraction of the length: where the speed
        // drops to nothing inside the span (a cusp, a turn back), the speed has a kink there
        // and nine levels of Romberg halving reach some 1e-5 of the length.
        double reach;
    } cases[] = {
        {"handles on the ends", {0, 0, 0, 0, 0, 0, 4, 1, 0, 4, 1, 0}, 1e-6},
        {"cusp", {0, 0, 0, 4, 3, 0, 0, 3, 0, 4, 0, 0}, 3e-5},
        {"out and back", {0, 0, 0, 6, 0, 0, 6, 0, 0, 0, 0, 0}, 3e-5},
        {"one handle on the start", {1, 1, 1, 1, 1, 1, 3, 0, 2, 5, 5, 5}, 1e-6},
        {"a thousandth long", {0, 0, 0, 1e-3, 0, 0, 2e-3, 1e-3, 0, 3e-3, 0, 0}, 1e-3},
    };
    const double knots[2] = {0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpBezier curve;
        ASSERT_EQ(curve.initialize(4, 1, knots, c.pts, 0), 0);
        const double expected = chordSum(c.pts);
        const double length = curve.length();
        EXPECT_NEAR(length, expected, 1e-6 * expected + 1e-12);
        for (const double fraction : {0.0, 0.1, 0.5, 0.9, 1.0}) {
            SCOPED_TRACE(fraction);
            CurveLengthPack pack(curve);
            pack.pointByDistance(fraction * length);
            ASSERT_EQ(pack.isValid(), 1);
            ASSERT_TRUE(pack.result() >= 0.0 && pack.result() <= 1.0) << pack.result();
            EXPECT_NEAR(chordSum(c.pts, 0.0, pack.result()), fraction * length, c.reach * length + 1e-12);
        }
    }
    // One point: no length, and a distance of none lands on the start.
    const double point[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    SpBezier still;
    ASSERT_EQ(still.initialize(4, 1, knots, point, 0), 0);
    EXPECT_EQ(still.length(), 0.0);
    SpCoord3 p;
    EXPECT_EQ(still.getPointByDistance(1.0, p, 1), -1);
}

} // namespace
