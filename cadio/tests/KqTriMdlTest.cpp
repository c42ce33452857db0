// Ear clipping of flat polygons: n - 2 triangles covering exactly the polygon's area, turning the
// way the polygon turns, in any plane.
#include "cadio/tri/KqTriMdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kqtri::KqPolyLine;
using kqtri::KqTriSurface;
using kqtri::KqVector3D;

KqVector3D sub(const KqVector3D& a, const KqVector3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The order of the factors sets the sign: for "xy seen from below", (0, 1, 0) with (1, 0, 0) gives
// (0, 0, -1).
KqVector3D crossOf(const KqVector3D& a, const KqVector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const KqVector3D& a, const KqVector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Places 2-D outline points in the plane through `origin` spanned by unit vectors u and v.
KqPolyLine placed(const std::vector<std::pair<double, double>>& outline, KqVector3D origin, KqVector3D u, KqVector3D v)
{
    KqPolyLine line;
    // In every plane used below u and v are perpendicular unit vectors, so areas survive the move
    // and one expected area serves all planes. In "zx" the outline point (2, 0) becomes (5, 5, 7).
    for (const auto& [a, b] : outline)
        line.Append({origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y, origin.z + a * u.z + b * v.z});
    return line;
}

TEST(KqTriMdlTest, EarClippingCoversThePolygonOnceInEveryPlane)
{
    // Gives (r, r, 0) unit length, as 0.5 + 0.5 = 1; another value would scale the areas in the
    // slanted plane.
    const double r = std::sqrt(0.5);
    struct Plane {
        const char* what;
        KqVector3D origin, u, v;
    };
    // The normals along z, -z, x and y take AddPolygon through each of its three ways to flatten.
    // The slanted normal is (r, -r, 0), so that polygon lies in no coordinate plane and loses area
    // when flattened.
    const Plane planes[] = {
        {"xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},       {"xy seen from below", {1, 2, 3}, {0, 1, 0}, {1, 0, 0}},
        {"yz", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},       {"zx", {5, 5, 5}, {0, 0, 1}, {1, 0, 0}},
        {"slanted", {1, -1, 2}, {r, r, 0}, {0, 0, 1}},
    };
    struct Shape {
        const char* what;
        std::vector<std::pair<double, double>> outline;
        double area;
        // The corners left once repeats are dropped, less two; 0 for a shape without area.
        int triangles;
    };
    // The closed square has five points, four after the repeat goes, hence 2 triangles. The comb
    // is a 5 by 1 base with two teeth of 1 by 2, so its area is 5 + 4 = 9.
    const Shape shapes[] = {
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, 2.0, 1},
        {"square", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 9.0, 2},
        {"regular hexagon",
         {{2, 0},
          {1, 1.7320508075688772},
          {-1, 1.7320508075688772},
          {-2, 0},
          {-1, -1.7320508075688772},
          {1, -1.7320508075688772}},
         6 * 1.7320508075688772,
         4},
        // The L has one reflex corner, at (1, 1); the comb has two, and a fan from its first
        // corner would reach outside it.
        {"L shape", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, 7.0, 4},
        {"L shape started at its reflex corner", {{1, 1}, {1, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 1}}, 7.0, 4},
        {"closed with a repeated first point", {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}, 9.0, 2},
        {"comb with two teeth", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, 9.0, 6},
        {"points on a line", {{0, 0}, {1, 0}, {2, 0}}, 0.0, 0},
        {"two points", {{0, 0}, {1, 0}}, 0.0, 0},
    };
    for (const Plane& plane : planes) {
        const KqVector3D normal = crossOf(plane.u, plane.v);
        for (const Shape& shape : shapes) {
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(plane.what) + ", " + shape.what + (reversed ? ", reversed" : ""));
                // A copy, because the same shape is used again in the other planes.
                auto outline = shape.outline;
                if (reversed)
                    std::reverse(outline.begin(), outline.end());
                KqTriSurface surface;
                ASSERT_EQ(surface.AddPolygon(placed(outline, plane.origin, plane.u, plane.v)), shape.triangles);
                ASSERT_EQ(surface.GetTriNumber(), shape.triangles);
                // Each triangle's signed area along the plane normal: all of one sign (the
                // polygon's turn), summing to the polygon's area with nothing covered twice.
                double sum = 0.0;
                const double turn = reversed ? -1.0 : 1.0;
                for (int j = 0; j < surface.GetTriNumber(); ++j) {
                    const auto& t = surface.GetTriangle(j);
                    // For the triangle shape in "xy" the cross product is (0, 0, 4), giving 2;
                    // reversed it gives -2, which the factor `turn` makes 2 again.
                    const double signedArea = 0.5 * dot(crossOf(sub(t.p[1], t.p[0]), sub(t.p[2], t.p[0])), normal);
                    EXPECT_GT(turn * signedArea, 0.0) << "triangle " << j;
                    sum += turn * signedArea;
                }
                // The margin is for rounded coordinates, as in the hexagon. Shapes without area
                // skip the loop and compare 0 with 0.
                EXPECT_NEAR(sum, shape.area, 1e-9);
            }
        }
    }
}

TEST(KqTriMdlTest, PolygonsThatAreNotSimpleStillEnd)
{
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> outline;
        int mostTriangles;
    };
    // The bow tie's two loops cancel in Newell's sums (-4 + 4), so it returns 0 before any
    // clipping. The NaN spreads to all three coordinates in placed(), since NaN times 0 is NaN; no
    // corner then counts as an ear, and only the rule for a whole round without one ends the loop.
    const Case cases[] = {
        {"bow tie crossing itself", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2},
        {"one point four times", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0},
        {"a line walked out and back", {{0, 0}, {1, 0}, {2, 0}, {1, 0}}, 0},
        {"a coordinate that is no number", {{0, 0}, {1, 0}, {nan, 1}, {0, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KqTriSurface surface;
        const int added = surface.AddPolygon(placed(c.outline, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        // An upper bound only, since a polygon that is not simple has no set number of triangles.
        EXPECT_LE(added, c.mostTriangles);
        EXPECT_EQ(surface.GetTriNumber(), added);
    }
}

TEST(KqTriMdlTest, SurfacesKeepTheirOrderAndReleaseOneByOne)
{
    kqtri::KqTriMdl model;
    for (int i = 0; i < 3; ++i) {
        KqTriSurface surface;
        // Surface i gets i + 1 triangles with z = i at the first corner, so both count and height
        // tell which surface it is.
        for (int k = 0; k <= i; ++k)
            surface.AddTriangle({0, 0, double(i)}, {1, 0, 0}, {0, 1, 0});
        model.Append(surface);
    }
    // Emptying the middle one would show a shift: the counts must read 1, 0, 3, not 1, 3.
    model.ClearSurface(1);
    ASSERT_EQ(model.GetSurfaceNumber(), 3);
    EXPECT_EQ(model.GetTriSurface(0).GetTriNumber(), 1);
    EXPECT_EQ(model.GetTriSurface(1).GetTriNumber(), 0);
    EXPECT_EQ(model.GetTriSurface(2).GetTriNumber(), 3);
    EXPECT_EQ(model.GetTriSurface(2).GetTriangle(0).p[0].z, 2.0);
}

} // namespace
