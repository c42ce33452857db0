// The free-form curve classes judged by the property each result must have, on degenerate
// input: an offset lies at its distance from the curve, a bridging spline leaves and meets its
// ends along their directions, an inserted or deleted knot point keeps the curve through the
// others, and a rational curve's nearest point is the nearest.
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpRBezier.h"
#include "kernel/values/tests/CurveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

SpCoord3 at(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

SpCoord3 at(const SpRBezier& c, double t)
{
    SpCoord3 p[1];
    c.getDifferentialVectorsFromPara(t, p, 0);
    return p[0];
}

// The least distance from q to the curve: the best of 2000 samples, refined by golden-section
// search between its neighbours.
template <class Curve> double distanceTo(const Curve& c, const SpCoord3& q)
{
    constexpr int kSamples = 2000;
    int best = 0;
    double d = 1e300;
    for (int i = 0; i <= kSamples; ++i) {
        const double e = at(c, static_cast<double>(i) / kSamples).distance(q);
        if (e < d)
            d = e, best = i;
    }
    double lo = std::max(0.0, (best - 1.0) / kSamples), hi = std::min(1.0, (best + 1.0) / kSamples);
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 50; ++k) {
        const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        if (at(c, x1).distance(q) < at(c, x2).distance(q))
            hi = x2;
        else
            lo = x1;
    }
    return std::min(d, at(c, (lo + hi) / 2).distance(q));
}

// Offsets in the plane at distance 0.5 to the left: an S of one cubic (an inflection), a
// closed circle of four quarters, curves whose first or last handle has no length (the tangent
// at that end is the limit of the next derivative), a corner-free curve with a straight stretch.
// Every point of the offset lies at the distance from the curve, and its ends lie off the
// curve's ends along the normal.
TEST(SpBezierProperty, OffsetsLieAtTheirDistance)
{
    const double k = 4.0 * (std::sqrt(2.0) - 1.0) / 3.0 * 3.0;
    const struct {
        const char* name;
        std::vector<SpCoord3> cps;
        int type;
    } cases[] = {
        {"an S of one cubic", {{0, 0, 0}, {3, 3, 0}, {6, -3, 0}, {9, 0, 0}}, 0},
        {"a closed circle",
         {{3, 0, 0},
          {3, k, 0},
          {k, 3, 0},
          {0, 3, 0},
          {0, 3, 0},
          {-k, 3, 0},
          {-3, k, 0},
          {-3, 0, 0},
          {-3, 0, 0},
          {-3, -k, 0},
          {-k, -3, 0},
          {0, -3, 0},
          {0, -3, 0},
          {k, -3, 0},
          {3, -k, 0},
          {3, 0, 0}},
         1},
        {"a start handle of no length", {{0, 0, 0}, {0, 0, 0}, {4, 3, 0}, {8, 0, 0}}, 0},
        {"an end handle of no length", {{0, 0, 0}, {4, 3, 0}, {8, 0, 0}, {8, 0, 0}}, 0},
        {"a straight stretch between bends",
         {{0, 0, 0},
          {1, 2, 0},
          {2, 3, 0},
          {4, 3, 0},
          {4, 3, 0},
          {6, 3, 0},
          {8, 3, 0},
          {10, 3, 0},
          {10, 3, 0},
          {12, 3, 0},
          {13, 2, 0},
          {14, 0, 0}},
         0},
    };
    const double d = 0.5, tol = 1e-3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpBezier curve = fromPoints(c.cps, c.type);
        SpBezier offset = curve;
        int gouges = -1;
        SpArrayD params;
        ASSERT_EQ(offset.offsetCurveOnPlane(0, tol, d, 1, &gouges, params), 0);
        for (int i = 0; i <= 200; ++i) {
            const double t = i / 200.0;
            EXPECT_NEAR(distanceTo(curve, at(offset, t)), d, 2 * tol) << "offset at " << t;
        }
        // The end tangents run to the first control point that differs from the end's own.
        const std::size_t n = c.cps.size();
        SpCoord3 first = c.cps[1] - c.cps[0], last = c.cps[n - 1] - c.cps[n - 2];
        for (std::size_t i = 2; first.length() == 0.0 && i < 4; ++i)
            first = c.cps[i] - c.cps[0];
        for (std::size_t i = 3; last.length() == 0.0 && i < 5; ++i)
            last = c.cps[n - 1] - c.cps[n - i];
        first.unit();
        last.unit();
        EXPECT_LE(at(offset, 0).distance(c.cps[0] + SpCoord3(-first.ycd(), first.xcd(), 0) * d), 1e-9);
        EXPECT_LE(at(offset, 1).distance(c.cps[n - 1] + SpCoord3(-last.ycd(), last.xcd(), 0) * d), 1e-9);
    }
}

// Bridging splines between two ends: perpendicular, parallel (a U-turn), anti-parallel (an S),
// and directions that meet behind the ends. Each spline starts at the first point leaving
// along its direction and ends at the second arriving against its (the directions point into
// the gap); coincident points are refused by the first kind.
TEST(SpBezierProperty, BridgesLeaveAndMeetAlongTheirDirections)
{
    using Maker = int (*)(SpCoord3*, SpCoord3*, SpBezier&);
    const Maker makers[3] = {SpBezier::gencvGetFilletSpline, SpBezier::gencvGetFilletSplineType2,
                             SpBezier::gencvGetFilletSplineType3};
    const struct {
        const char* name;
        SpCoord3 p0, p1, d0, d1;
    } cases[] = {
        {"perpendicular", {0, 0, 0}, {10, 10, 0}, {1, 0, 0}, {0, -1, 0}},
        {"a U-turn", {0, 0, 0}, {0, 4, 0}, {1, 0, 0}, {1, 0, 0}},
        {"an S", {0, 0, 0}, {10, 4, 0}, {1, 0, 0}, {-1, 0, 0}},
        {"meeting behind", {0, 0, 0}, {10, 10, 0}, {0, 1, 0}, {1, 0, 0}},
        {"in space", {0, 0, 0}, {3, 4, 5}, {0, 0, 2}, {-3, 0, 0}},
    };
    for (const auto& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind + 1);
            SpCoord3 points[2] = {c.p0, c.p1}, dirs[2] = {c.d0, c.d1};
            SpBezier out;
            ASSERT_EQ(makers[kind](points, dirs, out), 0);
            ASSERT_EQ(out.getnc(), 4);
            ASSERT_EQ(out.getns(), 1);
            EXPECT_LE(at(out, 0).distance(c.p0), 1e-12);
            EXPECT_LE(at(out, 1).distance(c.p1), 1e-12);
            SpCoord3 d[2];
            ASSERT_EQ(out.getDifferentialVectorsFromPara(0.0, d, 1), 1);
            SpCoord3 u0 = d[1], e0 = c.d0;
            u0.unit();
            e0.unit();
            EXPECT_LE(u0.distance(e0), 1e-12) << "leaves against its direction";
            ASSERT_EQ(out.getDifferentialVectorsFromPara(1.0, d, 1), 1);
            SpCoord3 u1 = d[1], e1 = c.d1;
            u1.unit();
            e1.unit();
            EXPECT_LE((u1 + e1).length(), 1e-12) << "arrives against its direction";
        }
    }
    SpCoord3 same[2] = {{1, 1, 1}, {1, 1, 1}}, dirs[2] = {{1, 0, 0}, {0, 1, 0}};
    SpBezier out;
    EXPECT_EQ(SpBezier::gencvGetFilletSpline(same, dirs, out), -1);
}

// Knot points added on the curve and taken away: the curve still runs through every knot point
// it kept and through the one added, smoothly there (the segments beside the new point are
// rebuilt from its tangents, so their shape may change); a piece cut out of the curve is the
// curve itself over its range, split exactly.
TEST(SpBezierProperty, AddedAndDeletedKnotPointsKeepTheCurve)
{
    const SpBezier s =
        fromPoints({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {4, 0, 0}, {5, -2, 0}, {7, -2, 0}, {8, 0, 0}});
    const struct {
        const char* name;
        double t;
        int addedSegments;
    } cases[] = {{"inside the first segment", 0.2, 1},
                 {"inside the last", 0.9, 1},
                 {"on a knot", -1, 0},
                 {"at the start", 0.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpBezier e = s;
        const double t = c.t < 0 ? s.getknotp()[1] : c.t;
        const SpCoord3 q = at(s, t);
        e.addOnePointByParam(t, q);
        ASSERT_EQ(e.getns(), s.getns() + c.addedSegments);
        for (const SpCoord3& knot : {at(s, 0), at(s, s.getknotp()[1]), at(s, 1), q})
            EXPECT_LE(distanceTo(e, knot), 1e-9);
        for (int j = 1; j < e.getns(); ++j) {
            SpCoord3 in, out;
            e.getPoint(4 * j - 2, in);
            e.getPoint(4 * j + 1, out);
            SpCoord3 joint;
            e.getPoint(4 * j, joint);
            SpCoord3 a = joint - in, b = out - joint;
            a.unit();
            b.unit();
            EXPECT_LE(a.distance(b), 1e-9) << "a corner at joint " << j;
        }
    }

    const double k1 = s.getknotp()[1];
    const struct {
        const char* name;
        double range[2];
    } pieces[] = {{"inside one segment", {0.1, 0.3}},
                  {"across the knot", {0.2, 0.8}},
                  {"ending on the knot", {0.3, k1}},
                  {"the whole", {0, 1}}};
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.name);
        SpBezier piece;
        ASSERT_EQ(s.abstractByDefArea(piece, p.range), 0);
        for (int i = 0; i <= 20; ++i) {
            const double u = i / 20.0;
            EXPECT_LE(at(piece, u).distance(at(s, p.range[0] + u * (p.range[1] - p.range[0]))), 1e-9) << u;
        }
    }

    SpBezier d = s;
    d.deleteOneControlPointT(at(s, s.getknotp()[1]));
    ASSERT_EQ(d.getns(), 1);
    EXPECT_LE(at(d, 0).distance(at(s, 0)), 1e-12);
    EXPECT_LE(at(d, 1).distance(at(s, 1)), 1e-12);
    SpBezier two = fromPoints({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
    two.deleteOneControlPointT(SpCoord3(3, 0, 0)); // only two knot points: refused
    EXPECT_EQ(two.getns(), 1);
}

// The nearest point of a rational curve whose long straight first segment passes close under
// the point while its control points all lie farther off than those of a short segment two
// further on; and of a circle from its centre, where every point is nearest.
TEST(SpBezierProperty, RationalNearestPointsAreNearest)
{
    const SpRBezier hook(fromPoints({{-10, 1, 0},
                                     {-10.0 / 3, 1, 0},
                                     {10.0 / 3, 1, 0},
                                     {10, 1, 0},
                                     {10, 1, 0},
                                     {8, -2, 0},
                                     {3, -2, 0},
                                     {1, -2, 0},
                                     {1, -2, 0},
                                     {2.0 / 3, -2, 0},
                                     {1.0 / 3, -2, 0},
                                     {0, -2, 0}}));
    const SpRBezier circle(SpCircle3(SpCoord3(1, 2, 0), 3.0, SpCoord3(0, 0, 1)));
    const struct {
        const char* name;
        const SpRBezier& curve;
        SpCoord3 p;
    } cases[] = {
        {"under the long segment", hook, {0, 0, 0}},
        {"at the circle's centre", circle, {1, 2, 0}},
        {"outside the circle", circle, {7, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double t = -1;
        SpCoord3 q;
        ASSERT_EQ(c.curve.getNearestPointOfCurve(c.p, &t, q, 1e-6), 0);
        EXPECT_LE(at(c.curve, t).distance(q), 1e-9);
        EXPECT_LE(q.distance(c.p), distanceTo(c.curve, c.p) + 1e-7);
    }
}

} // namespace
