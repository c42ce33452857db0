// A curve against a line and against a plane: crossings with their parameters on both, and
// the nearest approaches when they do not meet.
#include "kernel/values/BezierLinePack.h"
#include "kernel/values/BezierPlanePack.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"
#include "kernel/values/tests/CurveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const SpLine3 kXAxis(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));

TEST(BezierLinePack, TwoCrossingsInOneSegment)
{
    // A dip below the x axis: down through it near x = 0.4 and up again near x = 2.6.
    const SpBezier c = uniformCurve(4, 1, {0, 1, 0, 1, -2, 0, 2, -2, 0, 3, 1, 0});
    const BezierLinePack pack(c, kXAxis);
    ASSERT_EQ(pack.crossCount, 2);
    EXPECT_LT(pack.crossPoints[0].xcd(), pack.crossPoints[1].xcd());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SpCoord3& p = pack.crossPoints[i];
        EXPECT_NEAR(p.ycd(), 0.0, 1e-9);
        EXPECT_LT(pointOn(c, pack.crossParamsOnCurve[i]).distance(p), 1e-9);
        EXPECT_NEAR(pack.crossParamsOnLine[i] * 10.0, p.xcd(), 1e-9);
    }
    EXPECT_LT(pack.distance(), 1e-9);
}

TEST(BezierLinePack, ApartKeepsOnlyTheSmallestDistances)
{
    // Straight and parallel to the x axis one unit above it: both ends tie at distance 1.
    const BezierLinePack parallel(uniformCurve(4, 1, {0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0}), kXAxis);
    EXPECT_EQ(parallel.crossCount, 0);
    ASSERT_EQ(parallel.approachCount, 2);
    EXPECT_DOUBLE_EQ(parallel.distance(), 1.0);
    EXPECT_DOUBLE_EQ(parallel.approachParamsOnCurve[0], 0.0);
    EXPECT_DOUBLE_EQ(parallel.approachParamsOnCurve[1], 1.0);
    EXPECT_NEAR(parallel.approachPointsOnLine[1].xcd(), 3.0, 1e-12);

    // The same first segment, then a second one that dips to 0.5 above the axis: its single
    // nearest place replaces the ties of the first.
    const SpBezier two = uniformCurve(4, 2, {0, 1, 0, 1, 1,    0, 2, 1,    0, 3, 1, 0, //
                                             3, 1, 0, 4, 0.25, 0, 5, 0.25, 0, 6, 1, 0});
    const BezierLinePack dip(two, kXAxis);
    EXPECT_EQ(dip.crossCount, 0);
    ASSERT_EQ(dip.approachCount, 1);
    EXPECT_NEAR(dip.distance(), 0.4375, 1e-9); // C(1/2) of the second segment
    EXPECT_NEAR(dip.approachParamsOnCurve[0], 0.75, 1e-9);
    EXPECT_NEAR(dip.approachPointsOnCurve[0].xcd(), 4.5, 1e-9);
    EXPECT_NEAR(dip.approachPointsOnLine[0].ycd(), 0.0, 1e-12);
}

TEST(BezierLinePack, SegmentsOfOtherOrders)
{
    // Three cubic segments (12 points) from y = 1 down across the axis to y = -2.
    const SpBezier three = uniformCurve(4, 3, {0, 1, 0,   1, 1,  0,   2, 1,   0, 3, 1,  0,   //
                                               3, 1, 0,   4, 1,  0,   4, 0.5, 0, 4, 0,  0.5, //
                                               4, 0, 0.5, 4, -1, 0.5, 5, -2,  0, 6, -2, 0});
    const BezierLinePack a(three, SpLine3(SpCoord3(0, 0, 0.5), SpCoord3(10, 0, 0.5)));
    ASSERT_EQ(a.crossCount, 1) << "a crossing on the joint is one crossing";
    EXPECT_NEAR(a.crossParamsOnCurve[0], 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(a.crossPoints[0].xcd(), 4.0, 1e-9);

    // A quartic arch (5 points) over the axis is lowered to cubic form first: its crossings
    // with y = 1 lie on the curve within the lowering tolerance.
    const SpBezier quartic = uniformCurve(5, 1, {0, 0, 0, 1, 3, 0, 2, 0, 0, 3, 3, 0, 4, 0, 0});
    const BezierLinePack b(quartic, SpLine3(SpCoord3(0, 1, 0), SpCoord3(4, 1, 0)));
    ASSERT_EQ(b.crossCount, 2);
    for (int i = 0; i < b.crossCount; ++i) {
        EXPECT_LT(pointOn(quartic, b.crossParamsOnCurve[i]).distance(b.crossPoints[i]), 0.01);
        EXPECT_NEAR(b.crossPoints[i].ycd(), 1.0, 1e-9);
    }
}

TEST(BezierLinePlanePack, DegenerateLineOrPlaneGivesNothing)
{
    const SpBezier c = uniformCurve(4, 1, {0, 1, 0, 1, -2, 0, 2, -2, 0, 3, 1, 0});
    const BezierLinePack line(c, SpLine3(SpCoord3(1, 0, 0), SpCoord3(1, 0, 0)));
    EXPECT_EQ(line.crossCount, 0);
    EXPECT_EQ(line.approachCount, 0);
    const BezierPlanePack plane(SpPlane(SpCoord3(1, 0, 0), SpCoord3(0, 0, 0)), c);
    EXPECT_EQ(plane.crossCount, 0);
    EXPECT_EQ(plane.approachCount, 0);
}

TEST(BezierPlanePack, ThreeCrossingsAndTheirParameters)
{
    // An S in x over z = 0, crossing it three times and ending apart from it.
    const SpBezier s = uniformCurve(4, 1, {0, 0, -1, 1, 0, 3, 2, 0, -3, 3, 0, 1});
    const SpPlane ground(SpCoord3(0, 0, 0), SpCoord3(0, 0, 2));
    const BezierPlanePack pack(ground, s);
    ASSERT_EQ(pack.crossCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pack.crossPoints[i].zcd(), 0.0, 1e-9);
        EXPECT_LT(pointOn(s, pack.crossParamsOnCurve[i]).distance(pack.crossPoints[i]), 1e-9);
    }
    EXPECT_LT(pack.crossParamsOnCurve[0], pack.crossParamsOnCurve[1]);
    EXPECT_LT(pack.crossParamsOnCurve[1], pack.crossParamsOnCurve[2]);
    EXPECT_LT(pack.distance(), 1e-9);

    // Lifted clear of the plane: the nearest place is the lower of its two valleys.
    const SpBezier lifted = uniformCurve(4, 1, {0, 0, 4, 1, 0, 3, 2, 0, 1, 3, 0, 5});
    const BezierPlanePack apart(ground, lifted);
    EXPECT_EQ(apart.crossCount, 0);
    ASSERT_EQ(apart.approachCount, 1);
    const double t = apart.approachParamsOnCurve[0];
    EXPECT_NEAR(apart.distance(), pointOn(lifted, t).zcd(), 1e-12);
    for (double u = 0.0; u <= 1.0; u += 0.01)
        EXPECT_GE(pointOn(lifted, u).zcd(), apart.distance() - 1e-12);
    EXPECT_NEAR(apart.approachPointsOnPlane[0].zcd(), 0.0, 1e-12);
}

} // namespace
