// Triangle surfaces and models: the count list, global indices, boxes and placement.
#include "core/model/TAVTriModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The legs are 1 long in a plane of constant z, so the box of tri(x, y, z) runs from (x, y, z) to
// (x + 1, y + 1, z).
TPMTriangle tri(double x, double y, double z)
{
    return TPMTriangle(TPMVec3D(x, y, z), TPMVec3D(x + 1, y, z), TPMVec3D(x, y + 1, z));
}

// Triangle i has V0.x = x0 + i, so a vertex read back later tells which triangle it came from. No
// box is set here; callers that need the surface's own box call SettingBox themselves.
TAVTriSurface surfaceOf(int n, double x0)
{
    TAVTriSurface s;
    for (int i = 0; i < n; ++i)
        s.AddTriangle(tri(x0 + i, 0, 0));
    return s;
}

void expectVec(const TPMVec3D& v, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

} // namespace

TEST(TAVTriSurface, BoxIsRecomputedOnlyWhenAsked)
{
    TAVTriSurface s;
    s.AddTriangle(TPMVec3D(1, 2, 3), TPMVec3D(4, 2, 3), TPMVec3D(1, 6, 9));
    EXPECT_TRUE(s.GetMinMax().IsEmpty());
    s.SettingBox();
    expectVec(s.GetMinMax().min, 1, 2, 3);
    expectVec(s.GetMinMax().max, 4, 6, 9);

    // The shift moves the vertices and the stored box together, so no second SettingBox is needed.
    s.Transform(TPMVec3D(1, 1, 1));
    expectVec(s.GetTriangle(0).V0, 2, 3, 4);
    expectVec(s.GetMinMax().max, 5, 7, 10);

    // Flattening puts both z ends of the box at -2 and leaves its x and y alone.
    s.ZProjection(-2);
    EXPECT_EQ(s.GetTriangle(0).V2.z, -2);
    expectVec(s.GetMinMax().min, 2, 3, -2);
    expectVec(s.GetMinMax().max, 5, 7, -2);

    TAVTriSurface other = surfaceOf(2, 10);
    other.SettingBox();
    // The boxes are joined as well: other covers x from 10 to 12, and 12 becomes the new maximum.
    s.AddSurface(other);
    EXPECT_EQ(s.GetTriNumber(), 3);
    EXPECT_EQ(s.GetMinMax().max.x, 12);
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetMinMax().max.x, 12); // Clear leaves the box
}

TEST(TAVTriModel, GlobalIndexFindsSurfaceAndLocalTriangle)
{
    TAVTriModel m;
    m.AddTriSurface(surfaceOf(3, 0));
    m.AddTriSurface(surfaceOf(4, 100));
    // The list holds running totals, 3 and then 3 + 4 = 7, so its last entry is the triangle count
    // of the model.
    ASSERT_EQ(m.GetTriCountList().GetSize(), 2);
    EXPECT_EQ(m.GetTriCountList()[0], 3);
    EXPECT_EQ(m.GetTriCountList()[1], 7);
    EXPECT_EQ(m.GetTriNumber(), 7);
    // Index 5 is triangle 2 of the second surface.
    expectVec(m.GetTriangle(5).V0, 102, 0, 0);
    expectVec(m.GetTriangle(0).V0, 0, 0, 0);
    // Index 3 equals the first running total and must already fall in the second surface, as local
    // triangle 0.
    expectVec(m.GetTriangle(3).V0, 100, 0, 0);
    expectVec(m.GetBox3D().max, 104, 1, 0);
}

TEST(TAVTriModel, SettingRebuildsCountsAndBoxesAndSkipsEmptySurfacesInTheBox)
{
    TAVTriModel m;
    TAVTriSurface far = surfaceOf(2, 50);
    m.AddTriSurface(far);
    m.AddTriSurface(TAVTriSurface());
    // GetSurface hands out the stored surface, so this edit bypasses the count list and the boxes
    // until Setting is called.
    m.GetSurface(0).AddTriangle(tri(60, 5, 5)); // a stale edit
    m.Setting();
    ASSERT_EQ(m.GetTriCountList().GetSize(), 2);
    EXPECT_EQ(m.GetTriCountList()[0], 3);
    // An empty surface repeats the total before it.
    EXPECT_EQ(m.GetTriCountList()[1], 3);
    expectVec(m.GetSurface(0).GetMinMax().max, 61, 6, 5);
    // The empty surface does not pull the model box to the origin.
    expectVec(m.GetBox3D().min, 50, 0, 0);

    TAVTriModel copy;
    copy.AddTriMdl(m);
    // Appending a model to itself must double it once, from 2 surfaces to 4, and not chase its own
    // growing list.
    copy.AddTriMdl(copy);
    EXPECT_EQ(copy.GetSurfaceNumber(), 4);
    EXPECT_EQ(copy.GetTriNumber(), 6);
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetTriNumber(), 0);
    // Unlike Clear on a surface, Clear on a model empties the box too.
    EXPECT_TRUE(copy.GetBox3D().IsEmpty());
}

TEST(TAVTriModel, TransformMovesModelBoxButNotSurfaceBoxes)
{
    TAVTriModel m;
    TAVTriSurface s = surfaceOf(1, 0);
    s.SettingBox();
    m.AddTriSurface(s);
    TPMTrsf t;
    t.Translate(TPMVec3D(10, 0, 0));
    m.Transform(t);
    expectVec(m.GetBox3D().min, 10, 0, 0);
    // The surface box is stale after Transform. Code that needs it must call Setting first, which
    // rebuilds it from the vertices.
    expectVec(m.GetSurface(0).GetMinMax().min, 0, 0, 0);

    TAVTriModel empty;
    empty.Transform(t);
    EXPECT_TRUE(empty.GetBox3D().IsEmpty());
}

TEST(TAVTriModel, IndexCuttingTurnsAboutX)
{
    TAVTriModel m;
    TAVTriSurface s;
    s.AddTriangle(TPMVec3D(0, 1, 0), TPMVec3D(1, 1, 0), TPMVec3D(0, 2, 0));
    m.AddTriSurface(s);
    // A positive angle turns +Y towards +Z, so (0, 1, 0) goes to (0, 0, 1).
    m.TransformIndexCutting(90.0, TPMVec3D(0, 0, 0));
    expectVec(m.GetTriangle(0).V0, 0, 0, 1);
    expectVec(m.GetTriangle(0).V2, 0, 0, 2);

    // About the line through (0, 1, 0): that point stays.
    m.TransformIndexCutting(-90.0, TPMVec3D(0, 0, 0));
    // The axis runs parallel to X, so the 5 has no effect. A half turn about y = 1 takes V2 from y
    // = 2 to y = 0.
    m.TransformIndexCutting(180.0, TPMVec3D(5, 1, 0));
    expectVec(m.GetTriangle(0).V0, 0, 1, 0);
    expectVec(m.GetTriangle(0).V2, 0, 0, 0);
}

TEST(TAVTriModel, InitalSettingMovesTheReferencePoint)
{
    struct Case {
        const char* name;
        bool centre;
        TPMVec3D offset;
        int type;
        TPMVec3D movedToOrigin; // where the box's (1,2,3) corner goes is checked through this point
    };
    // The box is (1, 2, 3) to (4, 6, 9). The corner reference takes the minimum x and y but the
    // maximum z, hence 9, and the offset is added to it: 9 + 1 = 10. CENTER_X shifts x alone, and
    // an unknown type moves nothing even with centre set.
    const Case cases[] = {
        {"corner", false, {0, 0, 0}, TAVModelOrigin::BOX_REFERENCE, {1, 2, 9}},
        {"centre", true, {0, 0, 0}, TAVModelOrigin::BOX_REFERENCE, {2.5, 4, 6}},
        {"centre X", false, {0, 0, 0}, TAVModelOrigin::CENTER_X, {2.5, 0, 0}},
        {"keep with offset", false, {1, 1, 1}, TAVModelOrigin::KEEP_COORDINATES, {1, 1, 1}},
        {"corner with offset", false, {0, 0, 1}, TAVModelOrigin::BOX_REFERENCE, {1, 2, 10}},
        {"unknown type", true, {0, 0, 0}, 7, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAVTriModel m;
        TAVTriSurface s;
        s.AddTriangle(TPMVec3D(1, 2, 3), TPMVec3D(4, 6, 9), TPMVec3D(1, 6, 3));
        m.AddTriSurface(s);
        m.TAVInitalSetting(c.centre, c.offset, c.type);
        const TPMVec3D expectedMin = TPMVec3D(1, 2, 3) - c.movedToOrigin;
        expectVec(m.GetBox3D().min, expectedMin.x, expectedMin.y, expectedMin.z);
    }
}

TEST(TAVTriModel, InOutRadiusFromVerticesOnly)
{
    TAVTriModel m;
    double inner = 0;
    double outer = 1;
    m.GetInOutR(inner, outer);
    // With no vertices the inner radius keeps its large starting value, about 99995, while outer
    // is overwritten with 0.
    EXPECT_DOUBLE_EQ(inner, std::sqrt(9.999e9));
    EXPECT_EQ(outer, 0.0);

    TAVTriSurface s;
    s.AddTriangle(TPMVec3D(7, 3, 4), TPMVec3D(0, -6, 8), TPMVec3D(1, 1, 0));
    m.AddTriSurface(s);
    m.GetInOutR(inner, outer);
    // Radii are measured from the X axis, so x = 7 is ignored: the vertices give 5, 10 and 1. The
    // edge between the last two passes the axis at about 0.75, yet the result stays 1.
    EXPECT_DOUBLE_EQ(inner, 1.0);
    EXPECT_DOUBLE_EQ(outer, 10.0);
}
