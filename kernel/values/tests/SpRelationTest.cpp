// Relation records, the pick-fence test and the line at an angle to another.
#include "kernel/values/SpRelation.h"

#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpCircle3.h"

#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SpRelation, FeetOnPlanesAndSegments)
{
    const SpPlane plane(SpCoord3(0, 0, 5), SpCoord3(0, 0, 2));
    const SpPointLineRelation onPlane(plane, SpCoord3(1, 2, 3));
    EXPECT_NEAR(onPlane.foot.xcd(), 1.0, 1e-15);
    EXPECT_NEAR(onPlane.foot.ycd(), 2.0, 1e-15);
    EXPECT_NEAR(onPlane.foot.zcd(), 5.0, 1e-15);
    EXPECT_NEAR(onPlane.along, 2.0, 1e-15);

    const SpPointSegmentRelation seg(SpLine3(SpCoord3(0, 0, 0), SpCoord3(2, 0, 0)), SpCoord3(3, 1, 0));
    EXPECT_EQ(seg.onLine, 0);
    EXPECT_NEAR(seg.t, 1.5, 1e-15);
    EXPECT_NEAR(seg.distance, 1.0, 1e-15);
    EXPECT_NEAR(seg.foot.xcd(), 3.0, 1e-15);

    const SpLineLineRelation crossing(SpLine3(SpCoord3(0, 0, 1), SpCoord3(1, 0, 1)),
                                      SpLine3(SpCoord3(0, -1, 1), SpCoord3(0, 1, 1)));
    EXPECT_EQ(crossing.status, 0);
    EXPECT_NEAR(std::fabs(crossing.normal.zcd()), 1.0, 1e-15);
    const SpLineLineRelation skew(SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)),
                                  SpLine3(SpCoord3(0, 0, 1), SpCoord3(0, 1, 1)));
    EXPECT_EQ(skew.status, 1);
}

TEST(SpRelation, FenceBoundsAreInclusive)
{
    CaFencePara fence;
    fence.s = 2;
    fence.width = 100;
    fence.height = 50;
    struct Case {
        double x, y, z;
        int in;
    } cases[] = {{10, -20, 0, 1}, {10, 20, 0, -1}, {100, -50, 7, 1}, {100.001, 0, 0, -1}, {-1, -1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(fence.checkPoint(SpCoord3(c.x, c.y, c.z)), c.in);
    }
}

TEST(SpRelation, LineAtAngle)
{
    SpLine3 out(SpCoord3(9, 9, 9), SpCoord3(8, 8, 8));
    const SpLine3 ref(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    ASSERT_EQ(sp_line__at_angle_to_line(ref, SpCoord3(0, 0, 0), SpCoord3(0, 5, 0), 90.0, SpCoord3(0, 0, 1), out), 1);
    EXPECT_NEAR(out.cstart().xcd(), 0.0, 1e-15);
    EXPECT_NEAR(out.cend().xcd(), 0.0, 1e-12);
    EXPECT_NEAR(out.cend().ycd(), 5.0, 1e-12);
    const SpLine3 upright(SpCoord3(0, 0, 0), SpCoord3(0, 0, 3));
    SpLine3 kept(SpCoord3(9, 9, 9), SpCoord3(8, 8, 8));
    EXPECT_EQ(sp_line__at_angle_to_line(upright, SpCoord3(0, 0, 0), SpCoord3(0, 5, 0), 90.0, SpCoord3(0, 0, 1), kept),
              0);
    EXPECT_EQ(kept.cstart().xcd(), 9.0);
}

TEST(SpRelation, SegmentPairsAndCommonPlanes)
{
    const SpLine3 a(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));
    const SpLine3 b(SpCoord3(0, 2, 0), SpCoord3(10, 2, 0));
    const SpLineCrossRelation parallel(a, b);
    EXPECT_EQ(parallel.relation, 2);
    EXPECT_EQ(parallel.crossing, 0);
    EXPECT_NEAR(parallel.distance, 2.0, 1e-12);
    EXPECT_EQ(parallel.angle, 0.0);
    const SpLineCrossRelation same(a, a);
    EXPECT_EQ(same.relation, 3);
    EXPECT_NEAR(same.distance, 0.0, 1e-12);
    // Crossing within 0.01: the middle of the closest points, with both parameters.
    const SpLineCrossRelation cross(a, SpLine3(SpCoord3(4, -1, 0.004), SpCoord3(4, 1, 0.004)));
    EXPECT_EQ(cross.crossing, 1);
    EXPECT_EQ(cross.relation, 1);
    EXPECT_NEAR(cross.middle.xcd(), 4.0, 1e-12);
    EXPECT_NEAR(cross.middle.zcd(), 0.002, 1e-12);
    EXPECT_NEAR(cross.paramA, 0.4, 1e-12);
    EXPECT_NEAR(cross.paramB, 0.5, 1e-12);
    EXPECT_EQ(SpLineCrossRelation(a, SpLine3(SpCoord3(1, 1, 1), SpCoord3(1, 1, 1))).relation, -1);

    const SpPlane ground(SpCoord3(0, 0, 0), SpCoord3(0, 0, 3));
    const SpCommonPlaneRelation lying(ground, SpLine3(SpCoord3(1, 1, 0), SpCoord3(4, 2, 0)));
    EXPECT_EQ(lying.status, 0);
    EXPECT_NEAR(lying.planeNormal.zcd(), 1.0, 1e-12);
    EXPECT_EQ(SpCommonPlaneRelation(ground, SpLine3(SpCoord3(1, 1, 0.5), SpCoord3(4, 2, 0.5))).status, -1);
    const SpCommonPlaneRelation planes(SpCoord3(0, 0, 0), SpCoord3(0, 0, 1), SpCoord3(5, 5, 0), SpCoord3(0, 0, -2), 2);
    EXPECT_EQ(planes.status, 0);
    // The point first: the same foot.
    const SpPointLineRelation onIt(SpCoord3(3, 4, 0), ground);
    EXPECT_EQ(onIt.onBase, 1);
    EXPECT_EQ(onIt.foot, SpCoord3(3, 4, 0));
}

TEST(NearPointPack, UniqueParamsKeepsTheNearestChain)
{
    NearPointPack pack(SpCircle3(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)), SpCoord3(3, 0, 0), 1);
    // Distances each within 1e-6 of the previous one stay together; a smaller one restarts.
    const double d[4] = {2.0, 1.0, 1.0 + 8e-7, 1.0 + 1.6e-6};
    pack.count = 4;
    for (int i = 0; i < 4; ++i) {
        pack.distances[i] = d[i];
        pack.angles[i] = i;
    }
    pack.uniqueParams();
    ASSERT_EQ(pack.count, 3);
    EXPECT_EQ(pack.angles[0], 1.0);
    EXPECT_EQ(pack.angles[2], 3.0);
}

} // namespace
