// Tool and stock solids: the cylinder's plan-view model, sphere meridians, torus slices and
// cutting circles of solids of revolution.
#include <cmath>

#include <gtest/gtest.h>

#include "math/TPMCylinder.h"
#include "math/TPMRotationSolid.h"
#include "math/TPMSphere.h"
#include "math/TPMTorus.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A horizontal cylinder along x at height 10: ends (0,0,10) and (10,0,10), radius 2.
TPMCylinder horizontalCylinder()
{
    TPMCylinder cylinder(TPMVec3D(0, 0, 10), TPMVec3D(10, 0, 10), 2);
    // Setting2DParam builds the plan model that the queries below read, so it comes before them.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(cylinder.Setting2DParam());
    return cylinder;
}

TEST(TPMCylinderTest, PlanViewModelOfAHorizontalCylinder)
{
    const TPMCylinder cylinder = horizontalCylinder();
    // The lowest height is the axis height less the radius: 10 - 2 = 8.
    EXPECT_EQ(cylinder.GetMin(), 8.0);
    EXPECT_EQ(cylinder.GetLength(), 10.0);
    const TPMBox2D& box = cylinder.GetBox2D();
    EXPECT_EQ(box.GetMin().x, 0.0);
    // The far end carries a half ball, so the outline reaches 10 + 2 = 12, while the start is flat
    // and ends at x = 0.
    EXPECT_EQ(box.GetMax().x, 12.0);
    EXPECT_EQ(box.GetMin().y, -2.0);
    EXPECT_EQ(box.GetMax().y, 2.0);

    double y0 = 0, y1 = 0;
    ASSERT_TRUE(cylinder.GetYRangeByZView(5, y0, y1));
    EXPECT_EQ(y0, -2.0);
    EXPECT_EQ(y1, 2.0);
    // At x = 13 the outline has ended, so there is no y range.
    EXPECT_FALSE(cylinder.GetYRangeByZView(13, y0, y1));

    const TPMCircle start = cylinder.GetStartCircle();
    EXPECT_EQ(start.GetCenterPos(), TPMVec3D(0, 0, 10));
    // The circle's normal is the whole axis vector, not a unit vector.
    EXPECT_EQ(start.GetNorVec(), TPMVec3D(10, 0, 0));
    EXPECT_EQ(start.GetRadius(), 2.0);
}

TEST(TPMCylinderTest, LowerSurfaceHeights)
{
    const TPMCylinder cylinder = horizontalCylinder();
    struct Case {
        const char* name;
        double x, y;
        bool inside;
        double z;
    };
    // Under the mantle the height is 10 - sqrt(4 - y * y), so y = 1 gives 10 - sqrt(3). On the
    // half ball the distance is taken from the end point: x = 11 is 1 away and gives the same
    // height.
    const Case cases[] = {
        {"under the axis", 5, 0, true, 8.0},
        {"off the axis", 5, 1, true, 10.0 - std::sqrt(3.0)},
        {"on the half ball", 11, 0, true, 10.0 - std::sqrt(3.0)},
        {"beyond the half ball", 12.5, 0, false, 0},
        {"behind the flat end", -0.1, 0, false, 0},
        {"beside the cylinder", 5, 2.5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double z = -1;
        ASSERT_EQ(cylinder.GetZByZView(c.x, c.y, z), c.inside);
        if (c.inside) {
            EXPECT_NEAR(z, c.z, 1e-12);
        }
    }
}

TEST(TPMCylinderTest, VerticalAxisHasNoPlanModel)
{
    TPMCylinder cylinder(TPMVec3D(0, 0, 0), TPMVec3D(0, 0, 10), 1);
    // Seen from above a vertical axis shrinks to a point and gives no direction to build the model
    // on.
    EXPECT_FALSE(cylinder.Setting2DParam());
}

TEST(TPMCylinderTest, DescendingCylinderReachesBehindItsStart)
{
    // Falling along x at 45 degrees: the lowest mantle line starts behind S in plan.
    TPMCylinder cylinder(TPMVec3D(0, 0, 10), TPMVec3D(10, 0, 0), 1);
    ASSERT_TRUE(cylinder.Setting2DParam());
    // The lowest mantle line is offset from the axis by the radius, square to it. At 45 degrees
    // this moves it back by sin 45 = sqrt(0.5), about 0.707, in plan.
    EXPECT_NEAR(cylinder.GetBox2D().GetMin().x, -std::sqrt(0.5), 1e-12);
    double z = 0;
    ASSERT_TRUE(cylinder.GetZByZView(5, 0, z));
    EXPECT_NEAR(z, 5.0 - std::sqrt(2.0), 1e-12); // the axis height minus r / cos 45 degrees
    // x = -0.5 lies behind S but still within that 0.707.
    EXPECT_TRUE(cylinder.GetZByZView(-0.5, 0, z));

    // Rising, the outline starts at S.
    TPMCylinder rising(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 10), 1);
    ASSERT_TRUE(rising.Setting2DParam());
    EXPECT_NEAR(rising.GetBox2D().GetMin().x, 0.0, 1e-12);
    ASSERT_TRUE(rising.GetZByZView(5, 0, z));
    EXPECT_NEAR(z, 5.0 - std::sqrt(2.0), 1e-12);
}

TEST(TPMSphereTest, MeridianRunsFromPoleToPole)
{
    // A default sphere has radius 5 about the origin, as the two poles show.
    TPMSphere sphere;
    TPMPntsLine line;
    sphere.GetSlicePolyLineByConstTh(0, line, 0.01);
    ASSERT_GT(line.GetSize(), 3);
    EXPECT_TRUE(line.GetFirst().IsEqual(TPMVec3D(0, 0, -5), 1e-12));
    EXPECT_TRUE(line.GetLast().IsEqual(TPMVec3D(0, 0, 5), 1e-12));
    bool passesEquator = false;
    for (int i = 0; i < line.GetSize(); ++i) {
        EXPECT_NEAR(line.GetPoint(i).Length(), 5.0, 1e-12);
        // Having both poles right is not enough: a point close to x = 5 shows that the arc goes
        // round on the +x side.
        passesEquator = passesEquator || line.GetPoint(i).x > 4.99;
    }
    EXPECT_TRUE(passesEquator);

    TPMCircle latitude;
    sphere.GetSliceCircleByConstPhi(kPi / 6, latitude);
    // The angle is measured from the equator: at 30 degrees the radius is 5 * cos 30, about 4.33,
    // and the height is 5 * sin 30 = 2.5.
    EXPECT_NEAR(latitude.GetRadius(), 5.0 * std::cos(kPi / 6), 1e-12);
    EXPECT_NEAR(latitude.GetCenterPos().z, 2.5, 1e-12);
}

TEST(TPMTorusTest, PointsAndSlices)
{
    TPMTorus torus(TPMVec3D(0, 0, 0), 5, 1);
    // Angle 0 on the tube is its outermost point: 5 + 1 = 6.
    EXPECT_TRUE(torus.GetPoint(0, 0).IsEqual(TPMVec3D(6, 0, 0), 1e-12));

    TPMCircle tube;
    torus.GetSliceCircleByConstTh(0, tube);
    EXPECT_EQ(tube.GetCenterPos(), TPMVec3D(5, 0, 0));
    EXPECT_EQ(tube.GetRadius(), 1.0);
    TPMPntsLine line;
    tube.GetPolyLine(0.001, line);
    EXPECT_TRUE(line.GetFirst().IsEqual(TPMVec3D(6, 0, 0), 1e-9));
    // A quarter of the way round the tube the arc passes over its top.
    bool passesTop = false;
    // The polyline need not have a point exactly at the top. A chord error of 0.001 on radius 1
    // allows steps of about 0.09, so the nearest point can be about 0.045 away, just inside 0.05.
    for (int i = 0; i < line.GetSize(); ++i)
        passesTop = passesTop || line.GetPoint(i).IsEqual(TPMVec3D(5, 0, 1), 0.05);
    EXPECT_TRUE(passesTop);
    // The second point lies above the plane, which fixes the sense in which the circle is run
    // through.
    EXPECT_TRUE(line.GetPoint(1).z > 0);

    TPMCircle inner, outer;
    torus.GetSliceInnerCircleByConstPhi(0, inner);
    torus.GetSliceOuterCircleByConstPhi(0, outer);
    // In the middle plane the slice meets the tube twice, at 5 - 1 and 5 + 1.
    EXPECT_EQ(inner.GetRadius(), 4.0);
    EXPECT_EQ(outer.GetRadius(), 6.0);
}

TEST(TPMRotationSolidTest, CuttingCirclesFollowTheProfile)
{
    // The solid turns about the z axis, and the profile's x is therefore its radius.
    TPMRotationSolid solid(TPMLine3D(TPMVec3D(0, 0, 0), TPMVec3D(0, 0, 1)));
    TPMPntsLine profile;
    profile.AddPoint(TPMVec3D(3, 0, 0));
    profile.AddPoint(TPMVec3D(3, 0, 5));
    profile.AddPoint(TPMVec3D(0, 0, 7)); // on the axis
    solid.SetRotationLine(profile);
    EXPECT_EQ(solid.GetWireLineNumber(), 3);

    TPMCircle circle;
    solid.GetCuttingCircle(1, circle);
    // The centre is the profile point (3, 0, 5) dropped square onto the axis, and the radius is
    // the length of that drop.
    EXPECT_EQ(circle.GetCenterPos(), TPMVec3D(0, 0, 5));
    EXPECT_NEAR(circle.GetRadius(), 3.0, 1e-12);
    EXPECT_TRUE(circle.IsClose());
    solid.GetCuttingCircle(2, circle);
    // A profile point on the axis would give a circle of radius 0; the tiny radius 1e-6 stands in
    // its place.
    EXPECT_EQ(circle.GetRadius(), 1e-6);

    TPMPntsLineGroup group;
    group.AddElm(profile);
    solid.GetRotationPolyGroup(group, 0.01);
    EXPECT_EQ(group.GetSize(), 1);

    solid.Clear();
    EXPECT_EQ(solid.GetWireLineNumber(), 0);
}

} // namespace
