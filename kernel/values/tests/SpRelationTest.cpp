// Relation records, the pick-fence test and the line at an angle to another.
#include "kernel/values/SpRelation.h"

#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpCircle3.h"

#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Closest points of two segments' lines on degenerate pairs, judged by the property they must
// have: on lines that are not parallel the points lie on the lines at the parameters given and
// the gap between them is perpendicular to both; parallel pairs (either way round, overlapping or
// apart) report the mean distance of the ends; a segment of no length is refused.
TEST(SpRelation, ClosestPointsOfDegeneratePairs)
{
    const struct {
        const char* name;
        SpLine3 a, b;
        int relation; // -9: not parallel, the kind is not judged
    } cases[] = {
        {"skew", {{0, 0, 0}, {4, 0, 0}}, {{1, -1, 2}, {1, 3, 3}}, -9},
        {"touching at an end", {{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {4, 5, 0}}, 1},
        {"crossing beyond both", {{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {6, 4, 0}}, -9},
        {"nearly parallel", {{0, 0, 0}, {10, 0, 0}}, {{0, 1, 0}, {10, 1.001, 0}}, -9},
        {"parallel", {{0, 0, 0}, {10, 0, 0}}, {{2, 3, 0}, {7, 3, 0}}, 2},
        {"anti-parallel", {{0, 0, 0}, {10, 0, 0}}, {{7, 0, 4}, {2, 0, 4}}, 2},
        {"collinear apart", {{0, 0, 0}, {1, 1, 1}}, {{3, 3, 3}, {5, 5, 5}}, 3},
        {"collinear, reversed and overlapping", {{0, 0, 0}, {4, 0, 0}}, {{6, 0, 0}, {1, 0, 0}}, 3},
        {"one of no length", {{0, 0, 0}, {4, 0, 0}}, {{2, 2, 2}, {2, 2, 2}}, -1},
    };
    auto along = [](const SpLine3& l, double t) {
        return SpCoord3(l.cstart().xcd() + t * (l.cend().xcd() - l.cstart().xcd()),
                        l.cstart().ycd() + t * (l.cend().ycd() - l.cstart().ycd()),
                        l.cstart().zcd() + t * (l.cend().zcd() - l.cstart().zcd()));
    };
    auto direction = [](const SpLine3& l) {
        const double d[3] = {l.cend().xcd() - l.cstart().xcd(), l.cend().ycd() - l.cstart().ycd(),
                             l.cend().zcd() - l.cstart().zcd()};
        const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return SpCoord3(d[0] / n, d[1] / n, d[2] / n);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpLineCrossRelation r(c.a, c.b);
        if (c.relation != -9) {
            EXPECT_EQ(r.relation, c.relation);
        }
        if (c.relation == -1)
            continue;
        if (r.relation == 2 || r.relation == 3) {
            // The mean distance of the four ends, each from the other segment's line.
            auto fromLine = [&](const SpCoord3& end, const SpLine3& l) {
                const SpCoord3 u = direction(l);
                const SpCoord3 d(end.xcd() - l.cstart().xcd(), end.ycd() - l.cstart().ycd(),
                                 end.zcd() - l.cstart().zcd());
                const double t = d.xcd() * u.xcd() + d.ycd() * u.ycd() + d.zcd() * u.zcd();
                return std::sqrt(std::max(0.0, d.xcd() * d.xcd() + d.ycd() * d.ycd() + d.zcd() * d.zcd() - t * t));
            };
            const double sum = fromLine(c.b.cstart(), c.a) + fromLine(c.b.cend(), c.a) + fromLine(c.a.cstart(), c.b) +
                               fromLine(c.a.cend(), c.b);
            EXPECT_NEAR(r.distance, sum / 4, 1e-9);
            continue;
        }
        EXPECT_LT(along(c.a, r.paramA).distance(r.closestA), 1e-9);
        EXPECT_LT(along(c.b, r.paramB).distance(r.closestB), 1e-9);
        const SpCoord3 gap(r.closestB.xcd() - r.closestA.xcd(), r.closestB.ycd() - r.closestA.ycd(),
                           r.closestB.zcd() - r.closestA.zcd());
        for (const SpLine3* l : {&c.a, &c.b}) {
            const SpCoord3 u = direction(*l);
            EXPECT_NEAR(gap.xcd() * u.xcd() + gap.ycd() * u.ycd() + gap.zcd() * u.zcd(), 0.0, 1e-9);
        }
        EXPECT_NEAR(r.distance, r.closestA.distance(r.closestB), 1e-9);
    }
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
