// Offsets in the plane, their self-crossings and the joint checks.
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/TpArray.h"
#include "kernel/values/tests/CurveFixtures.h"

#include <Extrema_ExtPC.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Control points at 0, 1/3, 2/3 and 1 of the way put the point at t on a + (b - a) t, which tests
// below use to turn an x coordinate back into a parameter. Chained calls store a shared end twice,
// since each segment takes four points of its own.
void line(std::vector<SpCoord3>& cps, const SpCoord3& a, const SpCoord3& b)
{
    for (int i = 0; i < 4; ++i)
        cps.push_back(a + (b - a) * (i / 3.0));
}

// A quarter arc of radius r about c from angle a0, counter-clockwise.
void quarter(std::vector<SpCoord3>& cps, const SpCoord3& c, double r, double a0)
{
    // This handle length, about 0.5523 r, puts the middle of the cubic on the circle. Elsewhere
    // the cubic bulges outwards by at most about 2.7e-4 r.
    const double k = 4.0 * (std::sqrt(2.0) - 1.0) / 3.0 * r;
    const SpCoord3 u(std::cos(a0), std::sin(a0), 0), v(-std::sin(a0), std::cos(a0), 0);
    cps.push_back(c + u * r);
    cps.push_back(c + u * r + v * k);
    // The third point is set back from the end along +u, so the quarter ends heading along -u.
    // That is the v of a next quarter started 90 degrees further on, so chained quarters join
    // without a corner.
    cps.push_back(c + v * r + u * k);
    cps.push_back(c + v * r);
}

SpCoord3 at(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

// A U of one cubic, symmetric about x = 0, bending with a radius of 3/7 at its bottom; the
// left of travel is its inside.
SpBezier uShape()
{
    // At t = 0.5 the first derivative is (6, 0) and the second (0, 84), so the curvature is 6 * 84
    // / 6^3 = 7/3. Travel goes down at x = -2 and up at x = 2, so side -1 is the outside.
    return fromPoints({SpCoord3(-2, 10, 0), SpCoord3(-2, -4, 0), SpCoord3(2, -4, 0), SpCoord3(2, 10, 0)});
}

TEST(SpBezierOffset, StraightLineMovesToItsSide)
{
    for (int side : {1, -1}) {
        SCOPED_TRACE(side);
        std::vector<SpCoord3> cps;
        line(cps, SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));
        SpBezier c = fromPoints(cps);
        int gouges = -1;
        SpArrayD params;
        ASSERT_EQ(c.offsetCurveOnPlane(1, 1e-4, 1.0, side, &gouges, params), 0);
        EXPECT_EQ(gouges, 0);
        ASSERT_EQ(c.getns(), 1);
        EXPECT_EQ(c.terminationType(), 0);
        for (int i = 0; i < 4; ++i) {
            SpCoord3 p;
            c.getPoint(i, p);
            EXPECT_NEAR(p.xcd(), 10.0 * i / 3.0, 1e-12);
            // Travel is along +x and the distance is 1, so the side itself is the expected y.
            EXPECT_NEAR(p.ycd(), side, 1e-12);
            EXPECT_EQ(p.zcd(), 0.0);
        }
    }
}

TEST(SpBezierOffset, TinyKnotSpansAreMergedOrSkipped)
{
    // A straight line x = 10 t split at the knots, one span shorter than 1e-6.
    struct Case {
        const char* name;
        std::vector<double> knots;
        int pieces;
        double endX;
    };
    // Both inputs have three spans and must give two pieces. With the short span first, the result
    // still reaches x = 10; with it last, the result stops at the knot before it, x = 9.999995.
    // The 1e-9 limit below tells these two ends apart.
    const Case cases[] = {
        {"merged with the next", {0, 5e-7, 0.5, 1}, 2, 10},
        {"skipped at the end", {0, 0.5, 1 - 5e-7, 1}, 2, 10 * (1 - 5e-7)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<double> p;
        for (size_t i = 0; i + 1 < k.knots.size(); ++i) {
            const double a = k.knots[i], b = k.knots[i + 1];
            for (int j = 0; j < 4; ++j)
                p.insert(p.end(), {10 * (a + (b - a) * j / 3.0), 0, 0});
        }
        SpBezier c;
        ASSERT_EQ(c.initialize(4, 3, k.knots.data(), p.data(), 0), 0);
        int gouges = -1;
        SpArrayD params;
        ASSERT_EQ(c.offsetCurveOnPlane(0, 1e-4, 2.0, -1, &gouges, params), 0);
        EXPECT_EQ(c.getns(), k.pieces);
        EXPECT_LT(at(c, 0).distance(SpCoord3(0, -2, 0)), 1e-9);
        EXPECT_LT(at(c, 1).distance(SpCoord3(k.endX, -2, 0)), 1e-9);
    }
}

TEST(SpBezierOffset, MoreThanTheBufferFailsAndKeepsTheCurve)
{
    // Each straight segment offsets in one piece: 530 of them overflow the 525 pieces.
    std::vector<SpCoord3> cps;
    for (int i = 0; i < 530; ++i)
        line(cps, SpCoord3(i, 0, 0), SpCoord3(i + 1, 0, 0));
    SpBezier c = fromPoints(cps);
    // Taken before the call because the offset replaces the curve in place; a failed call must
    // leave it equal to this copy.
    const SpBezier before = c;
    int gouges = -1;
    SpArrayD params;
    EXPECT_EQ(c.offsetCurveOnPlane(0, 1e-4, 1.0, 1, &gouges, params), -1);
    EXPECT_EQ(c.equ(before), 1);

    // 520 fit.
    cps.resize(4 * 520);
    SpBezier fits = fromPoints(cps);
    ASSERT_EQ(fits.offsetCurveOnPlane(0, 1e-4, 1.0, 1, &gouges, params), 0);
    EXPECT_EQ(fits.getns(), 520);
}

TEST(SpBezierOffset, InwardBeyondTheRadiusCrossesItself)
{
    SpBezier c = uShape();
    int count = -1;
    SpArrayD params;
    // The distance 1 exceeds the radius 3/7 at the bottom, so the inward offset folds back and
    // crosses itself. One crossing is reported as two parameters, for the first and the second
    // time the curve passes the same point.
    ASSERT_EQ(c.offsetCurveOnPlane(1, 1e-4, 1.0, 1, &count, params), 0);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(params.arraySize(), 2);
    const double u = params[0], v = params[1];
    EXPECT_LT(u, v);
    // The loop at the bottom closes on the axis of symmetry.
    EXPECT_LT(at(c, u).distance(at(c, v)), 1e-3);
    EXPECT_NEAR(at(c, u).xcd(), 0.0, 1e-3);

    // Outwards nothing crosses; a closed circle's closing point is not a crossing.
    SpBezier outward = uShape();
    ASSERT_EQ(outward.offsetCurveOnPlane(1, 1e-4, 1.0, -1, &count, params), 0);
    EXPECT_EQ(count, 0);
    std::vector<SpCoord3> cps;
    // Four counter-clockwise quarters start and end at (5, 0). Side -1 is the right of travel and
    // so the outside, giving the radius 5 + 1 = 6.
    for (int q = 0; q < 4; ++q)
        quarter(cps, SpCoord3(0, 0, 0), 5, q * kPi / 2);
    SpBezier ring = fromPoints(cps, 1);
    ASSERT_EQ(ring.offsetCurveOnPlane(1, 1e-4, 1.0, -1, &count, params), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ring.terminationType(), 1);
    EXPECT_NEAR(at(ring, 0.3).distance(SpCoord3(0, 0, 0)), 6.0, 2e-3); // quarters within 1.4e-3
}

TEST(SpBezierOffset, RandomCubicsAgreeWithTheOutsideModeller)
{
    std::mt19937 rng(5021);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> dist(0.1, 2.0);
    const double tol = 1e-3;
    int tried = 0;
    // kept counts the curves that are compared, tried all candidates. The loop runs until 20 pass
    // the filter, and the limit of 2000 turns a filter that rejects too much into a failure
    // instead of an endless loop.
    for (int kept = 0; kept < 20; ++tried) {
        ASSERT_LT(tried, 2000);
        std::vector<SpCoord3> cps;
        cps.reserve(4);
        for (int i = 0; i < 4; ++i)
            cps.emplace_back(coord(rng), coord(rng), 0.0);
        const SpBezier source = fromPoints(cps);
        const double d = dist(rng);
        // Alternates with kept, not tried, so the two sides get ten curves each.
        const int side = kept % 2 == 0 ? 1 : -1;
        TColgp_Array1OfPnt poles(1, 4);
        for (int i = 0; i < 4; ++i)
            poles.SetValue(i + 1, gp_Pnt(cps[i].xcd(), cps[i].ycd(), 0));
        Handle(Geom_BezierCurve) bezier = new Geom_BezierCurve(poles);
        // The modeller offsets along T x V: V = -z gives the left of travel.
        Handle(Geom_OffsetCurve) reference = new Geom_OffsetCurve(bezier, side * d, gp_Dir(0, 0, -1));
        // Only curves that bend less tightly than the distance and never stall.
        bool gentle = true;
        for (int i = 0; i <= 200 && gentle; ++i) {
            gp_Pnt p;
            gp_Vec d1, d2;
            bezier->D2(i / 200.0, p, d1, d2);
            const double speed = d1.Magnitude();
            // The radius of curvature is speed^3 / |d1 x d2|. For a distance of 2 it has to stay
            // above 6 at the samples, which keeps the offset from folding and the gouge count at
            // 0. A straight spot divides by zero, gives infinity and passes.
            gentle = speed > 1.0 && speed * speed * speed / (d1.Crossed(d2)).Magnitude() > 3.0 * d;
        }
        if (!gentle)
            continue;
        ++kept;
        SCOPED_TRACE(tried);
        SpBezier offset = source;
        int gouges = -1;
        SpArrayD params;
        ASSERT_EQ(offset.offsetCurveOnPlane(1, tol, d, side, &gouges, params), 0);
        EXPECT_EQ(gouges, 0);
        GeomAdaptor_Curve onSource(bezier), onReference(reference);
        for (int i = 0; i <= 100; ++i) {
            const SpCoord3 q = at(offset, i / 100.0);
            const gp_Pnt p(q.xcd(), q.ycd(), q.zcd());
            // The extrema are feet of perpendiculars, so the comparison does not depend on the
            // offset and the reference running at the same pace.
            Extrema_ExtPC toSource(p, onSource), toReference(p, onReference);
            ASSERT_TRUE(toSource.IsDone() && toReference.IsDone());
            double nearest = 1e30, nearestReference = 1e30;
            for (int k = 1; k <= toSource.NbExt(); ++k) {
                nearest = std::min(nearest, std::sqrt(toSource.SquareDistance(k)));
            }
            for (int k = 1; k <= toReference.NbExt(); ++k) {
                nearestReference = std::min(nearestReference, std::sqrt(toReference.SquareDistance(k)));
            }
            // Ends are extrema the search may not list.
            for (double e : {0.0, 1.0}) {
                nearest = std::min(nearest, p.Distance(bezier->Value(e)));
                nearestReference = std::min(nearestReference, p.Distance(reference->Value(e)));
            }
            EXPECT_NEAR(nearest, d, tol);
            // The distance to the source alone would also accept an offset on the wrong side;
            // closeness to the reference rules that out.
            EXPECT_LT(nearestReference, tol);
        }
        for (double e : {0.0, 1.0}) {
            const gp_Pnt r = reference->Value(e);
            EXPECT_LT(at(offset, e).distance(SpCoord3(r.X(), r.Y(), r.Z())), 1e-9);
        }
    }
}

TEST(SpBezierOffset, DistanceLaws)
{
    SpArrayD d(2), p(2);
    d[0] = 1;
    d[1] = 3;
    p[0] = 0;
    p[1] = 1;
    SpBezier c;
    struct Case {
        double t, linear, smooth;
    };
    // The linear law gives 1 + 2 * 0.9 = 2.8 at 0.9. Past the last parameter, at 1.5, it returns 0
    // instead of holding 3.
    for (const Case& k : {Case{0.0, 1, 1}, Case{0.5, 2, 2}, Case{0.9, 2.8, 2.8}, Case{1.0, 3, 3}, Case{1.5, 0, 3}}) {
        SCOPED_TRACE(k.t);
        EXPECT_NEAR(c.getOffsetValue(k.t, d, p), k.linear, 1e-9);
        if (k.t <= 1.0) {
            EXPECT_NEAR(c.getOffsetValue2(k.t, d, p), k.smooth, 1e-6);
        }
    }
    // Flat ends: symmetric about the middle, slow near the ends.
    EXPECT_NEAR(c.getOffsetValue3(0.5, d, p), 2.0, 1e-6);
    // A straight law would give 1.2 at 0.1 and 2.8 at 0.9, so the flat-ended law must lie below it
    // near the start and above it near the end.
    EXPECT_LT(c.getOffsetValue3(0.1, d, p), 1.2 - 1e-3);
    EXPECT_GT(c.getOffsetValue3(0.9, d, p), 2.8 + 1e-3);
    // A flat stretch stays flat.
    SpArrayD d3(3), p3(3);
    d3[0] = 2;
    d3[1] = 2;
    d3[2] = 4;
    p3[0] = 0;
    p3[1] = 0.5;
    p3[2] = 1;
    // A smooth curve through 2, 2, 4 could dip below 2 before it rises; at 0.25, inside the first
    // stretch, the law still has to be 2.
    EXPECT_NEAR(c.getOffsetValue2(0.25, d3, p3), 2.0, 1e-6);
}

TEST(SpBezierOffset, VariableOffsetFollowsTheLaw)
{
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        std::vector<SpCoord3> cps;
        line(cps, SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));
        SpBezier c = fromPoints(cps);
        SpArrayD d(2), p(2), params;
        d[0] = 1;
        d[1] = 3;
        p[0] = 0;
        p[1] = 1;
        int gouges = -1;
        ASSERT_EQ(c.offsetCurveOnPlaneV(1, 1e-3, d, p, -1, &gouges, params, kind), 0);
        EXPECT_EQ(gouges, 0);
        EXPECT_LT(at(c, 0).distance(SpCoord3(0, -1, 0)), 1e-9);
        EXPECT_LT(at(c, 1).distance(SpCoord3(10, -3, 0)), 1e-9);
        // Along a straight line the offset lies at the law's distance below each point.
        for (int i = 0; i <= 50; ++i) {
            const SpCoord3 q = at(c, i / 50.0);
            // The offset moves at right angles to the line, so a point keeps the x of its source
            // point and x / 10 is the source parameter, whatever the pace of the new curve.
            const double t = q.xcd() / 10.0;
            const double law = kind == 0   ? c.getOffsetValue(t, d, p)
                               : kind == 1 ? c.getOffsetValue2(t, d, p)
                                           : c.getOffsetValue3(t, d, p);
            EXPECT_NEAR(-q.ycd(), law, 3e-3);
        }
    }
}

TEST(SpBezierOffset, JointChecks)
{
    // Three straight segments: a 10-degree turn after the first, 45 degrees after the second.
    const double a1 = 10 * kPi / 180, a2 = a1 + kPi / 4;
    const SpCoord3 p0(0, 0, 0), p1(3, 0, 0), p2 = p1 + SpCoord3(std::cos(a1), std::sin(a1), 0) * 3,
                                             p3 = p2 + SpCoord3(std::cos(a2), std::sin(a2), 0) * 3;
    std::vector<SpCoord3> cps;
    line(cps, p0, p1);
    line(cps, p1, p2);
    line(cps, p2, p3);
    SpBezier c = fromPoints(cps);
    // The 10-degree turn already exceeds 1e-6 radians; a limit of 50 degrees lets both the 10 and
    // the 45 pass.
    EXPECT_EQ(c.checkSplineConnection(1e-6), -2);
    EXPECT_EQ(c.checkSplineConnection(50 * kPi / 180), 0); // open: the ends are not compared
    c.setTerminationType(1);
    EXPECT_EQ(c.checkSplineConnection(50 * kPi / 180), -2); // closed: the way back turns by 55
    EXPECT_EQ(SpBezier().checkSplineConnection(1), -1);
    std::vector<SpCoord3> stalled = cps;
    // With its first two points equal the curve has no tangent at the start. The limit of 1
    // radian, about 57 degrees, is wider than both turns, so the -1 comes from the missing tangent
    // and not from an angle.
    stalled[1] = stalled[0];
    EXPECT_EQ(fromPoints(stalled).checkSplineConnection(1), -1);

    // Only the 45-degree joint turns by more than 30 degrees: the segment after it is 2.
    SpArrayI indices;
    int count = -1;
    // The curve is still marked closed here, yet the 55-degree turn at the closing point is not
    // counted.
    c.getUnmatchTantParam(&count, indices);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(indices[0], 2);
}

TEST(SpBezierOffset, FlattenedIntoAFrame)
{
    std::vector<SpCoord3> cps;
    line(cps, SpCoord3(1, 2, 3), SpCoord3(4, 5, 6));
    const SpBezier c = fromPoints(cps);
    // Axes in rows: x stays, y and z swap, translation (1, 1, 1).
    SpMat44 m;
    m.setData(1, 1, 0);
    m.setData(1, 2, 1);
    m.setData(2, 1, 1);
    m.setData(2, 2, 0);
    m.setData(3, 0, 1);
    m.setData(3, 1, 1);
    m.setData(3, 2, 1);
    SpBezier out;
    // A point becomes x * row 0 + y * row 1 + z * row 2 + row 3, and then its z is set to 0: (1,
    // 2, 3) gives (2, 4, 3) and so (2, 4, 0). The call is made on a temporary copy, which leaves c
    // as it was.
    SpBezier(c).createXYaxisCurve(m, out);
    ASSERT_EQ(out.getns(), 1);
    EXPECT_LT(at(out, 0).distance(SpCoord3(2, 4, 0)), 1e-12);
    EXPECT_LT(at(out, 1).distance(SpCoord3(5, 7, 0)), 1e-12);
}

} // namespace
