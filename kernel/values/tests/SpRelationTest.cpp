// Relation records, the pick-fence test and the line at an angle to another.
#include "kernel/values/SpRelation.h"

#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SpRelation, FeetOnPlanesAndSegments) {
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

TEST(SpRelation, FenceBoundsAreInclusive) {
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

TEST(SpRelation, LineAtAngle) {
    SpLine3 out(SpCoord3(9, 9, 9), SpCoord3(8, 8, 8));
    const SpLine3 ref(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    ASSERT_EQ(sp_line__at_angle_to_line(ref, SpCoord3(0, 0, 0), SpCoord3(0, 5, 0), 90.0,
                                        SpCoord3(0, 0, 1), out),
              1);
    EXPECT_NEAR(out.cstart().xcd(), 0.0, 1e-15);
    EXPECT_NEAR(out.cend().xcd(), 0.0, 1e-12);
    EXPECT_NEAR(out.cend().ycd(), 5.0, 1e-12);
    const SpLine3 upright(SpCoord3(0, 0, 0), SpCoord3(0, 0, 3));
    SpLine3 kept(SpCoord3(9, 9, 9), SpCoord3(8, 8, 8));
    EXPECT_EQ(sp_line__at_angle_to_line(upright, SpCoord3(0, 0, 0), SpCoord3(0, 5, 0), 90.0,
                                        SpCoord3(0, 0, 1), kept),
              0);
    EXPECT_EQ(kept.cstart().xcd(), 9.0);
}

}  // namespace
