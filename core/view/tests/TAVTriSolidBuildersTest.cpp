// Simple solids as triangle surfaces, and the height map of a triangle model.
#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"

#include "core/view/tests/MeshChecks.h"
#include "math/TPMBox3D.h"
#include "math/TPMCircle.h"
#include "math/TPMCylinder.h"
#include "math/TPMLine3D.h"
#include "math/TPMPntsLine.h"
#include "math/TPMRotationSolid.h"
#include "math/TPMSphere.h"
#include "math/TPMTorus.h"
#include "math/TPMZMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Radius 10 at a chord height of 0.1: step s = 2 acos(0.99) = 0.28308 rad. A full turn lists
// k s for k = 0..22 (22 s = 6.228 < 2 pi) plus the end point: 24 points, 23 segments. A half
// turn (a meridian from -pi/2 to pi/2) lists k = 0..11 plus its end: 13 points, 12 segments.
constexpr int kFullTurnSegments = 23;
constexpr int kHalfTurnSegments = 12;

TEST(TAVTriSolidBuilders, BoxIsAClosedOutwardSolidOfTwelveTriangles)
{
    TAVTriSurface surface;
    surface.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); // replaced by the builder
    const TPMBox3D box({-1, 2, 3}, {4, 6, 9});
    surface.MakeSurfaceByBox(box);
    EXPECT_EQ(surface.GetTriNumber(), 12);
    EXPECT_TRUE(viewtest::isClosed(surface.GetTriangles()));
    EXPECT_NEAR(viewtest::signedVolume(surface.GetTriangles()), 5.0 * 4.0 * 6.0, 1e-9);
    EXPECT_TRUE(surface.GetMinMax().IsEqual(box));

    surface.MakeSurfaceByBox(TPMBox3D());
    EXPECT_EQ(surface.GetTriNumber(), 0);
    EXPECT_TRUE(surface.GetMinMax().IsEmpty());
}

TEST(TAVTriSolidBuilders, CylinderModesBuildWallAndDiscsIntoAClosedOutwardSolid)
{
    // Axis along +Z from (1, 2, 3), length 20, radius 10.
    const TPMCylinder cylinder({1, 2, 3}, {1, 2, 23}, 10.0);
    struct Case {
        int mode;
        int triangles;
    };
    const Case cases[] = {
        {0, 4 * kFullTurnSegments}, // wall 2 per segment, each disc 1 per segment
        {1, 2 * kFullTurnSegments}, {2, kFullTurnSegments}, {3, kFullTurnSegments}, {4, 0}, {-1, 0},
    };
    TAVTriSurface surface;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        surface.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        surface.MakeSurfaceByCylinder(cylinder, c.mode, 0.1);
        EXPECT_EQ(surface.GetTriNumber(), c.triangles);
    }

    surface.MakeSurfaceByCylinder(cylinder, 0, 0.1);
    EXPECT_TRUE(viewtest::isClosed(surface.GetTriangles()));
    // A polygon of 23 sides inscribed in radius 10, times the length.
    const double polygonArea = 0.5 * kFullTurnSegments * 100.0 * std::sin(2.0 * kPi / kFullTurnSegments);
    const double volume = viewtest::signedVolume(surface.GetTriangles());
    EXPECT_GT(volume, 0.0);
    EXPECT_NEAR(volume, polygonArea * 20.0, polygonArea * 20.0 * 0.02); // last segment is shorter
    EXPECT_NEAR(surface.GetMinMax().GetMin().z, 3.0, 1e-9);
    EXPECT_NEAR(surface.GetMinMax().GetMax().z, 23.0, 1e-9);
}

TEST(TAVTriSolidBuilders, ArcWallClosesItsSectorThroughTheCentre)
{
    TPMCircle arc({0, 0, 0}, 10.0, {0, 0, 1}, true);
    arc.SetArc(0.0, kPi / 2.0, /*clockwise=*/false);
    TAVTriSurface wall;
    wall.MakeSurfaceByCylinder(arc, 5.0, 0.1);
    TPMPntsLine rim;
    arc.GetPolyLine(0.1, rim);
    // Centre, the arc's points, centre again: one more segment on each side of the arc.
    EXPECT_EQ(wall.GetTriNumber(), 2 * (rim.GetSize() + 1));
    EXPECT_NEAR(wall.GetMinMax().GetMin().x, 0.0, 1e-9);
    EXPECT_NEAR(wall.GetMinMax().GetMax().z, 5.0, 1e-9);
}

TEST(TAVTriSolidBuilders, DiscBoxIsSetFromCentreAndRadius)
{
    TAVTriSurface disc;
    disc.MakeSurfaceByCircle(TPMCircle({1, 2, 3}, 10.0, {0, 0, 1}, true), 0.1);
    EXPECT_EQ(disc.GetTriNumber(), kFullTurnSegments);
    EXPECT_TRUE(disc.GetMinMax().IsEqual(TPMBox3D({-9, -8, 3}, {11, 12, 3})));
    // Counter-clockwise about +Z: the fan looks up.
    const TPMTriangle& t = disc.GetTriangle(0);
    EXPECT_GT((t.V1 - t.V0).Cross(t.V2 - t.V0).z, 0.0);
}

TEST(TAVTriSolidBuilders, SphereIsClosedOutwardAndKeepsItsLastBand)
{
    TAVTriSurface surface;
    surface.MakeSurfaceBySphere(TPMSphere({0, 0, 0}, 10.0), 0.1);
    // 24 meridians (the theta list ends at 2 pi), 23 bands of 12 segments, 2 triangles each.
    EXPECT_EQ(surface.GetTriNumber(), kFullTurnSegments * kHalfTurnSegments * 2);
    EXPECT_TRUE(viewtest::isClosed(surface.GetTriangles()));
    const double ball = 4.0 / 3.0 * kPi * 1000.0;
    const double volume = viewtest::signedVolume(surface.GetTriangles());
    EXPECT_GT(volume, 0.95 * ball); // the inscribed polyhedron falls a little short
    EXPECT_LT(volume, ball);

    // A range that is an exact multiple of the step: the list still ends on the range maximum.
    const double step = 2.0 * std::acos(1.0 - 0.1 / 10.0);
    TPMSphere part({0, 0, 0}, 10.0);
    part.SetPartSphereByThRange(TPMMinMax(0.0, 4.0 * step));
    surface.MakeSurfaceBySphere(part, 0.1);
    EXPECT_EQ(surface.GetTriNumber(), 4 * kHalfTurnSegments * 2);
}

TEST(TAVTriSolidBuilders, TorusIsClosedAndOutward)
{
    TAVTriSurface surface;
    surface.MakeSurfaceByTorus(TPMTorus({0, 0, 0}, 10.0, 2.0), 0.1);
    ASSERT_GT(surface.GetTriNumber(), 0);
    EXPECT_TRUE(viewtest::isClosed(surface.GetTriangles()));
    // 2 pi^2 R r^2, less the polygon's shortfall.
    const double torus = 2.0 * kPi * kPi * 10.0 * 4.0;
    const double volume = viewtest::signedVolume(surface.GetTriangles());
    EXPECT_GT(volume, 0.9 * torus);
    EXPECT_LT(volume, torus);
}

TEST(TAVTriSolidBuilders, RotationSolidJoinsItsCuttingCircles)
{
    TPMRotationSolid solid(TPMLine3D({0, 0, 0}, {0, 0, 1}));
    TPMPntsLine profile;
    profile.AddPoint(10, 0, 0);
    profile.AddPoint(10, 0, 5);
    profile.AddPoint(6, 0, 8);
    solid.SetRotationLine(profile);
    TAVTriSurface surface;
    surface.MakeSurfaceByRotationSolid(solid, 0.1);
    // The step follows the largest radius (10): every circle gets 23 segments, two bands.
    EXPECT_EQ(surface.GetTriNumber(), 2 * kFullTurnSegments * 2);
    EXPECT_NEAR(surface.GetMinMax().GetMax().z, 8.0, 1e-9);

    TPMRotationSolid single(TPMLine3D({0, 0, 0}, {0, 0, 1}));
    TPMPntsLine onePoint;
    onePoint.AddPoint(10, 0, 0);
    single.SetRotationLine(onePoint);
    surface.MakeSurfaceByRotationSolid(single, 0.1);
    EXPECT_EQ(surface.GetTriNumber(), 0);
}

TEST(TAVTriSolidBuilders, ToleranceWithoutAnAngleStepBuildsNothingAndReturns)
{
    TPMRotationSolid solid(TPMLine3D({0, 0, 0}, {0, 0, 1}));
    solid.SetRotationLine(TPMPntsLine({10, 0, 0}, {10, 0, 5}));
    for (const double tolerance : {0.0, -0.5, 25.0}) {
        SCOPED_TRACE(tolerance);
        TAVTriSurface surface;
        surface.MakeSurfaceBySphere(TPMSphere({0, 0, 0}, 10.0), tolerance);
        EXPECT_EQ(surface.GetTriNumber(), 0);
        surface.MakeSurfaceByTorus(TPMTorus({0, 0, 0}, 10.0, 2.0), tolerance);
        EXPECT_EQ(surface.GetTriNumber(), 0);
        surface.MakeSurfaceByRotationSolid(solid, tolerance);
        EXPECT_EQ(surface.GetTriNumber(), 0);
    }
}

TEST(TAVTriSolidBuilders, ClosePolygonFansInFromBothEnds)
{
    TAVTriSurface surface;
    surface.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    surface.MakeSurfaceByClosePolygon(TPMPntsLine({0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(surface.GetTriNumber(), 1); // two points: left as it was

    TPMPntsLine triangle;
    triangle.AddPoint(0, 0, 0);
    triangle.AddPoint(4, 0, 0);
    triangle.AddPoint(0, 3, 0);
    surface.MakeSurfaceByClosePolygon(triangle); // open: closed here
    ASSERT_EQ(surface.GetTriNumber(), 1);
    EXPECT_TRUE(surface.GetTriangle(0).V2.IsEqual({0, 3, 0}, 1e-12));

    TPMPntsLine square;
    for (const TPMVec3D& p :
         {TPMVec3D(0, 0, 0), TPMVec3D(1, 0, 0), TPMVec3D(1, 1, 0), TPMVec3D(0, 1, 0), TPMVec3D(0, 0, 0)})
        square.AddPoint(p);
    surface.MakeSurfaceByClosePolygon(square);
    ASSERT_EQ(surface.GetTriNumber(), 2);
    EXPECT_TRUE(surface.GetTriangle(0).V2.IsEqual({0, 1, 0}, 1e-12)); // (p0, p1, p3)
    EXPECT_TRUE(surface.GetTriangle(1).V0.IsEqual({1, 0, 0}, 1e-12)); // (p1, p2, p3)

    // A regular octagon: 6 triangles covering its area, all facing up.
    TPMPntsLine octagon;
    for (int k = 0; k < 8; ++k)
        octagon.AddPoint(std::cos(k * kPi / 4.0), std::sin(k * kPi / 4.0), 0.0);
    surface.MakeSurfaceByClosePolygon(octagon);
    ASSERT_EQ(surface.GetTriNumber(), 6);
    double area = 0.0;
    for (const TPMTriangle& t : surface.GetTriangles()) {
        const double z = (t.V1 - t.V0).Cross(t.V2 - t.V0).z;
        EXPECT_GT(z, 0.0);
        area += z / 2.0;
    }
    EXPECT_NEAR(area, 2.0 * std::sqrt(2.0), 1e-12);
}

TEST(TAVTriModelZMap, HorizontalTriangleSetsExactlyTheNodesItCovers)
{
    // The triangle (0,0)-(10,0)-(0,10) at Z = 5 on a pitch of 1: node (i, j) is covered when
    // i + j <= 10. A vertical triangle inside the box changes no node.
    TAVTriSurface flat;
    flat.AddTriangle({0, 0, 5}, {10, 0, 5}, {0, 10, 5});
    TAVTriSurface wall;
    wall.AddTriangle({9, 9, 0}, {10, 9, 0}, {9.5, 9, 7});
    TAVTriModel model;
    model.AddTriSurface(flat);
    model.AddTriSurface(wall);

    TPMZMap map;
    ASSERT_TRUE(model.MakeZMapModel(map, 1.0));
    ASSERT_EQ(map.GetNi(), 11);
    ASSERT_EQ(map.GetNj(), 11);
    EXPECT_FLOAT_EQ(map.GetViewZ(), 0.0f);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            SCOPED_TRACE(testing::Message() << "node " << i << ", " << j);
            if (i + j <= 10)
                EXPECT_FLOAT_EQ(map.GetZ(i, j), 5.0f);
            else
                EXPECT_TRUE(map.IsNoZPos(map.GetZ(i, j)));
        }
}

TEST(TAVTriModelZMap, KeepsTheUpperEnvelopeOfATiltedPair)
{
    // Two crossing ramps over [0, 4] x [0, 2]: one rising along X, one falling.
    TAVTriSurface ramps;
    ramps.AddTriangle({0, 0, 0}, {4, 0, 4}, {4, 2, 4});
    ramps.AddTriangle({0, 0, 0}, {4, 2, 4}, {0, 2, 0});
    ramps.AddTriangle({0, 0, 4}, {4, 0, 0}, {4, 2, 0});
    ramps.AddTriangle({0, 0, 4}, {4, 2, 0}, {0, 2, 4});
    TAVTriModel model;
    model.AddTriSurface(ramps);
    TPMZMap map;
    ASSERT_TRUE(model.MakeZMapModel(map, 0.5));
    for (int i = 0; i < map.GetNi(); ++i)
        for (int j = 0; j < map.GetNj(); ++j) {
            const double x = i * 0.5;
            EXPECT_NEAR(map.GetZ(i, j), std::max(x, 4.0 - x), 1e-6) << i << ", " << j;
        }
}

TEST(TAVTriModelZMap, RefusesAPitchThatGivesNoGridAndAnEmptyModel)
{
    TAVTriSurface flat;
    flat.AddTriangle({0, 0, 5}, {10, 0, 5}, {0, 10, 5});
    TAVTriModel model;
    model.AddTriSurface(flat);
    TPMZMap map;
    for (const double pitch : {0.0, -1.0, 1e-300, std::nan("")}) {
        SCOPED_TRACE(pitch);
        EXPECT_FALSE(model.MakeZMapModel(map, pitch));
        EXPECT_FALSE(map.IsEffectiveZMap());
    }
    EXPECT_FALSE(TAVTriModel().MakeZMapModel(map, 1.0));
}

} // namespace
