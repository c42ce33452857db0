// Planes: value function, side tests, projections, segment crossings and plan crossings.
#include "math/TPMPlane.h"

#include <gtest/gtest.h>

namespace {

TEST(TPMPlane, EdgePlaneOfAPlanSegment)
{
    // The plane stands upright on the segment. Its normal is the segment direction turned a
    // quarter to the left in plan, and it keeps the segment's length of 10 instead of being a unit
    // vector.
    const TPMPlane plane(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 0), 0);
    EXPECT_EQ(plane.normal, TPMVec3D(0, 10, 0));
    // The value is the distance times the length of the normal: 2 * 10 = 20. It must not be read
    // as a distance unless the normal has length 1.
    EXPECT_DOUBLE_EQ(plane.GetValue(TPMVec3D(5, 2, 7)), 20.0);
    EXPECT_EQ(plane.CheckDir(TPMVec3D(5, 2, 7)), 1);
    EXPECT_EQ(plane.CheckDir(TPMVec3D(5, -2, 7)), -1);
    // The side test treats the plane as endless, so x = 42, far past the segment, still counts as
    // lying on it.
    EXPECT_EQ(plane.CheckDir(TPMVec3D(42, 0, -3)), 0);
    EXPECT_EQ(plane.CheckCondition(TPMVec3D(0, 1, 0), TPMVec3D(0, -1, 0)), AREA_CONDITION::Opposite);
    // The second point has y = 0 and so lies in the plane, which takes precedence over naming a
    // side.
    EXPECT_EQ(plane.CheckCondition(TPMVec3D(0, 1, 0), TPMVec3D(3, 0, 0)), AREA_CONDITION::OnPlane);
    EXPECT_EQ(plane.CheckCondition(TPMVec3D(0, 1, 0), TPMVec3D(3, 4, 0)), AREA_CONDITION::SameSide);
}

TEST(TPMPlane, PlanCrossingOfTwoSegments)
{
    const TPMPlane plane(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 0), 0);
    struct Case {
        const char* name;
        TPMVec3D a, b;
        bool crosses;
    };
    // Unlike the side test, this one is bound to the segment from x = 0 to 10: a crossing at x =
    // 11 fails, while one exactly at the end x = 10 counts. Only x and y take part, so heights of
    // 30 and -30 change nothing.
    const Case cases[] = {
        {"through the middle", {5, -1, 0}, {5, 1, 0}, true},       {"past the end", {11, -1, 0}, {11, 1, 0}, false},
        {"touching the end", {10, 0, 0}, {10, 5, 0}, true},        {"one side only", {5, 1, 0}, {6, 2, 0}, false},
        {"heights do not matter", {5, -1, 30}, {5, 1, -30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plane.CheckCrossBy2DLine(c.a, c.b), c.crosses);
    }
}

TEST(TPMBasePlane, SegmentCrossing)
{
    const TPMBasePlane ground;
    struct Case {
        const char* name;
        TPMVec3D a, b;
        bool ok;
        TPMVec3D out;
        double t;
    };
    // The last number is the fraction of the way from a to b: from z = 5 to z = -5 the ground is
    // met at 5 / 10 = 0.5. A parallel segment has no crossing, so its side decides: below the
    // plane it succeeds with its own start and fraction 0, above it fails. A zero-length segment
    // succeeds with its own point even at z = 3.
    const Case cases[] = {
        {"through", {0, 0, 5}, {0, 0, -5}, true, {0, 0, 0}, 0.5},
        {"stops short", {0, 0, 5}, {0, 0, 1}, false, {}, 0},
        {"parallel below", {0, 0, -1}, {5, 0, -1}, true, {0, 0, -1}, 0},
        {"parallel above", {0, 0, 1}, {5, 0, 1}, false, {}, 0},
        {"zero length", {1, 2, 3}, {1, 2, 3}, true, {1, 2, 3}, 0},
        {"slanted", {0, 0, 2}, {4, 0, -2}, true, {2, 0, 0}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMVec3D out;
        double t = -1;
        ASSERT_EQ(ground.GetCrossPointByLine(c.a, c.b, out, t), c.ok);
        // On failure the outputs carry no promised value, so they are not compared.
        if (c.ok) {
            EXPECT_EQ(out, c.out);
            EXPECT_NEAR(t, c.t, 1e-12);
        }
    }
    // A long normal scales the value function but not the crossing point.
    const TPMBasePlane scaled(TPMVec3D(0, 0, 7), TPMVec3D(0, 0, 1));
    TPMVec3D out;
    // With a normal of length 7 the end values are 28 and -28. The factor cancels in 28 / 56 =
    // 0.5, which puts the crossing at z = 1.
    ASSERT_TRUE(scaled.GetCrossPointByLine(TPMVec3D(0, 0, 5), TPMVec3D(0, 0, -3), out));
    EXPECT_EQ(out, TPMVec3D(0, 0, 1));
}

TEST(TPMBasePlane, ConstructionAndProjection)
{
    EXPECT_EQ(TPMBasePlane().GetProjectionPos(TPMVec3D(3, 4, 5)), TPMVec3D(3, 4, 0));
    // The arguments are the normal and then a point, so this plane is level at z = 2.
    const TPMBasePlane tilted(TPMVec3D(0, 0, 1), TPMVec3D(0, 0, 2));
    // Following (1, 0, -1) from z = 5 takes 3 steps to reach z = 2, which moves x from 1 to 4.
    EXPECT_EQ(tilted.GetProjectionPos(TPMVec3D(1, 1, 5), TPMVec3D(1, 0, -1)), TPMVec3D(4, 1, 2));
    // A direction parallel to the plane never meets it, and the point comes back unchanged.
    EXPECT_EQ(tilted.GetProjectionPos(TPMVec3D(1, 1, 5), TPMVec3D(1, 0, 0)), TPMVec3D(1, 1, 5));

    const TPMBasePlane byPoints(TPMVec3D(1, 0, 0), TPMVec3D(0, 1, 0), TPMVec3D(0, 0, 0), false);
    EXPECT_EQ(byPoints.normal, TPMVec3D(0, 0, -1)); // (a - c) x (a - b)
    // With the flag true the first two arguments are directions and the third is a point of the
    // plane. The normal is their cross product, and d is minus the normal times the point, here
    // -3.
    const TPMBasePlane byDirs(TPMVec3D(1, 0, 0), TPMVec3D(0, 1, 0), TPMVec3D(0, 0, 3), true);
    EXPECT_EQ(byDirs.normal, TPMVec3D(0, 0, 1));
    EXPECT_DOUBLE_EQ(byDirs.d, -3.0);

    TPMBasePlane moved = byDirs;
    // Only the offset follows the new point; the normal stays. The plane now lies at z = -1, so
    // the origin has the value 1.
    moved.ChangeOriginPoint(TPMVec3D(9, 9, -1));
    EXPECT_DOUBLE_EQ(moved.GetValue(TPMVec3D(0, 0, 0)), 1.0);
}

} // namespace
