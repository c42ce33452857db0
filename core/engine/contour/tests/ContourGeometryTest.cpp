// Geometry primitives of the contour library: orientation and area, reversal, intersections,
// point location, copying of stretches and move output.
#include "core/engine/contour/ContourGeometry.h"

#include "core/engine/contour/tests/ContourTestShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace contour {
namespace {

using test::Polygon;
using test::Rect;
using test::Shape;

TEST(ContourGeometry, DirectionAndAreaIntegral)
{
    struct Case {
        const char* name;
        Shape shape;
        int direction;
        double integral;
    };
    const Case cases[] = {
        {"ccw square", Rect(0, 0, 2, 2), 0, -4.0},
        {"cw square", Rect(0, 0, 2, 2, /*cw=*/true), 1, 4.0},
        {"sliver below 0.002", Rect(0, 0, 1, 0.001), -1, -0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetContDirection(c.shape.n(), c.shape.kinds.data(), c.shape.elems.data()), c.direction);
        EXPECT_NEAR(GetContAreaIntegral(c.shape.n(), c.shape.kinds.data(), c.shape.elems.data()), c.integral, 1e-12);
    }
}

TEST(ContourGeometry, AreaIntegralOfArcsMatchesTheDisc)
{
    // A full circle and a disc made of two half arcs, both counter-clockwise, radius 2 at (1, 3).
    std::vector<int> k1{kKindCircle};
    std::vector<ContElem> e1{ContElem::Arc({1, 3}, 2.0, 0.0, kTwoPi)};
    EXPECT_NEAR(GetContAreaIntegral(1, k1.data(), e1.data()), -kPi * 4.0, 1e-9);
    std::vector<int> k2{kKindArc, kKindArc};
    std::vector<ContElem> e2{ContElem::Arc({1, 3}, 2.0, 0.0, kPi), ContElem::Arc({1, 3}, 2.0, kPi, 0.0)};
    EXPECT_NEAR(GetContAreaIntegral(2, k2.data(), e2.data()), -kPi * 4.0, 1e-9);
    ReverseCont(2, k2.data(), e2.data());
    EXPECT_NEAR(GetContAreaIntegral(2, k2.data(), e2.data()), kPi * 4.0, 1e-9);
}

TEST(ContourGeometry, ReverseSwapsEndsAndNegatesRadii)
{
    std::vector<int> kinds{kKindLine, kKindArc, kKindLine};
    std::vector<ContElem> elems{ContElem::Line({0, 0}, {1, 0}, 5.0, 6.0), ContElem::Arc({1, 2}, 2.0, 4.0, 5.0),
                                ContElem::Line({3, 3}, {4, 4}, 7.0, 8.0)};
    ASSERT_EQ(ReverseCont(3, kinds.data(), elems.data()), 0);
    const ContElem want[] = {ContElem::Line({4, 4}, {3, 3}, 8.0, 7.0), ContElem::Arc({1, 2}, -2.0, 4.0, 5.0),
                             ContElem::Line({1, 0}, {0, 0}, 6.0, 5.0)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(elems[i].v[j], want[i].v[j]) << i << "," << j;
    EXPECT_EQ(ReverseCont(0, kinds.data(), elems.data()), -1);
}

TEST(ContourGeometry, ArcParamSplitsTheGapInItsMiddle)
{
    const double range[2] = {0.0, kHalfPi}; // quarter arc, gap of three quarters
    EXPECT_NEAR(GetArcParam(kHalfPi + 0.01, 0, range), 1.0 + 0.01 / kHalfPi, 1e-9);
    EXPECT_NEAR(GetArcParam(kTwoPi - 0.01, 0, range), -0.01 / kHalfPi, 1e-9);
    EXPECT_GT(GetArcParam(kHalfPi + 0.74 * 3 * kHalfPi * 0.66, 0, range), 1.0);
    EXPECT_NEAR(GetArcParam(0.0, 1, range), 1.0, 1e-12); // clockwise: runs from a1 to a0
}

TEST(ContourGeometry, TangentLineTouchesButDoesNotCross)
{
    ContElem arc = ContElem::Arc({0, 0}, 1.0, 0.0, kPi);
    ContElem line = ContElem::Line({-2, 1}, {2, 1});
    Pnt pts[2];
    double pairs[2][2];
    int codes[2][2];
    EXPECT_EQ(CrossElems(kKindLine, line, kKindArc, arc, pts, pairs, codes), 0);
    EXPECT_EQ(CrossLineCircle({0, 0}, 1.0, {-2, 1}, {2, 1}, pts), 1);
    EXPECT_NEAR(pts[0].x, 0.0, 1e-12);
    EXPECT_NEAR(pts[0].y, 1.0, 1e-12);
    // The fine variant reports the touching point.
    EXPECT_EQ(CrossElemsFine(kKindLine, line, kKindArc, arc, pts, pairs, codes), 1);
}

TEST(ContourGeometry, CrossLinesCases)
{
    struct Case {
        const char* name;
        Pnt p0, p1, q0, q1;
        int result;
        double distance;
    };
    const Case cases[] = {
        {"perpendicular", {0, 0}, {2, 0}, {1, -1}, {1, 1}, 2, 0.0},
        {"oblique", {0, 0}, {2, 0}, {0, -1}, {2, 1}, 1, 0.0},
        {"collinear", {0, 0}, {2, 0}, {3, 0}, {5, 0}, -1, 0.0},
        {"parallel 3 apart", {0, 0}, {2, 0}, {5, 3}, {1, 3}, 0, 3.0},
        {"degenerate", {0, 0}, {0, 0}, {0, 1}, {1, 1}, -2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d = -1, t1 = 0, t2 = 0;
        Pnt p;
        EXPECT_EQ(CrossLines(c.p0, c.p1, c.q0, c.q1, d, p, t1, t2), c.result);
        if (c.result != -2) {
            EXPECT_NEAR(d, c.distance, 1e-12);
        }
    }
}

TEST(ContourGeometry, CircleCrossings)
{
    Pnt pts[2];
    EXPECT_EQ(CrossCircles({0, 0}, 1.0, {2, 0}, 1.0, pts), 1); // touching outside
    EXPECT_NEAR(pts[0].x, 1.0, 1e-12);
    EXPECT_EQ(CrossCircles({0, 0}, 2.0, {1, 0}, 1.0, pts), 1); // touching inside
    EXPECT_NEAR(pts[0].x, 2.0, 1e-12);
    EXPECT_EQ(CrossCircles({0, 0}, 1.0, {1, 0}, 1.0, pts), 2);
    EXPECT_NEAR(pts[0].x, 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(pts[0].y), std::sqrt(0.75), 1e-12);
    EXPECT_EQ(CrossCircles({0, 0}, 1.0, {5, 0}, 1.0, pts), 0);
    EXPECT_EQ(CrossCircles({0, 0}, 1.0, {0, 0}, 2.0, pts), 0);
}

TEST(ContourGeometry, LocatePointCases)
{
    Shape sq = Rect(0, 0, 4, 4);
    Shape cw = Rect(0, 0, 4, 4, /*cw=*/true);
    // An L-shape: its reflex corner at (2, 2) makes the nearest point a vertex seen from inside.
    Shape ell = Polygon({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}});
    struct Case {
        const char* name;
        const Shape* shape;
        Pnt p;
        int result;
    };
    const Case cases[] = {
        {"inside", &sq, {1, 1}, 0},
        {"inside cw", &cw, {1, 1}, 0},
        {"on a vertex", &sq, {4, 4}, 2},
        {"on an edge", &sq, {2, 0}, 2},
        {"outside the box", &sq, {9, 9}, 1},
        {"in the box, outside", &ell, {3, 3}, 1},
        {"near the reflex corner", &ell, {1.9, 1.9}, 0},
        {"diagonal to the reflex corner", &ell, {2.5, 2.5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocatePntInCont(c.p, c.shape->n(), c.shape->kinds.data(), c.shape->elems.data()), c.result);
    }
}

TEST(ContourGeometry, LocatePointInArcContour)
{
    // Half disc of radius 2: the arc runs counter-clockwise from (2, 0) to (-2, 0).
    std::vector<int> kinds{kKindArc, kKindLine};
    std::vector<ContElem> elems{ContElem::Arc({0, 0}, 2.0, 0.0, kPi), ContElem::Line({-2, 0}, {2, 0})};
    EXPECT_EQ(LocatePntInCont({0, 1.9}, 2, kinds.data(), elems.data()), 0);
    EXPECT_EQ(LocatePntInCont({1.9, 1.9}, 2, kinds.data(), elems.data()), 1);
    EXPECT_EQ(LocatePntInCont({0, 2}, 2, kinds.data(), elems.data()), 2);
}

TEST(ContourGeometry, CopySubContStretches)
{
    Shape sq = Rect(0, 0, 4, 4);
    std::vector<int> k;
    std::vector<ContElem> e;
    // From the middle of the bottom edge to the middle of the right edge.
    ASSERT_EQ(CopySubCont({0, 0}, {2, 0}, {1, 0}, {4, 2}, sq.n(), sq.kinds.data(), sq.elems.data(), k, e), 0);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_DOUBLE_EQ(GetContLength(2, k.data(), e.data()), 4.0);
    // End before start on the same edge: once around, ending at the end point.
    k.clear();
    e.clear();
    ASSERT_EQ(CopySubCont({0, 0}, {3, 0}, {0, 0}, {1, 0}, sq.n(), sq.kinds.data(), sq.elems.data(), k, e), 0);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_DOUBLE_EQ(GetContLength(5, k.data(), e.data()), 14.0);
    EXPECT_EQ(e.back().p1().x, 1.0);
    // An arc piece takes the angles of its ends; a clockwise one keeps its sign.
    std::vector<int> ka{kKindArc, kKindLine};
    std::vector<ContElem> ea{ContElem::Arc({0, 0}, -2.0, 0.0, kPi), ContElem::Line({2, 0}, {-2, 0})};
    k.clear();
    e.clear();
    Pnt top{0, 2};
    ASSERT_EQ(CopySubCont({0, 0}, top, {0, 2}, {2, 0}, 2, ka.data(), ea.data(), k, e), 0);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].r(), -2.0);
    EXPECT_NEAR(e[0].a0(), 0.0, 1e-12);
    EXPECT_NEAR(e[0].a1(), kHalfPi, 1e-12);
    EXPECT_EQ(CopySubCont({7, 0}, top, {0, 2}, {2, 0}, 2, ka.data(), ea.data(), k, e), -10);
}

TEST(ContourGeometry, MovesSkipTinyArcs)
{
    std::vector<int> kinds{kKindLine, kKindArc, kKindArc};
    std::vector<ContElem> elems{ContElem::Line({0, 0}, {1, 0}), ContElem::Arc({1, 1}, 1.0, 0.001, 0.002),
                                ContElem::Arc({1, 1}, -1.0, 0.0, 1.0)};
    std::vector<MoveRecord> rec;
    std::vector<double> xy;
    ASSERT_EQ(AppendContMoves(4, 3, kinds.data(), elems.data(), rec, xy), 0);
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].code, 1);
    EXPECT_EQ(rec[1].code, 2);
    EXPECT_EQ(rec[1].tag, 4);
    EXPECT_EQ(xy.size(), 6u);
}

TEST(ContourGeometry, BoxesOfArcs)
{
    // Quarter arc from 0 to pi/2 of radius 2 about (1, 1): box 1..3 x 1..3 padded by 1e-6.
    Box b = GetElemBox(kKindArc, ContElem::Arc({1, 1}, 2.0, 0.0, kHalfPi));
    EXPECT_NEAR(b.xmin, 1.0 - kTol, 1e-12);
    EXPECT_NEAR(b.xmax, 3.0 + kTol, 1e-12);
    EXPECT_NEAR(b.ymax, 3.0 + kTol, 1e-12);
    // An arc across angle 0 reaches x = cx + r.
    Box c = GetElemBox(kKindArc, ContElem::Arc({0, 0}, 1.0, 5.5, 0.5));
    EXPECT_NEAR(c.xmax, 1.0 + kTol, 1e-12);
    Box q;
    GetArcBoxByQuadrants(ContElem::Arc({0, 0}, 1.0, 5.5, 0.5), q);
    EXPECT_NEAR(q.xmax, 1.0, 1e-12);
    EXPECT_EQ(BoxesOverlap({0, 1, 0, 1}, {1, 2, 1, 2}), 1);
    EXPECT_EQ(BoxesOverlap({0, 1, 0, 1}, {1.1, 2, 0, 1}), 0);
}

TEST(ContourGeometry, NormalsAtVertices)
{
    Shape sq = Rect(0, 0, 1, 1);
    Pnt nrm;
    ASSERT_EQ(GetContNormal(sq.n(), sq.kinds.data(), sq.elems.data(), 0, 0, {0.5, 0}, nrm), 0);
    EXPECT_NEAR(nrm.y, 1.0, 1e-12);
    // The vertex after the bottom edge, (1, 0): bisector of the two left normals points inwards.
    ASSERT_EQ(GetContNormal(sq.n(), sq.kinds.data(), sq.elems.data(), 2, 0, {1, 0}, nrm), 0);
    EXPECT_NEAR(nrm.x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(nrm.y, std::sqrt(0.5), 1e-12);
}

} // namespace
} // namespace contour
