// Triangles: orientation, areas, plan containment and cyclic vertex access.
#include "math/TPMTriangle.h"

#include "math/TPMTrsf.h"

#include <gtest/gtest.h>

namespace {

// Checks triangles against small cases whose normal, area and box can be worked out by hand.
// Vertex order sets the direction of the normal, and the plan tests ignore z and count the
// boundary as inside.
TEST(TPMTriangle, RightTriangleInPlan)
{
    TPMTriangle tri(TPMVec3D(0, 0, 0), TPMVec3D(1, 0, 0), TPMVec3D(0, 1, 0));
    EXPECT_EQ(tri.GetNorVec(), TPMVec3D(0, 0, 1));
    EXPECT_DOUBLE_EQ(tri.GetSum(), 0.5);
    EXPECT_DOUBLE_EQ(tri.Get2DSum(), 0.5);
    struct Case {
        const char* name;
        TPMVec3D p;
        bool inside;
    };
    const Case cases[] = {
        {"on the hypotenuse, any height", {0.5, 0.5, 9}, true},
        {"beyond the hypotenuse", {0.6, 0.6, 0}, false},
        {"inside", {0.2, 0.2, -3}, true},
        {"a vertex", {1, 0, 0}, true},
        {"outside left", {-0.1, 0.5, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tri.IsIn2DPoint(c.p), c.inside);
    }
    tri.Reverse();
    EXPECT_EQ(tri.GetUintNorVec(), TPMVec3D(0, 0, -1));
}

TEST(TPMTriangle, CyclicVerticesBoxAndPlacement)
{
    TPMTriangle tri(TPMVec3D(1, 2, 3), TPMVec3D(4, 5, 6), TPMVec3D(7, 8, -9));
    // Indices wrap modulo 3 in both directions: 4 gives vertex 1, -1 gives vertex 2 and -2 gives
    // vertex 1.
    EXPECT_EQ(tri.GetUtilVtx(4), tri.V1);
    EXPECT_EQ(tri.GetUtilVtx(-1), tri.V2);
    EXPECT_EQ(tri.GetUtilVtx(-2), tri.V1);
    EXPECT_EQ(tri.GetUtilVtx(3), tri.V0);
    const TPMBox3D box = tri.GetBox();
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.GetMin(), TPMVec3D(1, 2, -9));
    EXPECT_EQ(box.GetMax(), TPMVec3D(7, 8, 6));

    TPMTrsf move;
    move.origin.Set(1, 0, 0);
    // Rotate applies the whole transform, origin included, so x of the last vertex goes from 7 to
    // 8.
    tri.Rotate(move);
    EXPECT_EQ(tri.V2, TPMVec3D(8, 8, -9));
    // Collinear vertices have no normal, and the result is the zero vector.
    EXPECT_EQ(TPMTriangle(TPMVec3D(), TPMVec3D(1, 1, 1), TPMVec3D(2, 2, 2)).GetUintNorVec(), TPMVec3D());
}

} // namespace
