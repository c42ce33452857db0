// Geometry elements: lines, horizontal lines and arcs, and the 3D polyline.
#include "core/engine/IofElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {
// Checks the geometry elements against hand-computed values, then the thinning of point lists and
// the sorting of levels built on them. The tests share no state apart from this constant, so they
// can run in any order. Within a test, steps often reuse one object, so a later expectation can
// depend on an earlier transform or reduction. The small builders further down turn plain
// coordinates into a horizontal polyline and read its x values back, so that a result compares as
// one list.
constexpr double kPi = std::numbers::pi;
}

TEST(IofElements, ParametersOutsideTheElementAreRefused)
{
    IofLine line(0, 0, 0, 1, 2, 3);
    IofHoLine hoLine(0, 0, 4, 0, 2);
    IofHoArc arc({0, 0}, 2, 0, kPi / 2, false, 1);
    // Going through the base pointer holds the three kinds to one contract: parameters run from 0
    // to 1, and even 0.001 outside is refused rather than clamped.
    for (IofGeometry* g : std::initializer_list<IofGeometry*>{&line, &hoLine, &arc}) {
        IofPoint3d p;
        EXPECT_FALSE(g->GetPointAt(p, -0.001));
        EXPECT_FALSE(g->GetPointAt(p, 1.001));
        IofPoint3d s, e, q0, q1;
        ASSERT_TRUE(g->GetStartPoint(s) && g->GetEndPoint(e));
        ASSERT_TRUE(g->GetPointAt(q0, 0) && g->GetPointAt(q1, 1));
        EXPECT_NEAR(q0.x, s.x, 1e-12);
        EXPECT_NEAR(q1.y, e.y, 1e-12);
        // The caller owns what Clone returns, hence the unique_ptr.
        std::unique_ptr<IofGeometry> copy(g->Clone());
        EXPECT_DOUBLE_EQ(copy->GetLength(), g->GetLength());
    }
    // Both ends coincide, so there is no direction to give: the tangent is refused, while the
    // length is still a valid 0.
    IofLine point(1, 1, 1, 1, 1, 1);
    IofPoint3d t;
    EXPECT_FALSE(point.GetTangentAt({}, t));
    EXPECT_EQ(point.GetLength(), 0.0);
}

TEST(IofElements, ArcSweepBoxAndClosure)
{
    struct Case {
        double a0, a1;
        bool cw;
        double sweep;
        // Smallest x and y, then largest x and y. The arc's own box also holds z, so these are
        // compared with its entries 0, 1, 3 and 4.
        double box[4];
    };
    // The direction flag decides which way round the arc runs: from 0 to a quarter turn is pi/2
    // counter-clockwise but 3 pi/2 clockwise, and the long way touches all four extremes of the
    // circle. Equal angles mean a full circle, not an empty arc.
    const Case cases[] = {
        {0, kPi / 2, false, kPi / 2, {0, 0, 1, 1}},   {0, kPi / 2, true, 3 * kPi / 2, {-1, -1, 1, 1}},
        {1, 1, false, 2 * kPi, {-1, -1, 1, 1}},       {1, 1, true, 2 * kPi, {-1, -1, 1, 1}},
        {-kPi / 2, 0, false, kPi / 2, {0, -1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a0);
        IofHoArc arc({0, 0}, 1, c.a0, c.a1, c.cw, 5);
        EXPECT_NEAR(arc.GetSweepAngle(), c.sweep, 1e-12);
        // The radius is 1, so length and sweep are the same number.
        EXPECT_NEAR(arc.GetLength(), c.sweep, 1e-12);
        EXPECT_NEAR(arc.m_box[0], c.box[0], 1e-12);
        EXPECT_NEAR(arc.m_box[1], c.box[1], 1e-12);
        EXPECT_NEAR(arc.m_box[3], c.box[2], 1e-12);
        EXPECT_NEAR(arc.m_box[4], c.box[3], 1e-12);
        EXPECT_EQ(arc.IsClosed(1e-6), c.a0 == c.a1);
        EXPECT_EQ(arc.GetZ(), 5.0);
    }
    double angle = 0;
    ASSERT_TRUE(IofHoArc::GetDirAngle({1, 0}, {0, 1}, false, angle));
    EXPECT_NEAR(angle, kPi / 2, 1e-12);
    ASSERT_TRUE(IofHoArc::GetDirAngle({1, 0}, {0, 1}, true, angle));
    EXPECT_NEAR(angle, 3 * kPi / 2, 1e-12);
    ASSERT_TRUE(IofHoArc::GetDirAngle({1, 0}, {-1, 0}, false, angle));
    EXPECT_NEAR(angle, kPi, 1e-12);

    // Turned by a quarter about the origin and moved: angles and centre follow, height stays.
    IofHoArc arc({1, 0}, 1, 0, kPi / 2, false, 5);
    // Only the plan part of the transform counts: centre (1, 0) goes to (0, 1) and the angles 0
    // and pi/2 become pi/2 and pi, while the origin's z of 2 is not added to the height.
    IofTransform t;
    t.axisX = {0, 1, 0};
    t.axisY = {-1, 0, 0};
    t.origin = {0, 0, 2};
    arc.Transform(t);
    EXPECT_NEAR(arc.m_centre.y, 1, 1e-12);
    EXPECT_NEAR(arc.m_dStart, kPi / 2, 1e-12);
    EXPECT_NEAR(arc.m_dEnd, kPi, 1e-12);
    EXPECT_EQ(arc.GetZ(), 5.0);
}

TEST(IofElements, HorizontalLineKeepsItsHeight)
{
    IofHoLine line(0, 0, 3, 4, 2);
    IofTransform tilt;
    // The x axis gains a z component, which would lift the end at x = 3 above the start; a line
    // with a single height cannot represent that.
    tilt.axisX = {1, 0, 1};
    line.Transform(tilt);
    EXPECT_EQ(line.m_end.x, 3.0) << "a tilting transform leaves it unchanged";
    IofTransform move;
    move.origin = {1, 2, 5};
    line.Transform(move);
    EXPECT_EQ(line.m_end.x, 4.0);
    EXPECT_EQ(line.m_end.y, 6.0);
    EXPECT_EQ(line.GetZ(), 2.0);

    IofLine sloped(0, 0, 0, 2, 1, 4);
    // Setting a height flattens a sloped line: both z limits of the box become 3, and its x extent
    // stays.
    sloped.SetZ(3);
    EXPECT_EQ(sloped.m_start.z, 3.0);
    EXPECT_EQ(sloped.m_box[3], 2.0);
    EXPECT_EQ(sloped.m_box[2], 3.0);
    EXPECT_EQ(sloped.m_box[5], 3.0);
}

TEST(IofElements, Polyline)
{
    // The requested capacity is limited to the range 0 to 10000.
    EXPECT_EQ(IofPolyline(20000).Capacity(), 10000);
    EXPECT_EQ(IofPolyline(-5).Capacity(), 0);
    IofPolyline line;
    // Asking for 1 gives 2, the fewest points that make a segment.
    line.SetCapacity(1);
    EXPECT_EQ(line.Capacity(), 2);
    line.AddPoint({0, 0, 0}, true, 0.0001);
    line.AddPoint({0.00005, 0, 0}, true, 0.0001);
    EXPECT_EQ(line.Count(), 1);
    // The gap now equals the tolerance and the point is added, so only a point strictly nearer
    // than the tolerance counts as a duplicate.
    line.AddPoint({0.00005, 0, 0}, true, 0.00005);
    EXPECT_EQ(line.Count(), 2);

    IofPolyline bent;
    for (IofPoint3d p : {IofPoint3d{0, 0, 0}, {3, 4, 0}, {3, 4, 12}})
        bent.AddPoint(p, false, 0);
    // The segments measure 5 (a 3-4-5 triangle) and 12; the second is vertical, so z counts
    // towards the length.
    EXPECT_DOUBLE_EQ(bent.GetLength(), 17.0);
    IofPoint3d t;
    ASSERT_TRUE(bent.GetTangentAt({3, 4, 0}, t)) << "the segment that ends at the point";
    EXPECT_NEAR(t.x, 0.6, 1e-12);

    // The tangent at a point of a segment is the segment's direction; a point beyond every
    // segment (on the extension of one) has none.
    IofPolyline corner;
    for (IofPoint3d p : {IofPoint3d{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 10}})
        corner.AddPoint(p, false, 0);
    // The plan lookup ignores z and can therefore succeed where the 3D one fails: (10, 10, 20)
    // lies above the last segment's end, but its plan point (10, 10) is a corner of the line. At a
    // joint such as (10, 10, 0) the segment ending there gives the tangent; at the first point,
    // the one starting there.
    const struct {
        IofPoint3d at;
        bool found;
        IofPoint3d tangent;
        bool found2d;
    } cases[] = {
        {{5, 0, 0}, true, {1, 0, 0}, true},   {{15, 0, 0}, false, {}, false},       {{10, 5, 0}, true, {0, 1, 0}, true},
        {{10, 10, 5}, true, {0, 0, 1}, true}, {{10, 10, 0}, true, {0, 1, 0}, true}, {{0, 0, 0}, true, {1, 0, 0}, true},
        {{5, 1, 0}, false, {}, false},        {{-5, 0, 0}, false, {}, false},       {{10, 10, 20}, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
        IofPoint3d v;
        ASSERT_EQ(corner.GetTangentAt(c.at, v), c.found);
        if (c.found) {
            EXPECT_NEAR(v.x, c.tangent.x, 1e-12);
            EXPECT_NEAR(v.y, c.tangent.y, 1e-12);
            EXPECT_NEAR(v.z, c.tangent.z, 1e-12);
        }
        IofPoint2d v2;
        EXPECT_EQ(corner.GetTangentAt2d({c.at.x, c.at.y}, v2), c.found2d);
    }

    IofPolyline square;
    for (IofPoint3d p : {IofPoint3d{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}})
        square.AddPoint(p, false, 0);
    ASSERT_TRUE(square.IsClosed(0.0001));
    // The start is also the end of the closed line, and the segment ending there, from (0, 1) down
    // to (0, 0), wins over the first one, which would give (1, 0).
    ASSERT_TRUE(square.GetTangentAt({0, 0, 0}, t));
    EXPECT_NEAR(t.y, -1, 1e-12) << "the closing segment's direction";
    square.SetBox();
    EXPECT_EQ(square.m_box[4], 1.0);
}

#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofObject.h"
#include "core/engine/IofReduce.h"

#include <vector>

namespace {

// Points go in without the duplicate check, so the thinning gets exactly the list written in the
// test.
IofHoPolyline polyline(const std::vector<IofPoint2d>& pts)
{
    IofHoPolyline line(0, 0);
    for (const auto& p : pts)
        line.AddPoint(p, false, 0);
    return line;
}

std::vector<double> xs(const IofHoPolyline& l)
{
    std::vector<double> out;
    for (int i = 0; i < l.m_nCount; ++i)
        out.push_back(l.m_pPoints[i].x);
    return out;
}

} // namespace

TEST(IofReduce, ThinningKeepsCornersHeadAndTail)
{
    IofObject logger;
    std::vector<IofPoint2d> straight;
    for (int i = 0; i < 10; ++i)
        straight.push_back({static_cast<double>(i), 0});
    IofHoPolyline line = polyline(straight);
    ASSERT_EQ(IofReduceContPolyline(logger, &line, 0.001, 0.1, 0, 0, 0), 0);
    EXPECT_EQ(xs(line), (std::vector<double>{0, 9}));
    line = polyline(straight);
    // Besides the two end points, two more are kept next to each end, although the line is
    // straight.
    ASSERT_EQ(IofReduceContPolyline(logger, &line, 0.001, 0.1, 2, 2, 0), 0);
    EXPECT_EQ(xs(line), (std::vector<double>{0, 1, 2, 7, 8, 9}));

    // A zigzag within the tolerance but turning sharply keeps every point.
    line = polyline({{0, 0}, {1, 0.0005}, {2, 0}, {3, 0.0005}, {4, 0}});
    // Each inner point turns the line by about 0.001 rad, ten times the angle limit passed here,
    // so the turn keeps points that the distance tolerance of 0.001 would let go.
    ASSERT_EQ(IofReduceContPolyline(logger, &line, 0.001, 0.0001, 0, 0, 0), 0);
    EXPECT_EQ(line.m_nCount, 5);

    // A closed square from the middle of a side: the four corners from the next one, closed.
    std::vector<IofPoint2d> square = {{0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0.5, 0}};
    int n = 6;
    // The points are reduced in place and n is both input and output. The start at (0.5, 0) lies
    // on a straight side and is dropped, so the loop begins at (1, 0) and repeats it at the end:
    // four corners plus the closing point.
    ASSERT_EQ(logger.ReducePoints2d(square.data(), n, 0.001, 0.1, true), 0);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(square[0].x, 1.0);
    EXPECT_EQ(square[0].y, 0.0);
    EXPECT_EQ(square[4].x, 1.0);
    line = polyline({{0.5, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0.5, 0}});
    ASSERT_EQ(IofReduceContPolyline(logger, &line, 0.001, 0.1, 0, 0, 0), 0);
    EXPECT_EQ(xs(line), (std::vector<double>{1, 1, 0, 0, 1}));

    // Returning onto the last kept point is degenerate and changes nothing.
    std::vector<IofPoint2d> back = {{0, 0}, {1, 0}, {0, 0}, {2, 0}};
    n = 4;
    // A limit of 3.2 is more than pi, so even the full reversal at (1, 0) does not count as a
    // corner.
    EXPECT_EQ(logger.ReducePoints2d(back.data(), n, 0.001, 3.2, false), -1);
    EXPECT_EQ(n, 4);
    line = polyline(back);
    // The polyline form reports this failure as -3, a null line as -1 and a negative end count as
    // -2.
    EXPECT_EQ(IofReduceContPolyline(logger, &line, 0.001, 3.2, 0, 0, 1), -3);
    EXPECT_EQ(line.m_nCount, 4);
    EXPECT_EQ(IofReduceContPolyline(logger, nullptr, 0.001, 0.1, 0, 0, 0), -1);
    EXPECT_EQ(IofReduceContPolyline(logger, &line, 0.001, 0.1, -1, 0, 0), -2);

    std::vector<double> levels = {3.0, 1.0, 3.05, 2.0};
    // 3.05 and 3.0 are closer than 0.1 and merge into the higher one; the rest come out from high
    // to low.
    IofSortLevels(levels, false, 0.1);
    EXPECT_EQ(levels, (std::vector<double>{3.05, 2.0, 1.0}));
}
