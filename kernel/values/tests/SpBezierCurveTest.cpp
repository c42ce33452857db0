// The curve class's evaluation, queries, derived curves and construction from points.
#include "kernel/values/SpBezier.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/evalcore/PmPick.h"
#include "kernel/values/TpArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each segment takes nc points of three doubles, and a joint point is stored twice, once for each
// neighbour. The number of segments is the number of knots less one, so {0, 0.5, 1} with nc = 4
// needs 24 doubles in pts. The status check is an EXPECT because an ASSERT cannot be used in a
// function that returns a value; a failed build is recorded and the curve is still returned.
SpBezier curveOf(int nc, const std::vector<double>& knots, const std::vector<double>& pts, int type = 0)
{
    SpBezier c;
    EXPECT_EQ(c.initialize(nc, static_cast<int>(knots.size()) - 1, knots.data(), pts.data(), type), 0);
    return c;
}

// Two cubic segments on knots {0, 0.25, 1}, not joined (the first ends at (3, 0, 0), the
// second begins at (5, 5, 5)) so that the segment chosen at the knot shows.
SpBezier brokenPair()
{
    // The spans 0.25 and 0.75 differ on purpose for the derivative test: a scale factor taken from
    // the wrong segment gives a wrong number.
    return curveOf(4, {0, 0.25, 1}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 5, 5, 5, 6, 4, 5, 7, 7, 6, 8, 5, 5});
}

SpBezier wave()
{
    // The x coordinates of the control points are evenly spaced, so x = 6t along the whole curve,
    // which makes expected parameters easy to read off. Both legs at the joint (3, 0, 0) run along
    // (1, -2, 0), so the tangent is continuous there. The arch tops are at y = 1.5 and -1.5, for t
    // = 0.25 and 0.75.
    return curveOf(4, {0, 0.5, 1}, {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0, 3, 0, 0, 4, -2, 0, 5, -2, 0, 6, 0, 0});
}

// The comparison is "less than or equal", so a tolerance of 0.0 asks for exactly equal points.
void expectNear(const SpCoord3& a, const SpCoord3& b, double tol)
{
    EXPECT_LE(a.distance(b), tol) << "(" << a.xcd() << "," << a.ycd() << "," << a.zcd() << ") vs (" << b.xcd() << ","
                                  << b.ycd() << "," << b.zcd() << ")";
}

TEST(SpBezierEvaluation, KnotTakesEndingSegmentAndDerivativesScaleBySpan)
{
    const SpBezier c = brokenPair();
    SpCoord3 p(9, 9, 9);
    c.getPointByParam(0.25, p);
    expectNear(p, SpCoord3(3, 0, 0), 0.0);
    double v[3];
    EXPECT_EQ(c.getPointVector(0.25, v), 1);
    EXPECT_EQ(v[0], 3.0);
    // Outside [0, 1] nothing is written.
    c.getPointByParam(1.5, p);
    // The 3 is left over from the call at the knot, which shows that the call at 1.5 did not touch
    // p.
    EXPECT_EQ(p.xcd(), 3.0);
    SpCoord3 out[4];
    EXPECT_EQ(c.getDifferentialVectorsFromPara(-0.1, out, 3), 0);
    EXPECT_EQ(c.getPointVector(-0.1, v), -1);

    // The expected local parameter is (t - segment start) / span: 0.1 / 0.25 = 0.4 in the first
    // segment and (0.7 - 0.25) / 0.75 = 0.6 in the second.
    struct Case {
        double t;
        int segment;
        double local, span;
    } cases[] = {{0.1, 0, 0.4, 0.25}, {0.7, 1, 0.6, 0.75}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        ASSERT_EQ(c.getDifferentialVectorsFromPara(k.t, out, 3), 1);
        double local[12];
        // The reference works on one segment over its own [0, 1]. A cubic segment fills 12
        // doubles, hence the offset, and local receives the point and three derivatives, three
        // doubles each.
        pm_bezier__derivatives(c.getcvp() + 12 * k.segment, 4, k.local, local, 3);
        for (int j = 0; j <= 3; ++j) {
            // By the chain rule the derivative of order j grows by (1 / span)^j. For the span 0.25
            // that is 4, 16 and 64 for orders 1 to 3, so the tolerance is scaled by the same
            // factor.
            const double f = std::pow(1.0 / k.span, j);
            expectNear(out[j], SpCoord3(local[3 * j] * f, local[3 * j + 1] * f, local[3 * j + 2] * f), 1e-12 * f);
        }
    }
}

TEST(SpBezierEvaluation, DirectionsPointOutwardUnlessInward)
{
    // The line runs along +x, so with flag 0 the direction leaves the curve at both ends: -x at
    // the start, +x at the end. Flag 1 turns each of them back into the curve.
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(2, 0, 0)));
    SpCoord3 v;
    ASSERT_EQ(line.directionVectorOfStart(v, 0), 1);
    expectNear(v, SpCoord3(-1, 0, 0), 1e-15);
    ASSERT_EQ(line.directionVectorOfStart(v, 1), 1);
    expectNear(v, SpCoord3(1, 0, 0), 1e-15);
    ASSERT_EQ(line.directionVectorOfEnd(v, 0), 1);
    expectNear(v, SpCoord3(1, 0, 0), 1e-15);
    ASSERT_EQ(line.directionVectorOfEnd(v, 1), 1);
    expectNear(v, SpCoord3(-1, 0, 0), 1e-15);
    // For the plain tangent the last argument reverses the direction of travel.
    line.tangentVector(0.5, v, 1);
    expectNear(v, SpCoord3(-1, 0, 0), 1e-15);
}

TEST(SpBezierEvaluation, FrenetFrameOfLineCircleAndStandstill)
{
    // The centre gets a recognisable value because a straight curve has none: the call must leave
    // c alone while it sets the radius to 0.
    SpCoord3 p, t, n, b, c(7, 7, 7);
    double r = -1;
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(0, 3, 0)));
    // The result is 2 for a straight point, 1 for a curved one and -1 where there is no tangent.
    // In the straight case the normal and binormal are not determined by the curve, so the checks
    // ask just that they are perpendicular to t and that n has unit length.
    EXPECT_EQ(line.frenetFrame(0.5, p, t, n, b, &r, c), 2);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(c.xcd(), 7.0);
    expectNear(t, SpCoord3(0, 1, 0), 1e-15);
    EXPECT_NEAR(t.scalarProduct(n), 0.0, 1e-15);
    EXPECT_NEAR(t.scalarProduct(b), 0.0, 1e-15);
    EXPECT_NEAR(n.length(), 1.0, 1e-15);

    const SpBezier circle(SpCircle3(SpCoord3(1, 2, 3), 4, SpCoord3(0, 0, 1)), 1e-6);
    // The constructor returns no status, so a curve with segments is the sign that the circle
    // could be built.
    ASSERT_GT(circle.getns(), 0);
    ASSERT_EQ(circle.frenetFrame(0.3, p, t, n, b, &r, c), 1);
    // The cubic's curvature follows the circle's more loosely than its points do.
    EXPECT_NEAR(r, 4.0, 1e-3);
    expectNear(c, SpCoord3(1, 2, 3), 1e-3);
    expectNear(b, SpCoord3(0, 0, 1), 1e-9);

    // All four control points fall on (1, 1, 1), so the derivative vanishes everywhere and no
    // frame exists.
    const std::vector<double> still(12, 1.0);
    EXPECT_EQ(curveOf(4, {0, 1}, still).frenetFrame(0.5, p, t, n, b, &r, c), -1);
}

TEST(SpBezierEvaluation, PowerFormsRoundTrip)
{
    const SpBezier c = wave();
    // Two segments of four coefficients with three coordinates each, constant term first.
    double coeff[24];
    ASSERT_EQ(c.getPolynominal(coeff), 0);
    for (double t : {0.1, 0.5, 0.9}) {
        // At the knot 0.5 the first segment is used, in line with the rule of getPointByParam.
        const int s = t <= 0.5 ? 0 : 1;
        const double* a = coeff + 12 * s;
        SpCoord3 p;
        c.getPointByParam(t, p);
        for (int k = 0; k < 3; ++k) {
            // The polynomial is evaluated with the curve's own t, not with a parameter local to
            // the segment. In the first segment x = 6t, so the linear x coefficient is 6 here.
            EXPECT_NEAR(a[k] + t * (a[3 + k] + t * (a[6 + k] + t * a[9 + k])), static_cast<const double*>(p)[k], 1e-12);
        }
    }
    SpBezier back;
    // The way back needs the knots as well, since the coefficients refer to the whole curve's
    // parameter and the control points depend on where each segment begins and ends.
    SpBezier::convertCurve(2, c.getknotp(), coeff, back);
    ASSERT_EQ(back.getns(), 2);
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(back.getcvp()[i], c.getcvp()[i], 1e-12);
    EXPECT_EQ(back.terminationType(), 0);
    // The result holds power coefficients in the place of control points, so its getcvp() must not
    // be read as points of the curve.
    SpBezier data;
    ASSERT_EQ(c.getSplineData(data), 0);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(data.getcvp()[i], coeff[i]);

    SpArrayD local;
    // These coefficients refer to a parameter running from 0 to 1 in each segment. The linear x
    // term of the first segment is therefore 3, where getPolynominal gives 6 for the span of 0.5.
    c.convertToSpline(local);
    ASSERT_EQ(local.arraySize(), 24);
    EXPECT_EQ(local[0], 0.0);          // a0 = P0
    EXPECT_NEAR(local[3], 3.0, 1e-15); // a1 = 3 (P1 - P0)
    const std::vector<double> quad = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    double none[12];
    // Three points per segment make a quadratic, which the conversion refuses with -1.
    EXPECT_EQ(curveOf(3, {0, 1}, quad).getPolynominal(none), -1);
}

TEST(SpBezierQuery, SizesBoxesAndStraightness)
{
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(3, 0, 0)));
    EXPECT_EQ(line.dataSize(), 120);
    EXPECT_EQ(line.isLinear(), 1);
    // The length is summed over the legs between control points; it equals the curve's length here
    // because the curve is a straight line.
    EXPECT_DOUBLE_EQ(line.lengthOfBnet(), 3.0);
    SpBox box;
    EXPECT_EQ(line.boundingBox(box), 0);
    EXPECT_EQ(box.xmax(), 3.0);
    const std::vector<double> still(12, 1.0);
    // When all control points coincide the box has no extent, and that is reported as -1.
    EXPECT_EQ(curveOf(4, {0, 1}, still).boundingBox(box), -1);
    EXPECT_EQ(wave().isLinear(), 0);
    // Collinear points but closed: not a line.
    SpBezier closed(line);
    closed.setTerminationType(1);
    EXPECT_EQ(closed.isLinear(), 0);
    // A control point on the start point breaks straightness.
    EXPECT_EQ(curveOf(4, {0, 1}, {0, 0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0}).isLinear(), 0);
}

TEST(SpBezierQuery, PlaneOfTheControlLegs)
{
    SpCoord3 point, normal;
    // All points share z = 5. The sign of the normal is left open, hence the absolute value in the
    // check.
    const SpBezier flat = curveOf(4, {0, 1}, {0, 0, 5, 1, 2, 5, 3, 2, 5, 4, 0, 5});
    EXPECT_EQ(flat.getPlane(point, normal), 1);
    EXPECT_NEAR(std::fabs(normal.zcd()), 1.0, 1e-12);
    EXPECT_EQ(point.zcd(), 5.0);
    // The second and third points coincide, so one leg has no length. The answer is 0 although the
    // points do lie in one plane.
    const SpBezier repeated = curveOf(4, {0, 1}, {0, 0, 5, 1, 2, 5, 1, 2, 5, 4, 0, 5});
    EXPECT_EQ(repeated.getPlane(point, normal), 0);
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(3, 1, 0)));
    // Collinear points fit infinitely many planes; this case is told apart from the others by -1.
    EXPECT_EQ(line.getPlane(point, normal), -1);
    // The three legs run along x, y and z in turn, so the last point stands 1 above the plane of
    // the first three.
    const SpBezier twisted = curveOf(4, {0, 1}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    EXPECT_EQ(twisted.getPlane(point, normal), 0);
}

TEST(SpBezierQuery, ClosureSamenessAndEquality)
{
    // A loop whose end tangents are opposite (a cusp) closes as well as a smooth one.
    SpBezier cusp = curveOf(4, {0, 0.5, 1}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 2, -1, 0, 1, 1, 0, 0, 0, 0});
    SpBezier smooth(SpCircle3(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1)), 0.01);
    // The flag is cleared first, so that the 1 in the flag's place afterwards would have to come
    // from comparing the ends.
    smooth.setTerminationType(0);
    EXPECT_EQ(smooth.checkCloseAndSet(), 1);
    // A single segment that returns to its start is still answered with 0, while the cusp and the
    // circle are closed.
    SpBezier loop = curveOf(4, {0, 1}, {0, 0, 0, 1, 1, 0, -1, 1, 0, 0, 0, 0});
    SpBezier open = wave();
    EXPECT_EQ(cusp.checkCloseAndSet(), 1);
    EXPECT_EQ(cusp.terminationType(), 1);
    EXPECT_EQ(loop.checkCloseAndSet(), 0);
    EXPECT_EQ(open.checkCloseAndSet(), 0);
    EXPECT_EQ(open.terminationType(), 0);

    const SpBezier longer = wave();
    SpBezier part;
    // The range spans the knot at 0.5, so the part has a joint of its own inside.
    const double range[2] = {0.2, 0.7};
    ASSERT_EQ(longer.abstractByDefArea(part, range), 0);
    // The relation has a direction: the part lies wholly on the longer curve, but the longer curve
    // reaches past the ends of the part.
    EXPECT_EQ(part.isSameBezier(longer, 1e-6), 1);
    EXPECT_EQ(longer.isSameBezier(part, 1e-6), 0);

    SpBezier copy(longer);
    copy.setTerminationType(1);
    // The termination type does not count for equality, whereas a coordinate changed by as little
    // as 1e-12 does.
    EXPECT_EQ(copy.equ(longer), 1);
    copy.getcvp()[4] += 1e-12;
    EXPECT_EQ(copy.equ(longer), 0);
}

TEST(SpBezierQuery, NearestPoints)
{
    const SpBezier c = wave();
    double t = -1;
    SpCoord3 foot;
    // The query point stands straight above the first arch's top. With x = 6t the foot at x = 1.5
    // has t = 0.25, and its height is (3 * 2 + 3 * 2) / 8 = 1.5.
    ASSERT_EQ(c.getNearestPointOfCurve(SpCoord3(1.5, 5, 0), &t, foot), 1);
    EXPECT_NEAR(t, 0.25, 1e-9);
    expectNear(foot, SpCoord3(1.5, 1.5, 0), 1e-9);
    EXPECT_EQ(c.isNearEndPoint(SpCoord3(1.5, 5, 0)), 0);
    EXPECT_EQ(c.isNearEndPoint(SpCoord3(4.5, -5, 0)), 1);
    int count = 0;
    // The caller provides the arrays for the parameters and feet; count says how many entries were
    // filled.
    double ts[30], dist = 0;
    SpCoord3 feet[30];
    // The point is 4 above the joint and the curve lies in z = 0, so no foot can be nearer than 4
    // and the joint is the nearest place. Both segments touch it, which is why more than one foot
    // is accepted.
    EXPECT_EQ(c.getNearestPointOfCurveMany(SpCoord3(3, 0, 4), &count, ts, feet, &dist), 0);
    EXPECT_GE(count, 1);
    for (int i = 0; i < count; ++i)
        EXPECT_LE(feet[i].distance(SpCoord3(3, 0, 4)), 4.0 + 1e-9);
}

TEST(SpBezierDerived, ReverseAndExtract)
{
    const SpBezier original = brokenPair();
    SpBezier c(original);
    c.reverseDirection();
    // Knots are mirrored to 1 - t, so 0.25 becomes 0.75, and the old last point (8, 5, 5) comes
    // first.
    EXPECT_EQ(c.knot()[1], 0.75);
    EXPECT_EQ(c.getcvp()[0], 8.0);
    SpCoord3 a, b;
    // The parameters avoid the knot. There the original gives the end of its first segment, (3, 0,
    // 0), and the reversed curve would give the other side of the gap, (5, 5, 5).
    for (double t : {0.1, 0.5, 0.9}) {
        original.getPointByParam(t, a);
        c.getPointByParam(1 - t, b);
        expectNear(a, b, 1e-12);
    }
    c.reverseDirection();
    EXPECT_EQ(c.equ(original), 1);

    const SpBezier one(SpLine3(SpCoord3(0, 0, 0), SpCoord3(4, 0, 0)));
    const SpBezier two = wave();
    // Inner knots are rescaled to the piece: for 0.25..1 the knot 0.5 moves to (0.5 - 0.25) / 0.75
    // = 1/3. A range that starts on a knot, as 0.5..0.75 does, must not gain an empty segment. A
    // range may also start before the curve.
    struct Case {
        const SpBezier* curve;
        double t0, t1;
        std::vector<double> knots;
    } cases[] = {{&one, 0.25, 0.75, {0, 1}},
                 {&one, -0.5, 1, {0, 1}},
                 {&two, 0.25, 1, {0, 1.0 / 3.0, 1}},
                 {&two, 0.5, 0.75, {0, 1}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.t0 << ".." << k.t1);
        SpBezier piece;
        const double range[2] = {k.t0, k.t1};
        ASSERT_EQ(k.curve->abstractByDefArea(piece, range), 0);
        ASSERT_EQ(piece.numberOfKnot(), static_cast<int>(k.knots.size()));
        for (size_t i = 0; i < k.knots.size(); ++i)
            EXPECT_NEAR(piece.knot()[i], k.knots[i], 1e-15);
        for (double s : {0.0, 0.3, 1.0}) {
            const double t = k.t0 + s * (k.t1 - k.t0);
            SpCoord3 want, got;
            if (t < 0) {
                // Extrapolated backwards along the first segment.
                double v[3];
                // getPointByParam writes nothing below 0, so the expected point comes from the
                // segment's polynomial itself. The curve used here has one segment on [0, 1], so t
                // is already its local parameter.
                pm_bezier__point(k.curve->getcvp(), 4, t, v);
                want.set(v);
            } else {
                k.curve->getPointByParam(t, want);
            }
            piece.getPointByParam(s, got);
            expectNear(got, want, 1e-12);
        }
    }
    SpBezier untouched(one);
    // The whole range lies past the end, so the call fails and must leave its output as it was.
    const double beyond[2] = {1.2, 1.5};
    EXPECT_EQ(two.abstractByDefArea(untouched, beyond), -1);
    EXPECT_EQ(untouched.equ(one), 1);
}

TEST(SpBezierDerived, SplitExtendAndPackedBlocks)
{
    const SpBezier c = wave();
    SpCoord3 seg[4], first[4], second[4];
    for (int i = 0; i < 4; ++i)
        seg[i].set(c.getcvp() + 3 * i);
    const double range[2] = {0, 0.5};
    // The parameter belongs to the curve and is placed within the given range: 0.2 in [0, 0.5] is
    // 0.4 of the segment, the value the reference split uses.
    c.divideSegumentByParam(0.2, range, seg, first, second);
    double left[12], right[12];
    pm_bezier__split(c.getcvp(), 4, 0.4, left, right);
    for (int i = 0; i < 4; ++i) {
        expectNear(first[i], SpCoord3(left[3 * i], left[3 * i + 1], left[3 * i + 2]), 1e-12);
        expectNear(second[i], SpCoord3(right[3 * i], right[3 * i + 1], right[3 * i + 2]), 1e-12);
    }
    SpCoord3 keep[4];
    keep[0].set(9, 9, 9);
    // 0.7 is outside the range, so neither output may be written; the same array can therefore
    // stand for both.
    c.divideSegumentByParam(0.7, range, seg, keep, keep);
    EXPECT_EQ(keep[0].xcd(), 9.0);

    // Straight ahead of the end (the last leg runs along (1, 2, 0)): the new segment is
    // straight, its inner points on the line.
    SpBezier longer;
    c.expandBezierTant(1, SpCoord3(9, 6, 0), longer);
    ASSERT_EQ(longer.getns(), 3);
    const double* e = longer.getcvp() + 24;
    EXPECT_EQ(e[0], 6.0);
    EXPECT_EQ(e[9], 9.0);
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(e[3 * i + 1] - e[1], 2.0 * (e[3 * i] - e[0]), 1e-12);
    SpBezier same;
    // Extending to the point where the curve already ends adds no segment.
    c.expandBezierTant(1, SpCoord3(6, 0, 0), same);
    EXPECT_EQ(same.equ(c), 1);
    SpBezier back;
    // Extending at the start puts the new segment first. The target is not on the start tangent,
    // so the segment has to bend to meet the old curve smoothly.
    c.expandBezierTant(0, SpCoord3(-3, 0, 0), back);
    ASSERT_EQ(back.getns(), 3);
    SpCoord3 s, d;
    back.startPoint(s);
    expectNear(s, SpCoord3(-3, 0, 0), 0.0);
    // The old start is now the first inner knot, where the segment ending there is evaluated, so
    // this reads the new segment's end tangent.
    back.tangentVector(back.knot()[1], d, 0);
    SpCoord3 start;
    c.tangentVector(0, start, 0);
    expectNear(d, start, 1e-9); // tangent continuous at the old start

    // K = 6, M = 3: knots at elements 1, 4, 7; points from element 2K + M + 3 = 18.
    std::vector<double> block(18 + 21, 0.0);
    block[1] = 0, block[4] = 0.5, block[7] = 1;
    // Point i is (i, i * i, 0), so that each value tells which point it came from. The block holds
    // seven points, with the joint stored once.
    for (int i = 0; i < 7; ++i) {
        block[18 + 3 * i] = i;
        block[18 + 3 * i + 1] = i * i;
    }
    SpBezier nurbs;
    nurbs.initNurbs(6, 3, block.data(), 0);
    ASSERT_EQ(nurbs.getns(), 2);
    ASSERT_EQ(nurbs.getnc(), 4);
    EXPECT_EQ(nurbs.knot()[1], 0.5);
    EXPECT_EQ(nurbs.getcvp()[9], 3.0);
    // The joint, point 3, appears again as the first point of the second segment, so the seven
    // packed points become eight.
    EXPECT_EQ(nurbs.getcvp()[12], 3.0);
    EXPECT_EQ(nurbs.getcvp()[13], 9.0);
}

TEST(SpBezierDerived, PlanCrossings)
{
    const SpBezier c = wave();
    // The x axis crosses at 0, the joint (twice) and 6.
    const double a[2] = {-1, 0}, b[2] = {7, 0};
    double* ts = nullptr;
    int count = -1;
    // The call returns -1 both with four crossings and with none, so the result has to be read
    // from count.
    EXPECT_EQ(c.d2CrossPointsWithALine(a, b, 0.0, &ts, &count), -1);
    // The array belongs to the caller and is freed with delete[]. It is copied and freed before
    // the ASSERT, which would leave the test early and leak it.
    std::vector<double> found(ts, ts + count);
    delete[] ts;
    ASSERT_EQ(count, 4);
    // Sorting keeps the test independent of the order in which crossings are found.
    std::sort(found.begin(), found.end());
    const double want[4] = {0, 0.5, 0.5, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(found[i], want[i], 1e-12);
    EXPECT_EQ(c.d2CrossPointsWithALine(a, b, 100.0, &ts, &count), -1);
    EXPECT_EQ(count, 0);
    delete[] ts;

    double t = -1, p[2];
    const double from[2] = {5, 0}, to[2] = {-1, 0};
    // The point (6, 0) lies behind the first point as seen towards the second, so the line counts
    // as unbounded in both directions.
    ASSERT_EQ(c.d2CrossWithALine(from, to, &t, p), 1);
    EXPECT_NEAR(t, 1.0, 1e-12); // (6, 0) is nearer to (5, 0) than (3, 0)
    // Two points 1e-8 apart are too close to give a direction.
    const double shortTo[2] = {5, 1e-8};
    EXPECT_EQ(c.d2CrossWithALine(from, shortTo, &t, p), -1);
}

TEST(SpBezierBuild, ThroughPoints)
{
    TpArray<SpCoord3> three(3);
    three[0].set(0, 0, 0);
    three[1].set(1, 1, 0);
    three[2].set(2, 2, 0);
    SpBezier straight;
    straight.constructFromPointArray(three, 0);
    ASSERT_GT(straight.getns(), 0);
    EXPECT_EQ(straight.isLinear(), 1);
    SpCoord3 mid;
    straight.getPointByParam(0.5, mid);
    expectNear(mid, SpCoord3(1, 1, 0), 1e-12);

    TpArray<SpCoord3> pts(4);
    pts[0].set(0, 0, 0);
    pts[1].set(1, 2, 0);
    pts[2].set(3, 1, 1);
    pts[3].set(4, 3, 0);
    SpBezier plain;
    plain.constructFromPointArray(pts, 0);
    ASSERT_EQ(plain.getns(), 3);
    // The parameters given to the points are not known here, so passing through a point is checked
    // by its distance to the nearest foot.
    for (int i = 0; i < 4; ++i) {
        double t = 0;
        SpCoord3 foot;
        ASSERT_EQ(plain.getNearestPointOfCurve(pts[i], &t, foot), 1);
        EXPECT_LE(foot.distance(pts[i]), 1e-9);
    }
    TpArray<SpCoord3> repeats(7);
    // Neighbouring repeats are dropped before fitting, so the curve must be exactly the one from
    // the four distinct points.
    const int order[7] = {0, 0, 1, 2, 2, 2, 3};
    for (int i = 0; i < 7; ++i)
        repeats[i] = pts[order[i]];
    SpBezier same;
    same.constructFromPointArray(repeats, 0);
    EXPECT_EQ(same.equ(plain), 1);

    SpBezier loop, loopRepeat;
    // Closing adds a segment from the last point back to the first: four instead of three.
    // Repeating the first point at the end of the input must not add a fifth.
    loop.constructFromPointArray(pts, 1);
    TpArray<SpCoord3> closing(pts);
    closing.insertData(pts[0], 4);
    loopRepeat.constructFromPointArray(closing, 1);
    ASSERT_EQ(loop.getns(), 4);
    EXPECT_EQ(loop.terminationType(), 1);
    EXPECT_EQ(loopRepeat.equ(loop), 1);
    SpCoord3 s, e;
    loop.startPoint(s);
    loop.endPoint(e);
    expectNear(s, e, 1e-12);

    SpBezier kept = wave();
    TpArray<SpCoord3> single(3);
    single[0].set(1, 1, 1);
    single[1].set(1, 1, 1);
    single[2].set(1, 1, 1 + 1e-8);
    // Points 1e-8 apart count as one, so a single point remains, no curve can be built and the
    // former curve stays.
    kept.constructFromPointArray(single, 0);
    EXPECT_EQ(kept.equ(wave()), 1);

    // A tangent condition at the middle point adds segments and is met.
    TpArray<SpCoord3> tangents(4), seconds(4);
    SpArrayD values(4);
    SpArrayI flags(4);
    // The value 4 makes point 1 take its direction from tangents[1]; the check compares the
    // direction and not the length of 10.
    flags[1] = 4;
    tangents[1].set(10, 0, 0);
    SpBezier guided;
    guided.constructFromPointArray(4, pts, tangents, values, seconds, flags, 0);
    ASSERT_GT(guided.getns(), 3);
    SpCoord3 dir;
    double t = 0;
    SpCoord3 foot;
    // Added segments shift the knots, so the parameter of the middle point has to be searched for.
    ASSERT_EQ(guided.getNearestPointOfCurve(pts[1], &t, foot), 1);
    guided.tangentVector(t, dir, 0);
    expectNear(dir, SpCoord3(1, 0, 0), 1e-6);
}

TEST(SpBezierBuild, SortingChainingAndJoining)
{
    TpArray<SpCoord3> shuffled(6), sorted;
    const double xs[6] = {0, 4, 1, 5, 2, 3};
    for (int i = 0; i < 6; ++i)
        shuffled[i].set(xs[i], 2 * xs[i], 0);
    shuffled.insertData(shuffled[2], 6); // a repeat is dropped
    ASSERT_EQ(SpBezier::getNearSortPoint(shuffled, sorted), 0);
    ASSERT_EQ(sorted.arraySize(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sorted[i].xcd(), i);
    TpArray<SpCoord3> empty;
    EXPECT_EQ(SpBezier::getNearSortPoint(empty, sorted), -1);
    SpBezier chain;
    ASSERT_EQ(chain.getNearSortPointCurve(shuffled, 0), 0);
    EXPECT_EQ(chain.isLinear(), 1);
    EXPECT_LE(chain.getns(), 2);

    const SpBezier a(SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    // This line runs towards the end of the first, from x = 3 to x = 1, so it has to be reversed
    // before the two can be chained.
    const SpBezier b(SpLine3(SpCoord3(3, 0, 0), SpCoord3(1, 0, 0)));
    SpBezier pair[2] = {a, b};
    SpBezier out;
    ASSERT_EQ(SpBezier::chainTwoSplinesToOneSplineC1(pair, out), 0);
    ASSERT_EQ(out.getns(), 2);
    SpCoord3 e;
    out.endPoint(e);
    expectNear(e, SpCoord3(3, 0, 0), 0.0);
    // Knots follow the lengths: 1 for the first line and 2 for the second put the joint at 1 / (1
    // + 2).
    EXPECT_NEAR(out.knot()[1], 1.0 / 3.0, 1e-12);
    // The gap from x = 1 to x = 5 leaves no common end, so chaining fails.
    pair[1] = SpBezier(SpLine3(SpCoord3(5, 0, 0), SpCoord3(6, 0, 0)));
    EXPECT_EQ(SpBezier::chainTwoSplinesToOneSplineC1(pair, out), -1);

    ASSERT_EQ(a.joinTwoBezier(b, out), 0);
    EXPECT_EQ(out.getns(), 2);
    const std::vector<double> quartic = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 0, 0, 4, 0, 0};
    // Curves with different numbers of points per segment are refused, and so is an empty curve.
    EXPECT_EQ(a.joinTwoBezier(curveOf(5, {0, 1}, quartic), out), -1);
    EXPECT_EQ(a.joinTwoBezier(SpBezier(), out), -1);

    SpCoord3 ends[2] = {SpCoord3(0, 0, 0), SpCoord3(0, 0, 3)};
    SpBezier line;
    line.createLinearCurve(ends);
    EXPECT_EQ(line.equ(SpBezier(SpLine3(ends[0], ends[1]))), 1);
}

TEST(SpBezierBuild, SmoothingAndReduction)
{
    // A kinked joint becomes smooth, the handle lengths are kept.
    SpBezier kink = curveOf(4, {0, 0.5, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0});
    ASSERT_EQ(kink.smoothCurve(), 0);
    SpCoord3 in, out;
    kink.tangentVector(0.5, in, 0);
    // The knot itself gives the incoming side; a tiny step past it gives the outgoing one.
    kink.tangentVector(0.5 + 1e-12, out, 0);
    expectNear(in, out, 1e-6);
    // The incoming direction (1, 0, 0) and the outgoing (0, 1, 0) meet halfway, along their
    // normalised sum.
    expectNear(in, SpCoord3(std::sqrt(0.5), std::sqrt(0.5), 0), 1e-12);
    SpBezier degenerate =
        curveOf(4, {0, 0.5, 1}, {0, 0, 0, 1, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0});
    const SpBezier before(degenerate);
    // The third control point sits on the joint, so the incoming handle has no direction to
    // average. The call reports -3 and must not change the curve.
    EXPECT_EQ(degenerate.smoothCurve(), -3);
    EXPECT_EQ(degenerate.equ(before), 1);

    // Two halves of one cubic merge into one segment.
    const SpBezier whole = curveOf(4, {0, 1}, {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    double left[12], right[12];
    pm_bezier__split(whole.getcvp(), 4, 0.5, left, right);
    std::vector<double> halves(left, left + 12);
    halves.insert(halves.end(), right, right + 12);
    const SpBezier split = curveOf(4, {0, 0.5, 1}, halves);
    SpBezier reduced;
    split.reduceSegment(1e-6, reduced);
    ASSERT_EQ(reduced.getns(), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(reduced.getcvp()[i], whole.getcvp()[i], 1e-9);
}

} // namespace

namespace {

TEST(SpBezierDerived, PickAlongAViewLine)
{
    // Looking down z at (1.5, 1.5), the top of the wave's first arch (t = 0.25).
    const SpBezier c = wave();
    SpMat44 view, frame;
    // Translations sit in row 3. The view moves (1.5, 1.5) to the origin, and the frame places the
    // line's origin back there at height 5.
    view.m[3][0] = -1.5;
    view.m[3][1] = -1.5;
    frame.m[3][0] = 1.5, frame.m[3][1] = 1.5, frame.m[3][2] = 5.0;
    Pm_project_a_point pick;
    pick.aperture = 1e-3;
    pick.leaf_size = 1e-3;
    double t = -1, p[3];
    ASSERT_EQ(c.projectApointAtWorkc(&pick, &t, p, &view, &frame, nullptr), 1);
    EXPECT_NEAR(t, 0.25, 1e-3);
    EXPECT_NEAR(p[2], 0.0, 1e-9);
    // Below a lower depth limit nothing is reported; far to the side the line misses.
    pick.use_lower_limit = 1;
    pick.lower_limit = 1.0;
    EXPECT_EQ(c.projectApointAtWorkc(&pick, &t, p, &view, &frame, nullptr), -1);
    // The limit is switched off again, so that the next failure can come from the sideways shift
    // alone.
    pick.use_lower_limit = 0;
    frame.m[3][0] = 20.0;
    EXPECT_EQ(c.projectApointAtWorkc(&pick, &t, p, &view, &frame, nullptr), -1);
}

} // namespace
