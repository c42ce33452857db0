// Segments, planes, boxes and the segment routines of the display-polygon code.
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPlane.h"
#include "kernel/values/SpSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SpLine3, ChecksAndParameterTolerances)
{
    // Degenerate first, even out of range; the range bound itself passes.
    EXPECT_EQ(SpLine3(SpCoord3(2e6, 0, 0), SpCoord3(2e6, 0, 5e-7)).checkLine(), -1);
    EXPECT_EQ(SpLine3(SpCoord3(0, 0, 0), SpCoord3(2e6, 0, 0)).checkLine(), -2);
    EXPECT_EQ(SpLine3(SpCoord3(-1e6, 0, 0), SpCoord3(1e6, 0, 0)).checkLine(), 0);
    const SpLine3 l(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    struct Case {
        double t;
        int in;
    } cases[] = {{-1e-7, 1}, {1 + 5e-7, 1}, {-2e-6, 0}, {0.5, 1}, {1.1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(l.isInLine(c.t), c.in) << c.t;
    EXPECT_EQ(l.isNearEndPoint(SpCoord3(0.5, 3, 0)), 0);
    EXPECT_EQ(l.isNearEndPoint(SpCoord3(0.9, 0, 0)), 1);
    int status = -1;
    EXPECT_DOUBLE_EQ(l.parameter(SpCoord3(3, 2, 0), status), 3.0);
    EXPECT_EQ(status, 0);
}

TEST(SpLine3, ExpandAndPointsByDistance)
{
    SpLine3 both(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    both.expandLine(5, 0, 1);
    EXPECT_EQ(both == SpLine3(SpCoord3(-5, 0, 0), SpCoord3(5, 0, 0)), 1);
    SpLine3 beyond(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
    beyond.expandLine(5, 1, 0);
    EXPECT_EQ(beyond == SpLine3(SpCoord3(6, 0, 0), SpCoord3(1, 0, 0)), 1);
    SpCoord3 p;
    SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)).getPointByDistance(0.25, p, 0);
    EXPECT_EQ(p == SpCoord3(0.75, 0, 0), 1);
    SpCoord3 v;
    const SpLine3 l(SpCoord3(0, 0, 0), SpCoord3(0, 2, 0));
    EXPECT_EQ(l.directionVectorOfEnd(v, 1), 1);
    EXPECT_EQ(v == SpCoord3(0, -1, 0), 1);
}

TEST(SpBox, CreateLinesSkipsEdgesOfZeroLength)
{
    TpArray<SpLine3> lines;
    const SpBox flat(SpCoord3(0, 0, 1), SpCoord3(2, 3, 1));
    EXPECT_EQ(flat.createLines(lines), 0);
    EXPECT_EQ(lines.arraySize(), 12);
    int written = 0;
    for (int i = 0; i < 12; ++i)
        written += lines[i].length() > 0 ? 1 : 0;
    EXPECT_EQ(written, 8);
    EXPECT_EQ(lines[0] == SpLine3(SpCoord3(0, 0, 1), SpCoord3(2, 0, 1)), 1);
    EXPECT_EQ(lines[1] == SpLine3(SpCoord3(0, 0, 1), SpCoord3(0, 3, 1)), 1);
    EXPECT_EQ(lines[2] == SpLine3(SpCoord3(2, 3, 1), SpCoord3(0, 3, 1)), 1); // first top edge

    TpArray<SpLine3> none;
    EXPECT_EQ(SpBox(SpCoord3(1, 1, 1), SpCoord3(1, 1, 1)).createLines(none), -1);
    EXPECT_EQ(none.arraySize(), 12);
}

TEST(SpBox, ContainmentAndCrossingTests)
{
    const SpBox a(SpCoord3(1, 1, 1), SpCoord3(0, 0, 0)); // corners ordered on construction
    EXPECT_EQ(a.xmin(), 0.0);
    const SpBox faceNeighbour(SpCoord3(1, 0, 0), SpCoord3(2, 1, 1));
    EXPECT_EQ(a.isBoundCross(faceNeighbour), 1);
    EXPECT_EQ(a.isBoundCross(SpBox(SpCoord3(1.1, 0, 0), SpCoord3(2, 1, 1))), 0);
    EXPECT_EQ(a.isBoundInclude(a), 0);
    EXPECT_EQ(a.isBoundIn(a), 1);
    EXPECT_EQ(a.isOut(SpCoord3(1, 0.5, 0.5)), 0); // on a face is inside
    EXPECT_EQ(a.isOut(SpCoord3(1.0001, 0.5, 0.5)), 1);
    EXPECT_EQ(a.isOut2(SpCoord3(1.0001, 0.5, 0.5), 0.001), 0);

    SpBox grown = a;
    grown.marge(SpCoord3(-1, 0.5, 3));
    EXPECT_EQ(grown == SpBox(SpCoord3(-1, 0, 0), SpCoord3(1, 1, 3)), 1);
    SpBox turned = a;
    turned.affineConvert(&static_cast<const SpMat44&>(SpMat44(3.141592653589793 / 2, 2)));
    EXPECT_NEAR(turned.ymin(), -1.0, 1e-15);
    EXPECT_NEAR(turned.xmax(), 1.0, 1e-15);

    const double p[3] = {-1, 0.5, 0.5}, dir[3] = {1, 0, 0};
    double tIn = 0, tOut = 0;
    EXPECT_EQ(a.isBoundCheckAtViewPoint(p, dir, 0.0, &tIn, &tOut), 1);
    EXPECT_EQ(tIn, 1.0);
    EXPECT_EQ(tOut, 2.0);
}

// A box moved by a transform holds every transformed corner and is no larger than they span,
// for a point box, a flat box, and transforms that turn, mirror, flatten or collapse it.
TEST(SpBox, TransformedBoxIsTheBoxOfItsTransformedCorners)
{
    const SpBox boxes[] = {{SpCoord3(1, 2, 3), SpCoord3(1, 2, 3)},
                           {SpCoord3(-1, 0, 2), SpCoord3(3, 5, 2)},
                           {SpCoord3(-1, -2, -3), SpCoord3(4, 5, 6)}};
    SpMat44 turn;
    turn.createRotateMatrix(SpCoord3(1, 1, 1), SpCoord3(0, 0.6, 0.8), SpAngle(0.7, 0));
    SpMat44 mirror;
    mirror.createMirrorMatrix(SpCoord3(2, 0, 0), SpCoord3(1, 1, 0));
    SpMat44 flatten;
    flatten.createScaleMatrix(SpCoord3(0, 0, 5), SpCoord3(2, 1, 0));
    SpMat44 collapse(0.0);
    collapse.setOrigin(SpCoord3(9, 9, 9));
    const SpMat44* transforms[] = {&turn, &mirror, &flatten, &collapse};
    for (const SpBox& box : boxes) {
        for (const SpMat44* m : transforms) {
            SpBox moved = box;
            moved.affineConvert(m);
            SpCoord3 corners[8];
            box.get8PointsOfBox(corners);
            SpCoord3 first = corners[0];
            m->affineConvertPointVector(first);
            SpBox spanned(first, first);
            for (SpCoord3& c : corners) {
                m->affineConvertPointVector(c);
                spanned.marge(c);
            }
            EXPECT_EQ(moved.equ(spanned, 1e-12), 1);
        }
    }
    // A point box is a point to every test.
    const SpBox point(SpCoord3(1, 2, 3), SpCoord3(1, 2, 3));
    EXPECT_EQ(point.isIn(SpCoord3(1, 2, 3)), 1);
    EXPECT_EQ(point.isOut(SpCoord3(1, 2, 3 + 1e-9)), 1);
    EXPECT_EQ(point.isBoundIn(point), 1);
    const double through[3] = {1, 2, -4}, up[3] = {0, 0, 2}, along[3] = {1, 0, 0};
    double tIn = 0, tOut = 0;
    EXPECT_EQ(point.isBoundCheckAtViewPoint(through, up, 0.0, &tIn, &tOut), 1);
    EXPECT_EQ(tIn, 3.5);
    EXPECT_EQ(tOut, 3.5);
    EXPECT_EQ(point.isBoundCheckAtViewPoint(through, along, 0.0, &tIn, &tOut), 0);
}

// A segment whose ends coincide is a point: no direction, every point by distance or
// parameter on it, and a box of that point.
TEST(SpLine3, ZeroLengthSegmentIsItsPoint)
{
    const SpLine3 dot(SpCoord3(1, 2, 3), SpCoord3(1, 2, 3));
    EXPECT_EQ(dot.checkLine(), -1);
    EXPECT_EQ(dot.length(), 0.0);
    SpCoord3 v(5, 5, 5);
    EXPECT_EQ(dot.directionVectorOfStart(v, 1), 1);
    EXPECT_EQ(v == SpCoord3(), 1);
    dot.tangentVector(0.5, v, 0);
    EXPECT_EQ(v == SpCoord3(), 1);
    for (const double d : {0.0, 1.0, -2.0}) {
        for (const int fromStart : {0, 1}) {
            SpCoord3 p;
            dot.getPointByDistance(d, p, fromStart);
            EXPECT_EQ(p == dot.cstart(), 1);
        }
    }
    SpBox box;
    EXPECT_EQ(dot.boundingBox(box), 0);
    EXPECT_EQ(box == SpBox(dot.cstart(), dot.cstart()), 1);
    int status = -1;
    const double t = dot.parameter(SpCoord3(4, 4, 4), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::isfinite(t));
}

TEST(SpPlane, RectangleRunsCounterClockwiseAboutTheUnitNormal)
{
    TpArray<SpCoord3> pts;
    SpPlane bad(SpCoord3(0, 0, 0), SpCoord3(0, 0, 4));
    EXPECT_EQ(bad.createRectangle(0, 2, pts), -1);
    EXPECT_EQ(bad.cnormal().zcd(), 4.0);

    SpPlane plane(SpCoord3(1, 1, 1), SpCoord3(0, 0, 4));
    ASSERT_EQ(plane.createRectangleAndMarker(4, 2, pts, 0.5, 1.0), 0);
    EXPECT_EQ(plane.cnormal().zcd(), 1.0);
    ASSERT_EQ(pts.arraySize(), 6);
    EXPECT_EQ(pts[0] == SpCoord3(3, 2, 1), 1);
    EXPECT_EQ(pts[1] == SpCoord3(-1, 2, 1), 1);
    EXPECT_EQ(pts[2] == SpCoord3(-1, 0, 1), 1);
    EXPECT_EQ(pts[4] == SpCoord3(0, 0.5, 1), 1);
    EXPECT_EQ(pts[5] == SpCoord3(2, 0.5, 1), 1);
}

TEST(SpSegment, NearestPointSolveAndClosestPoints)
{
    const double p1[3] = {0, 0, 0}, p2[3] = {4, 0, 0}, q[3] = {1, 2, 0};
    double out[3];
    EXPECT_EQ(sp_segment__nearest_point(p1, p2, q, 0, 0.0, out), 1);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(sp_segment__nearest_point(p1, p2, q, 1, 2.0, out), -1);  // strict limit
    EXPECT_EQ(sp_segment__nearest_point(p1, p2, p1, 0, 0.0, out), -1); // q on the vertex

    double identity[4] = {1, 0, 0, 1}, rhs[2] = {3, 4};
    EXPECT_EQ(sp_linear__solve(identity, 2, 1e-6, rhs, 1), 0);
    EXPECT_EQ(rhs[0], 3.0);
    EXPECT_EQ(rhs[1], 4.0);
    double zeroColumn[4] = {0, 1, 0, 2};
    EXPECT_EQ(sp_linear__solve(zeroColumn, 2, 1e-6, rhs, 1), -1);

    const double a1[3] = {0, 0, 0}, a2[3] = {2, 0, 0}, b1[3] = {1, -1, 1}, b2[3] = {1, 1, 1};
    double ca[3], cb[3];
    EXPECT_EQ(sp_segment__closest_points(a1, a2, b1, b2, ca, cb), 1);
    EXPECT_DOUBLE_EQ(ca[0], 1.0);
    EXPECT_DOUBLE_EQ(cb[2], 1.0);
    EXPECT_EQ(sp_segment__closest_points(a1, a2, b1, b1, ca, cb), -1);
    EXPECT_NEAR(sp_vector__angle(a2, b2), std::acos(1 / std::sqrt(3.0)), 1e-15);
}

} // namespace
