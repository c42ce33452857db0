// Circles and arcs: validity, constructions, containment, reversal, transforms, and their
// conversion into cubic Bezier curves.
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpMat44.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

void expectPoint(const SpCoord3& p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p.xcd(), x, tol);
    EXPECT_NEAR(p.ycd(), y, tol);
    EXPECT_NEAR(p.zcd(), z, tol);
}

TEST(SpCircle3, ValidityLengthAndBox)
{
    // A radius of 5e-7 still passes, while 4.9e-7 and -1 give -3. An origin coordinate of -1e6
    // passes too, while 1e6 + 1 gives -2.
    struct Case {
        double origin, r;
        int check;
    } cases[] = {{0, 5e-7, 0}, {0, 4.9e-7, -3}, {0, -1, -3}, {-1e6, 1, 0}, {1e6 + 1, 1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " r " << c.r);
        EXPECT_EQ(SpCircle3(SpCoord3(c.origin, 0, 0), c.r, SpCoord3(0, 0, 1)).checkCircle(), c.check);
    }
    // The normal is given with length 3 and read back with length 1. The circle stands in the
    // plane x = 5, so the box is flat in x and reaches 2 to either side of the centre in y and z.
    SpCircle3 upright(SpCoord3(5, -1, 2), 2, SpCoord3(3, 0, 0));
    expectPoint(upright.cnormal(), 1, 0, 0);
    EXPECT_NEAR(upright.length(), 4 * kPi, 1e-15);
    SpBox box;
    EXPECT_EQ(upright.boundingBox(box), 0);
    expectPoint(box.lo, 5, -3, 0, 1e-6);
    expectPoint(box.hi, 5, 1, 4, 1e-6);

    SpCircle3 c(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1));
    c.setXaxis(SpCoord3(0, 1, 0));
    SpCircle3 copy(c);
    expectPoint(copy.cxaxis(), 0, 1, 0); // a circle copies its x axis
    // The x axis now points along +y. The centre and a point on that side give 0, a point on the
    // opposite side gives 1. The points need not lie on the circle.
    EXPECT_EQ(c.isNearEndPoint(SpCoord3(0, 0, 0)), 0);
    EXPECT_EQ(c.isNearEndPoint(SpCoord3(0.2, -2, 0)), 1);
    EXPECT_EQ(c.isNearEndPoint(SpCoord3(0.2, 2, 0)), 0);
}

TEST(SpCircle3, NegativeUniformScaleKeepsThePositiveRadius)
{
    SpCircle3 c(SpCoord3(1, 0, 0), 1.5, SpCoord3(0, 0, 1));
    // A scale of -2 sends the origin (1, 0, 0) to (-2, 0, 0) and turns the normal round, while the
    // radius takes the size of the factor: 1.5 * 2 = 3.
    SpMat44 m(-2.0);
    c.transformScale(&m);
    EXPECT_DOUBLE_EQ(c.cradius(), 3.0);
    expectPoint(c.corigin(), -2, 0, 0);
    expectPoint(c.cnormal(), 0, 0, -1);
    SpMat44 stretch;
    stretch.setData(0, 0, 2.0); // not uniform: the radius stays
    c.transformScale(&stretch);
    EXPECT_DOUBLE_EQ(c.cradius(), 3.0);
}

TEST(SpCircle3, ConstructionsThroughPoints)
{
    SpCircle3 c;
    EXPECT_EQ(SpCircle3::circle3p(SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), SpCoord3(-1, 0, 0), c), 0);
    expectPoint(c.corigin(), 0, 0, 0, 1e-15);
    EXPECT_NEAR(c.cradius(), 1.0, 1e-15);
    SpCircle3 kept(SpCoord3(7, 7, 7), 1, SpCoord3(0, 0, 1));
    EXPECT_EQ(SpCircle3::circle3p(SpCoord3(0, 0, 0), SpCoord3(1, 1, 1), SpCoord3(2, 2, 2), kept), -1);
    EXPECT_EQ(kept.corigin().xcd(), 7.0);
    // Radius 1 through (1, 0, 0) and (0, 1, 0): centres (0, 0, 0) and (1, 1, 0); p3 picks.
    EXPECT_EQ(SpCircle3::circle2p(SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), SpCoord3(0.9, 0.9, 0), 1, c), 0);
    expectPoint(c.corigin(), 1, 1, 0, 1e-9);
    EXPECT_EQ(SpCircle3::circle2p(SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), SpCoord3(-0.1, -0.2, 0), 1, c), 0);
    expectPoint(c.corigin(), 0, 0, 0, 1e-9);
    // The points are 5 apart, more than the diameter 2, so no such circle exists.
    EXPECT_EQ(SpCircle3::circle2p(SpCoord3(0, 0, 0), SpCoord3(5, 0, 0), SpCoord3(1, 1, 0), 1, c), -1);
}

// Circles through points, on repeated, collinear and nearly collinear points: a circle that is
// given passes through its points (and has the asked radius), one that cannot be is refused
// with the output untouched.
TEST(SpCircle3, ConstructedCirclesPassThroughTheirPointsOrAreRefused)
{
    // A row with r = 0 runs circle3p, and p3 is a point of the circle. Otherwise circle2p runs,
    // and p3 fixes the plane and picks between the two centres. A pick in line with p1 and p2 is
    // therefore refused even though circles of radius 2 through them exist.
    struct Case {
        const char* name;
        SpCoord3 p1, p2, p3;
        double r; // 0: through all three points
        bool made;
    };
    // The nearly collinear row is 1e-3 off a chord of 10 and still has a circle, of radius (25 +
    // 1e-6) / 2e-3, about 12500. Points a diameter apart are the edge case where both centres fall
    // together, here at (1, 0, 0).
    const Case cases[] = {
        {"three, repeated", {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, false},
        {"three, in line", {0, 0, 0}, {1, 2, 3}, {-2, -4, -6}, 0, false},
        {"three, nearly in line", {0, 0, 0}, {10, 0, 0}, {5, 1e-3, 0}, 0, true},
        {"three, upright", {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, 0, true},
        {"two, in line with the pick", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 2, false},
        {"two, repeated", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, 2, false},
        {"two, a diameter apart", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, 1, true},
        {"two, tilted plane", {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpCircle3 out(SpCoord3(7, 7, 7), 1, SpCoord3(0, 0, 1));
        const int status =
            c.r == 0.0 ? SpCircle3::circle3p(c.p1, c.p2, c.p3, out) : SpCircle3::circle2p(c.p1, c.p2, c.p3, c.r, out);
        ASSERT_EQ(status, c.made ? 0 : -1);
        if (!c.made) {
            EXPECT_EQ(out.corigin() == SpCoord3(7, 7, 7), 1);
            continue;
        }
        const int through = c.r == 0.0 ? 3 : 2;
        const SpCoord3 pts[3] = {c.p1, c.p2, c.p3};
        for (int i = 0; i < through; ++i) {
            // The limit grows with the radius, as rounding does: about 1.25e-5 at 12500. The plane
            // is checked as well, because a circle tilted away from a point could still have its
            // centre at the right distance.
            EXPECT_NEAR(pts[i].distance(out.corigin()), out.cradius(), 1e-9 * (1 + out.cradius()));
            EXPECT_NEAR((pts[i] - out.corigin()).scalarProduct(out.cnormal()), 0.0, 1e-9);
        }
        if (c.r != 0.0) {
            EXPECT_NEAR(out.cradius(), c.r, 1e-12);
        }
        EXPECT_NEAR(out.cnormal().length(), 1.0, 1e-12);
    }
}

TEST(SpArc3, AnglesValidityAndLength)
{
    // Running from 270 to 90 degrees, the arc passes 0. Both ends have x = 0, so the box reaches x
    // = 2 only if that crossing is taken into account.
    SpArc3 through0(SpCoord3(0, 0, 0), 2, SpCoord3(0, 0, 5), 3 * kPi / 2, kPi / 2);
    expectPoint(through0.cnormal(), 0, 0, 1);
    EXPECT_NEAR(through0.angle(), kPi, 1e-15);
    EXPECT_NEAR(through0.length(), 2 * kPi, 1e-14);
    SpBox box;
    through0.boundingBox(box);
    expectPoint(box.hi, 2, 2, 0, 1e-6); // passes angle 0
    // A span of 5e-7 is too short. From 6.28318 to 0.00001 the end angle is the smaller number,
    // but the span across 0 is about 1.5e-5 and passes.
    EXPECT_EQ(SpArc3(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), 0, 5e-7).checkArc(), -1);
    EXPECT_EQ(SpArc3(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), 6.28318, 0.00001).checkArc(), 0);

    SpArc3 a(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), 0, 1);
    a.setXaxis(SpCoord3(0, 1, 0));
    SpArc3 copy(a);
    expectPoint(copy.cxaxis(), 1, 0, 0); // an arc derives its x axis again
}

TEST(SpArc3, CreateByOriginStartEnd)
{
    const SpCoord3 o(0, 0, 0), s(1, 0, 0), e(0, 1, 0);
    SpArc3 a;
    EXPECT_EQ(a.createByOSE(o, s, e, 1.0), 0);
    expectPoint(a.cnormal(), 0, 0, 1);
    EXPECT_NEAR(a.cangleS().radian(), 0.0, 1e-15);
    EXPECT_NEAR(a.cangleE().radian(), kPi / 2, 1e-15);
    SpArc3 b;
    // With the last argument 1 the arc goes the long way round: the ends stay where they were, the
    // normal turns to -z and the span becomes 360 - 90 = 270 degrees.
    EXPECT_EQ(b.createByOSE(o, s, e, 1.0, 1), 0);
    expectPoint(b.cnormal(), 0, 0, -1);
    EXPECT_NEAR(b.angle(), 3 * kPi / 2, 1e-12);
    SpCoord3 ps, pe;
    b.getEdgePoints(ps, pe);
    expectPoint(ps, 1, 0, 0);
    expectPoint(pe, 0, 1, 0);
    // S, O and E in line give no plane: the (valid) arc stays and the failure is reported.
    SpArc3 kept = a;
    EXPECT_EQ(kept.createByOSE(o, s, SpCoord3(-1, 0, 0), 1.0), -1);
    EXPECT_TRUE(kept == a);
    // A start on the origin gives no radius. When 0 is passed as the radius, the distance from O
    // to S is used, 2 in the next call.
    EXPECT_EQ(kept.createByOSE(o, o, e, 0), -1);
    EXPECT_EQ(kept.createByOSE(o, SpCoord3(2, 0, 0), e, 0), 0);
    EXPECT_DOUBLE_EQ(kept.cradius(), 2.0);

    // Principal planes: half circles are possible, unknown planes leave the arc.
    SpArc3 half;
    // The plane is given here, so S, O and E in line are no obstacle: the half circle that
    // createByOSE refuses is made with the normal +z.
    EXPECT_EQ(half.createByOSEForCLDraw(o, s, SpCoord3(-1, 0, 0), 1, 0, 0), 0);
    expectPoint(half.cnormal(), 0, 0, 1);
    EXPECT_NEAR(half.angle(), kPi, 1e-12);
    EXPECT_EQ(half.createByOSEForCLDraw(o, s, e, 1, 0, 5), -1);
    EXPECT_NEAR(half.angle(), kPi, 1e-12);
}

TEST(SpArc3, ThreePointsTwoPointsAndCircle)
{
    SpArc3 a;
    EXPECT_EQ(a.createBy3p(SpCoord3(0, -1, 3), SpCoord3(1, 0, 3), SpCoord3(0, 1, 3)), 0);
    SpCoord3 ps, pe, mid;
    a.getEdgePoints(ps, pe);
    expectPoint(ps, 0, -1, 3, 1e-12);
    expectPoint(pe, 0, 1, 3, 1e-12);
    EXPECT_NEAR(a.angle(), kPi, 1e-12);
    // Halfway along the arc has to be the second point. The other half circle has the same ends,
    // centre and length and would give (-1, 0, 3).
    a.getPointByDistance(a.length() / 2, mid, 1);
    expectPoint(mid, 1, 0, 3, 1e-12); // through the middle point
    EXPECT_EQ(a.createBy3p(SpCoord3(0, 0, 0), SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)), -1);
    EXPECT_EQ(a.createBy3p(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0), SpCoord3(2, 0, 0)), -1);

    SpArc3 b;
    EXPECT_EQ(b.createBy2p(SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), SpCoord3(0.9, 0.9, 0), 1), 0);
    expectPoint(b.corigin(), 1, 1, 0, 1e-9);
    // Points too far apart give -3 here, while circle2p answers -1 for the same input.
    EXPECT_EQ(b.createBy2p(SpCoord3(0, 0, 0), SpCoord3(5, 0, 0), SpCoord3(1, 1, 0), 1), -3);

    const SpCircle3 c(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1));
    SpArc3 d;
    // The points need not lie on the circle: (2, 0, 5) and (0, 3, -1) count by their direction
    // from the centre within its plane, 0 and 90 degrees. (0, 0, 4) lies on the axis and has no
    // such direction, hence the -1 below.
    EXPECT_EQ(d.createArcForCircleAndTwoPoints(c, SpCoord3(2, 0, 5), SpCoord3(0, 3, -1)), 0);
    EXPECT_NEAR(d.cangleS().radian(), 0.0, 1e-12);
    EXPECT_NEAR(d.cangleE().radian(), kPi / 2, 1e-12);
    SpArc3 unchanged = d;
    EXPECT_EQ(unchanged.createArcForCircleAndTwoPoints(c, SpCoord3(0, 0, 4), SpCoord3(0, 3, -1)), -1);
    EXPECT_TRUE(unchanged == d);
}

// Arcs through three points in tilted planes, judged by where the answer lies: it starts at the
// first point, ends at the last, passes through the middle one, and its box holds every point of
// it and no more. Points nearly in line (huge radii), a half circle, arcs over the angle 0, and
// arcs of almost the whole circle; points in line or repeated are refused.
TEST(SpArc3, ThroughThreePointsAndBoxedAgainstSampling)
{
    struct Case {
        const char* name;
        double a0, a1, a2; // angles of the three points on the unit circle, in radians
        double radius;
        // How near the arc keeps to the points, in mm: the kernel's 1e-6, except where the
        // points lie so nearly in line (1 mm apart, 1.25e-5 mm off their chord) that they fix a
        // radius of 10 m only to some 1e-8 of it.
        double tol;
    } cases[] = {
        {"quarter", 0.1, 0.6, 1.4, 2.0, 1e-6},
        {"half", 0.0, kPi / 2, kPi, 1.0, 1e-6},
        {"over the angle 0", -0.7, 0.05, 0.9, 3.0, 1e-6},
        {"almost whole", 0.0, kPi, 2 * kPi - 1e-3, 1.5, 1e-6},
        {"nearly in line", 0.0, 5e-5, 1e-4, 1e4, 2e-4},
        {"backwards", 2.0, 1.0, 0.2, 1.0, 1e-6},
    };
    // Each frame is two perpendicular unit axes and an origin, so the circle keeps its radius in
    // it; the last two turn it out of the xy plane.
    const SpCoord3 frames[][3] = {
        {SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), SpCoord3(0, 0, 0)},
        {SpCoord3(0.6, 0, 0.8), SpCoord3(0, 1, 0), SpCoord3(5, -2, 7)},
        {SpCoord3(0, 0, 1), SpCoord3(0.8, 0.6, 0), SpCoord3(-3, 4, 1)},
    };
    for (const Case& c : cases) {
        for (const auto& frame : frames) {
            SCOPED_TRACE(testing::Message() << c.name << " in frame " << &frame - frames);
            auto at = [&](double angle) {
                const double u = c.radius * std::cos(angle), v = c.radius * std::sin(angle);
                return SpCoord3(frame[2].xcd() + u * frame[0].xcd() + v * frame[1].xcd(),
                                frame[2].ycd() + u * frame[0].ycd() + v * frame[1].ycd(),
                                frame[2].zcd() + u * frame[0].zcd() + v * frame[1].zcd());
            };
            const SpCoord3 p1 = at(c.a0), p2 = at(c.a1), p3 = at(c.a2);
            SpArc3 arc;
            ASSERT_EQ(arc.createBy3p(p1, p2, p3), 0);
            const double tol = c.tol;
            SpCoord3 ps, pe;
            arc.getEdgePoints(ps, pe);
            EXPECT_LT(ps.distance(p1), tol);
            EXPECT_LT(pe.distance(p3), tol);
            // This shows p2 on the full circle and would also hold for an arc covering the other
            // part. The sampling below decides whether the covered part passes p2.
            EXPECT_NEAR(arc.corigin().distance(p2), arc.cradius(), tol);
            double nearestToMiddle = 1e300;
            SpBox box;
            ASSERT_EQ(arc.boundingBox(box), 0);
            double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
            constexpr int kSamples = 20000;
            for (int i = 0; i <= kSamples; ++i) {
                SpCoord3 q;
                // The samples are length / 20000 apart, 4.7e-4 for the longest arc, so a point on
                // the arc has a sample within one step. The same step bounds how far the true
                // extremes can lie beyond the sampled ones, which is why the box may exceed them
                // by that much.
                arc.getPointByDistance(arc.length() * i / kSamples, q, 1);
                nearestToMiddle = std::min(nearestToMiddle, q.distance(p2));
                const double xyz[3] = {q.xcd(), q.ycd(), q.zcd()};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], xyz[k]);
                    hi[k] = std::max(hi[k], xyz[k]);
                }
            }
            EXPECT_LT(nearestToMiddle, arc.length() / kSamples + tol) << "the middle point is off the arc";
            // The box holds the samples, and is no larger than the sampling's own spacing allows.
            const double slack = tol;
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(box[k], lo[k] + tol);
                EXPECT_GE(box[3 + k], hi[k] - tol);
                EXPECT_GE(box[k], lo[k] - slack - arc.length() / kSamples);
                EXPECT_LE(box[3 + k], hi[k] + slack + arc.length() / kSamples);
            }
        }
    }
    SpArc3 none;
    EXPECT_EQ(none.createBy3p(SpCoord3(0, 0, 0), SpCoord3(1, 1, 1), SpCoord3(3, 3, 3)), -1);
    EXPECT_EQ(none.createBy3p(SpCoord3(1, 2, 3), SpCoord3(4, 5, 6), SpCoord3(1, 2, 3)), -1);
}

TEST(SpArc3, InArcReversalAndDirections)
{
    // Running from 5 to 1, the arc covers 5..2 pi and 0..1, so 6 and 0.5 are inside while 3, 1.5
    // and 4.9 are not. 5 + 5e-7 is inside, just past the start.
    const SpArc3 a(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), 5, 1);
    struct Case {
        double t;
        int in;
    } cases[] = {{6, 1}, {3, 0}, {5 + 5e-7, 1}, {0.5, 1}, {1.5, 0}, {4.9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(a.isInArc(c.t), c.in);
    }
    SpArc3 r(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), kPi / 6, kPi / 2);
    SpCoord3 oldEnd;
    r.endPoint(oldEnd);
    r.reverseDirection();
    expectPoint(r.cnormal(), 0, 0, -1);
    // With the normal flipped, angles run the other way from the same x axis, so an angle a
    // becomes 2 pi - a and the ends swap: the old end pi/2 is the new start 3 pi/2, the old start
    // pi/6 the new end 11 pi/6.
    EXPECT_NEAR(r.cangleS().radian(), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(r.cangleE().radian(), 11 * kPi / 6, 1e-15);
    SpCoord3 newStart;
    r.startPoint(newStart);
    expectPoint(newStart, oldEnd.xcd(), oldEnd.ycd(), oldEnd.zcd());
    // Reversal of a tilted arc keeps its points too.
    SpArc3 t(SpCoord3(1, 2, 3), 2, SpCoord3(1, 1, 1), 0.3, 2.0);
    SpCoord3 ts, te, rs, re;
    t.getEdgePoints(ts, te);
    t.reverseDirection();
    t.getEdgePoints(rs, re);
    expectPoint(rs, te.xcd(), te.ycd(), te.zcd(), 1e-12);
    expectPoint(re, ts.xcd(), ts.ycd(), ts.zcd(), 1e-12);

    const SpArc3 q(SpCoord3(0, 0, 0), 1, SpCoord3(0, 0, 1), 0, kPi / 2);
    SpCoord3 v;
    EXPECT_EQ(q.directionVectorOfStart(v, 1), 1);
    expectPoint(v, 0, 1, 0);
    // The vector at the end points back into the arc: travel there goes along -x, and (1, 0, 0) is
    // its opposite. At the start the vector is the direction of travel.
    q.directionVectorOfEnd(v, 1);
    expectPoint(v, 1, 0, 0);
    EXPECT_EQ(q.isNearEndPoint(SpCoord3(0, 2, 0)), 1);
}

TEST(SpArc3, TransformsCarryTheEndPoints)
{
    SpArc3 a(SpCoord3(1, 2, 3), 2, SpCoord3(0, 1, 1), 0.4, 5.0);
    SpCoord3 ps, pe;
    // The ends are read before the matrix is applied, because affineConvertPointVector changes its
    // argument in place. Moving the arc and then reading its ends has to agree with moving the
    // ends themselves.
    a.getEdgePoints(ps, pe);
    SpMat44 m;
    m.createRotateMatrix(SpCoord3(1, 0, 0), SpCoord3(0.6, 0, 0.8), SpAngle(40.0, 1));
    m.transformVector(SpCoord3(3, -1, 2));
    SpArc3 moved = a;
    moved.affineConvert(&m);
    m.affineConvertPointVector(ps);
    m.affineConvertPointVector(pe);
    SpCoord3 ms, me;
    moved.getEdgePoints(ms, me);
    expectPoint(ms, ps.xcd(), ps.ycd(), ps.zcd(), 1e-12);
    expectPoint(me, pe.xcd(), pe.ycd(), pe.zcd(), 1e-12);
    EXPECT_NEAR(moved.angle(), a.angle(), 1e-12);

    // A mirror in the plane x = 0: the mirrored arc covers the mirrored points.
    SpArc3 b(SpCoord3(1, 0, 0), 1, SpCoord3(0, 0, 1), 0.5, 2.0);
    SpArc3 mirrored = b;
    SpMat44 mirror;
    mirror.createMirrorMatrix(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    mirrored.transformMirror(&mirror);
    EXPECT_NEAR(mirrored.angle(), b.angle(), 1e-12);
    // Coverage is compared instead of ends, because a mirror reverses the sense of rotation. The
    // mirrored arc is sampled at steps of 1.5 / 400 = 0.00375, so a covered point has a sample
    // well inside the 0.01 allowed.
    for (int i = 0; i <= 8; ++i) {
        SpCoord3 p;
        b.getPointByParam(0.5 + 1.5 * i / 8.0, p);
        p.affineConvert(&mirror);
        double best = 1e9;
        for (int j = 0; j <= 400; ++j) {
            SpCoord3 q;
            mirrored.getPointByDistance(mirrored.length() * j / 400.0, q, 1);
            best = std::fmin(best, q.distance(p));
        }
        EXPECT_LT(best, 0.01);
    }
}

TEST(SpBezierConics, ConversionTable)
{
    const SpCoord3 o(0, 0, 0), z(0, 0, 1);
    // A segments value of 0 in a successful row means that the count is not compared. The type is
    // 1 for closed circles, 0 for the arc and 255 for a curve left unset by a failure. A finer
    // limit or a larger radius takes more cubics: 12 become 15 at 1e-6 and 22 at radius 100. An
    // arc with equal angles has no span and fails.
    struct Case {
        bool circle;
        double r, tol, s, e;
        int status, segments, type;
    } cases[] = {
        {true, 10, 0.01, 0, 0, 0, 12, 1},     {true, 10, 1e-6, 0, 0, 0, 15, 1},
        {true, 100, 1e-6, 0, 0, 0, 22, 1},    {true, 1000, 1e-12, 0, 0, -1, 0, 255},
        {false, 10, 0.01, 5.5, 0.5, 0, 0, 0}, {false, 10, 0.01, 1.0, 1.0, -1, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.circle ? "circle " : "arc ") << c.r << " " << c.tol);
        SpBezier curve;
        const int status = c.circle ? curve.convertCircleToBezier(SpCircle3(o, c.r, z), c.tol)
                                    : curve.convertArcToBezier(SpArc3(o, c.r, z, c.s, c.e), c.tol);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(curve.terminationType(), c.type);
        if (c.status < 0) {
            EXPECT_EQ(curve.numberOfPoint(), 0); // unchanged
            continue;
        }
        if (c.segments > 0) {
            EXPECT_EQ(curve.getns(), c.segments);
        }
        for (int k = 0; k <= curve.getns(); ++k)
            EXPECT_EQ(curve.knot()[k], static_cast<double>(k) / curve.getns());
        // Each cubic takes 12 numbers. Its distance from the z axis is compared with the radius at
        // 33 parameters, ends included, so the bulge between the joints is tested as well as the
        // joints.
        for (int sgm = 0; sgm < curve.getns(); ++sgm) {
            for (int i = 0; i <= 32; ++i) {
                double p[3];
                pm_bezier__point(curve.getcvp() + 12 * sgm, 4, i / 32.0, p);
                EXPECT_LE(std::fabs(std::hypot(p[0], p[1]) - c.r), c.tol);
            }
        }
    }
    // The constructors leave the empty curve when the conversion fails.
    SpBezier failed(SpCircle3(o, 1000, z), 1e-12);
    EXPECT_EQ(failed.numberOfPoint(), 0);
    SpBezier arc(SpArc3(o, 10, z, 5.5, 0.5), 0.01);
    SpCoord3 start;
    arc.startPoint(start);
    expectPoint(start, 10 * std::cos(5.5), 10 * std::sin(5.5), 0, 1e-12);
}

} // namespace
