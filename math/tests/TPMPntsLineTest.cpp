// Polylines: editing, measures, fractional indices, plane cuts, inside tests, orientation and
// the reshaping algorithms.
#include "math/TPMPntsLine.h"

#include "math/TPMDblArray.h"
#include "math/TPMIDPntsLine.h"
#include "math/TPMPlane.h"
#include "math/TPMPntsLineGroup.h"
#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

TPMPntsLine line(std::initializer_list<TPMVec3D> pts)
{
    TPMPntsLine l;
    for (const TPMVec3D& p : pts)
        l.AddPoint(p);
    return l;
}

// Each x equals the point's index, so after an edit it tells where a surviving point came from.
TPMPntsLine numbered(int n)
{
    TPMPntsLine l;
    for (int i = 0; i < n; ++i)
        l.AddPoint(i, 0, 0);
    return l;
}

// The closed square (0,0)-(10,0)-(10,10)-(0,10), counter-clockwise.
TPMPntsLine square()
{
    return line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
}

TEST(TPMPntsLine, EditingByIndex)
{
    TPMPntsLine l = numbered(8);
    // The end index is not included: points 2, 3 and 4 go, and 5 stays.
    l.Erase(2, 5);
    ASSERT_EQ(l.GetSize(), 5);
    const double expected[] = {0, 1, 5, 6, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l[i].x, expected[i]);

    TPMPntsLine m = numbered(3);
    m.InsertBefore(0, TPMVec3D(-1, 0, 0));
    // An index one past the last point is accepted and appends.
    m.InsertAfter(m.GetSize(), TPMVec3D(9, 0, 0));
    // The order is now -1, -0.5, 0, 1, 2, 9, which is six points.
    m.InsertAfter(0, TPMVec3D(-0.5, 0, 0));
    EXPECT_EQ(m.GetFirst().x, -1);
    EXPECT_EQ(m[1].x, -0.5);
    EXPECT_EQ(m.GetLast().x, 9);

    m.AddPntsLine(m); // appending itself doubles it
    EXPECT_EQ(m.GetSize(), 12);
    TPMPntsLine part;
    // Here both ends are included, unlike in Erase: indices 2 to 4 give the three points 0, 1 and
    // 2.
    part.Copy(m, 2, 4);
    EXPECT_EQ(part.GetSize(), 3);
    EXPECT_EQ(part.GetFirst().x, 0);
    TPMPntsLine empty;
    empty.EraseLast();
    EXPECT_TRUE(empty.IsEmpty());
    // An empty polyline still reports room for at least ten points.
    EXPECT_GE(empty.GetCapcity(), 10);
}

TEST(TPMPntsLine, MeasuresOfShortAndEmptyPolylines)
{
    const TPMPntsLine one = line({{1, 2, 3}});
    EXPECT_EQ(one.GetLength(), 0.0);
    EXPECT_EQ(one.GetLength4AxisMode(), 0.0);
    EXPECT_EQ(one.GetFirstVec(), TPMVec3D());
    const TPMPntsLine none;
    // Without points the range is as wide as can be, from -9.999e9 to 9.999e9. It is not the
    // inverted range often used for an empty box, so a caller has to test for emptiness itself.
    EXPECT_EQ(none.GetMin(1), -9.999e9);
    EXPECT_EQ(none.GetMax(1), 9.999e9);

    const TPMPntsLine l = line({{0, 0, 0}, {3, 4, 0}, {3, 4, -2}});
    // The 3-4-5 segment and the drop of 2 add up to 7.
    EXPECT_DOUBLE_EQ(l.GetLength(), 7.0);
    EXPECT_EQ(l.GetMin(2), -2.0);
    const TPMBox3D box = l.GetMinMax();
    EXPECT_EQ(box.GetMax(), TPMVec3D(3, 4, 0));
    EXPECT_FALSE(box.IsEmpty());
    // Radius 1 at angles 0 and pi/2: a quarter turn is a chord of length sqrt(2).
    const TPMPntsLine fourAxis = line({{0, 1, 0}, {0, 1, tavmath::kPi / 2}});
    EXPECT_NEAR(fourAxis.GetLength4AxisMode(), std::sqrt(2.0), 1e-12);
}

TEST(TPMPntsLine, PointTests)
{
    // Points 1 and 2 are 5e-8 apart, within the 1e-7 tolerance, so they count as repeated. The
    // ends are 5 apart, so the line is not closed.
    const TPMPntsLine l = line({{0, 0, 0}, {1, 0, 0}, {1, 0, 5e-8}, {0, 5, 0}});
    EXPECT_TRUE(l.IsMultiple(1e-7));
    EXPECT_FALSE(l.IsClose(1e-7));
    EXPECT_TRUE(l.IsHavingPoint(TPMVec3D(0, 5, 0), 1e-7));
    int axis = -1;
    EXPECT_FALSE(l.CheckXYConst(axis));
    // The axis index is 0 when x is constant and 1 when y is. The changing z does not matter.
    EXPECT_TRUE(line({{2, 0, 0}, {2, 5, 1}}).CheckXYConst(axis));
    EXPECT_EQ(axis, 0);
    EXPECT_TRUE(line({{0, 3, 0}, {2, 3, 1}}).CheckXYConst(axis));
    EXPECT_EQ(axis, 1);
}

TEST(TPMPntsLine, FractionalIndices)
{
    const TPMPntsLine l = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // The whole part of the index picks the segment and the rest is the fraction along it. A
    // fraction as small as 0.000004 is taken as the vertex itself.
    EXPECT_EQ(l.GetIndexPoint(2.000004), TPMVec3D(2, 0, 0));
    EXPECT_EQ(l.GetIndexPoint(2.5), TPMVec3D(2, 1, 0));
    // The last index has no segment after it, so it has to give the last point without reading
    // further.
    EXPECT_EQ(l.GetIndexPoint(3), TPMVec3D(2, 2, 0));

    TPMPntsLine inner;
    // The result is the two cut points with the whole vertices 1 and 2 between them.
    l.GetInnerPolyLine(0.5, 2.5, inner);
    ASSERT_EQ(inner.GetSize(), 4);
    EXPECT_EQ(inner[0], TPMVec3D(0.5, 0, 0));
    EXPECT_EQ(inner[1], TPMVec3D(1, 0, 0));
    EXPECT_EQ(inner[3], TPMVec3D(2, 1, 0));
    l.GetInnerPolyLine(1, 2, inner); // no repeated end points
    EXPECT_EQ(inner.GetSize(), 2);
}

TEST(TPMPntsLine, CutPlane)
{
    const TPMPlane wall(TPMVec3D(5, -100, 0), TPMVec3D(5, 100, 0), 0); // the line x = 5
    TPMDblArray params;
    const TPMPntsLine zigzag = line({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}});
    ASSERT_TRUE(zigzag.CutPlane(wall, params));
    // Each cut is reported as a fractional index. Segments 0 and 2 cross x = 5 halfway, giving 0.5
    // and 2.5; segment 1 runs along x = 10 and gives none.
    ASSERT_EQ(params.GetSize(), 2);
    EXPECT_NEAR(params[0], 0.5, 1e-12);
    EXPECT_NEAR(params[1], 2.5, 1e-12);
    // Only the segment from vertex 1 to 2 is searched here. The earlier two results must be gone,
    // because the list is emptied even when no cut is found.
    EXPECT_FALSE(zigzag.CutPlane(wall, 1, 2, params));
    EXPECT_TRUE(params.IsEmpty());
    // Equal start and end indices leave no segment to cut.
    EXPECT_FALSE(zigzag.CutPlane(wall, 2, 2, params));
}

TEST(TPMPntsLine, InsideOutsideInPlan)
{
    const TPMPntsLine sq = square();
    struct Case {
        const char* name;
        TPMVec3D p;
        int result;
    };
    // The codes are 1 for inside, 0 for outside and 2 for on the outline. The centre point has z =
    // 3 to show that height is ignored.
    const Case cases[] = {
        {"centre", {5, 5, 3}, 1},
        {"outside", {15, 5, 0}, 0},
        {"middle of an edge", {5, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sq.CheckInOutByZView(c.p), c.result);
        // Turning the outline round must not swap inside and outside.
        TPMPntsLine reversed = sq;
        reversed.Reverse();
        EXPECT_EQ(reversed.CheckInOutByZView(c.p), c.result);
    }
}

TEST(TPMPntsLine, Orientation)
{
    TPMPntsLine sq = square();
    EXPECT_TRUE(sq.IsCCW());
    sq.Reverse();
    EXPECT_FALSE(sq.IsCCW());
    TPMPntsLine open = square();
    open.EraseLast();
    // An open line gives false although its points run counter-clockwise, so false alone does not
    // prove a clockwise outline.
    EXPECT_FALSE(open.IsCCW());

    // Rightmost vertex at the start (and repeated at the end): the turn there is read against
    // point 1, not against the repeated start.
    TPMPntsLine tri = line({{2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {2, 0, 0}});
    EXPECT_TRUE(tri.IsCCW());
    tri.Reverse();
    EXPECT_FALSE(tri.IsCCW());
}

TEST(TPMPntsLine, ChordReduction)
{
    struct Case {
        const char* name;
        TPMPntsLine input;
        int kept;
    };
    // A point is dropped while the points after it stay within 0.01 of the line set by the first
    // two distinct points. A bend of 0.5 keeps the middle point and one of 0.005 does not. In the
    // straight run only the corner at x = 3 survives between the ends.
    const Case cases[] = {
        {"bend beyond tol", line({{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}}), 3},
        {"bend within tol", line({{0, 0, 0}, {1, 0, 0}, {2, 0.005, 0}}), 2},
        {"straight run", line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 5, 0}}), 3},
        {"repeated start", line({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 2},
        {"two points", line({{0, 0, 0}, {1, 1, 1}}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMPntsLine l = c.input;
        l.RureziionByTol(0.01);
        EXPECT_EQ(l.GetSize(), c.kept);
        EXPECT_EQ(l.GetFirst(), c.input.GetFirst());
        EXPECT_EQ(l.GetLast(), c.input.GetLast());
    }
}

// The chord reduction written plainly, into a list of its own: the twin that the in-place
// reduction must keep to point for point.
std::vector<TPMVec3D> plainChordReduction(const TPMPntsLine& line, double tol)
{
    const int n = line.GetSize();
    std::vector<TPMVec3D> out;
    for (int i = 0; i < n; ++i)
        out.push_back(line[i]);
    // Up to two points there is nothing to drop. Returning here also keeps an empty line from
    // reaching line[0] below.
    if (n <= 2)
        return out;
    out.assign(1, line[0]);
    int anchor = 0;
    // An anchor on the last but one point has only the last point after it, and that one is added
    // after the loop.
    while (anchor < n - 2) {
        int j = anchor + 1;
        // Points that coincide with the anchor give no direction, so they are passed over. The
        // bound lets j come to rest on the last point at the latest.
        while (j < n - 1 && line[j].Dist2To(line[anchor]) <= tavmath::kLengthTol * tavmath::kLengthTol)
            ++j;
        const TPMVec3D dir = (line[j] - line[anchor]).UnitVec();
        int deviating = -1;
        for (int i = j + 1; i < n; ++i) {
            const TPMVec3D rel = line[i] - line[anchor];
            // Taking away the part of rel along dir leaves the offset square to the line, compared
            // in squares to save a root. For rel (2, 0.5, 0) and dir (1, 0, 0) the offset is 0.5,
            // and 0.25 is more than 0.0001 at a tolerance of 0.01.
            if ((rel - dir * rel.Dot(dir)).Length2() > tol * tol) {
                deviating = i;
                break;
            }
        }
        // The rest of the line is straight within the tolerance, so only its last point is still
        // to be added.
        if (deviating < 0)
            break;
        // The point before the deviating one is the last that still fitted, so it is kept and the
        // next direction starts there. It is at least j and so beyond the anchor, which means the
        // loop moves forward each round.
        out.push_back(line[deviating - 1]);
        anchor = deviating - 1;
    }
    out.push_back(line[n - 1]);
    return out;
}

// Wavy, stepped and repeated-point polylines of every length up to a few hundred: the reduction
// keeps the plain reduction's points in order and holds no room for the points it dropped.
TEST(TPMPntsLine, ChordReductionInPlaceKeepsThePlainPoints)
{
    for (int n = 0; n < 400; n += 7) {
        for (const double tol : {1e-6, 0.01, 0.3}) {
            SCOPED_TRACE(testing::Message() << n << " points, tolerance " << tol);
            TPMPntsLine l;
            for (int i = 0; i < n; ++i) {
                const int x = i % 11 == 5 ? i - 1 : i; // some points repeat the one before
                // All three coordinates come from x, so a repeated x gives an exact duplicate
                // point. The wave is 0.5 high at every third x and 0.02 elsewhere, which puts
                // bends on both sides of the tolerances; x / 40 is an integer division and makes a
                // step of 0.25 in height.
                l.AddPoint(x * 0.1, std::sin(x * 0.37) * (x % 3 == 0 ? 0.5 : 0.02), (x / 40) * 0.25);
            }
            // The expected points have to be taken before the reduction overwrites the line.
            const std::vector<TPMVec3D> expected = plainChordReduction(l, tol);
            l.RureziionByTol(tol);
            ASSERT_EQ(l.GetSize(), static_cast<int>(expected.size()));
            for (int i = 0; i < l.GetSize(); ++i)
                ASSERT_EQ(l[i], expected[static_cast<std::size_t>(i)]) << i;
            // The empty line is not reduced and may keep spare room, so the capacity is compared
            // only for longer ones.
            if (n > 2) {
                EXPECT_EQ(l.GetCapcity(), l.GetSize());
            }
        }
    }
}

TEST(TPMPntsLine, ConstantPitch)
{
    TPMPntsLine l = line({{0, 0, 0}, {1, 0, 0}, {1, 0.25, 0}});
    l.InsertConstPitch(0.3);
    // 1.0 / 0.3 -> 4 parts of 0.25; the short segment stays whole.
    ASSERT_EQ(l.GetSize(), 6);
    // Rounding the number of parts up is what keeps each piece at or below the pitch: three parts
    // of 0.333 would be too long.
    for (int i = 1; i < l.GetSize(); ++i)
        EXPECT_LE(std::sqrt(l.GetDist2BetIndex(i - 1, i)), 0.3);
    // The original vertex survives behind the three inserted points.
    EXPECT_EQ(l[4], TPMVec3D(1, 0, 0));
}

TEST(TPMPntsLine, FourAxisReduction)
{
    // x along the axis, y radius, z angle: the middle points stay at one radius within the angle
    // tolerance of the start and collapse into the last of them.
    TPMPntsLine l = line({{0, 5, 0}, {0, 5, 0.01}, {0, 5, 0.02}, {0, 6, 0.03}, {0, 6, 0.035}});
    l.RureziionOn4Axis(0.05, 0.1);
    ASSERT_EQ(l.GetSize(), 4);
    // The points at angles 0 and 0.01 share radius 5 with this one: the first stays as the start
    // and the second is dropped. The step to radius 6 then begins a new run, and the final point
    // stays as the end of the path although it lies only 0.005 further on.
    EXPECT_EQ(l[1], TPMVec3D(0, 5, 0.02));
    EXPECT_EQ(l[2], TPMVec3D(0, 6, 0.03));
    EXPECT_EQ(l[3], TPMVec3D(0, 6, 0.035));
}

TEST(TPMPntsLine, DistributePoints)
{
    TPMPntsLine l = line({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}});
    // The count includes both ends: 7 points make 6 gaps over a length of 6, so each gap is 1.0
    // and point 3 falls exactly on the corner.
    l.DistributePoints(7);
    ASSERT_EQ(l.GetSize(), 7);
    for (int i = 1; i < 7; ++i)
        EXPECT_NEAR(l[i - 1].Dist(l[i]) > 0 ? (l[i - 1] - l[i]).Length() : 0, 1.0, 1e-9) << i;
    EXPECT_EQ(l[3], TPMVec3D(3, 0, 0));
    EXPECT_EQ(l.GetLast(), TPMVec3D(3, 3, 0));

    TPMPntsLine same = line({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    // With zero total length no spacing can be worked out, and the line shrinks to two points
    // instead of growing to five.
    same.DistributePoints(5); // no length to spread over
    EXPECT_EQ(same.GetSize(), 2);
}

TEST(TPMPntsLine, TrimByLength)
{
    const TPMPntsLine l = line({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
    struct Case {
        const char* name;
        double length;
        int mode;
        int size;
        TPMVec3D first, last;
    };
    // Mode 0 trims the start, 1 the end and 2 both. The path is 8 long; trimming 5 uses up the
    // first segment of 4 and 1 more of the second, so the vertex between them is dropped and the
    // new start is (4, 1, 0).
    const Case cases[] = {
        {"start", 1, 0, 3, {1, 0, 0}, {4, 4, 0}},
        {"start past a vertex", 5, 0, 2, {4, 1, 0}, {4, 4, 0}},
        {"end", 1, 1, 3, {0, 0, 0}, {4, 3, 0}},
        {"both", 1, 2, 3, {1, 0, 0}, {4, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMPntsLine t = l;
        t.EdgeTrimBy3DLength(c.length, c.mode);
        ASSERT_EQ(t.GetSize(), c.size);
        EXPECT_EQ(t.GetFirst(), c.first);
        EXPECT_EQ(t.GetLast(), c.last);
    }
    TPMPntsLine all = l;
    // Trimming the whole length leaves no points, not a single end point.
    all.EdgeTrimBy3DLength(8, 0);
    EXPECT_TRUE(all.IsEmpty());
    TPMPntsLine both = l;
    both.EdgeTrimBy3DLength(4, 2); // the start trim leaves 4, the end trim takes it all
    EXPECT_TRUE(both.IsEmpty());
}

TEST(TPMPntsLine, TrimByPlungeAngle)
{
    // A gentle lead-in, then a 9.9 mm dive and a flat run: the path is cut back to the top of
    // the dive, then shortened by 1 mm.
    TPMPntsLine dive = line({{0, 0, 10}, {5, 0, 9.9}, {5, 0, 0}, {10, 0, 0}});
    // The last argument picks the end to trim, 0 for the start and 1 for the end.
    dive.EdgeTrimByZAngle(45, 1.0, false, 0);
    ASSERT_EQ(dive.GetSize(), 3);
    // From the top of the dive at z = 9.9 the trim of 1 goes straight down, giving 8.9.
    EXPECT_EQ(dive.GetFirst(), TPMVec3D(5, 0, 8.9));

    // A dive farther away than 20 trim lengths is left alone.
    TPMPntsLine far = line({{0, 0, 10}, {5, 0, 9.9}, {5, 0, -30}});
    // With a trim length of 1.0 the limit is 20, and the foot of this dive lies 40 below the
    // start.
    far.EdgeTrimByZAngle(45, 1.0, false, 0);
    EXPECT_EQ(far.GetSize(), 3);
    EXPECT_EQ(far.GetFirst(), TPMVec3D(0, 0, 10));

    TPMPntsLine rising = line({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    const TPMPntsLine before = rising;
    // The first segment is steep but climbs, so it does not count as a plunge and no point is
    // removed.
    rising.EdgeTrimByZAngle(45, 1.0, false, 0);
    EXPECT_EQ(rising.GetSize(), before.GetSize());

    TPMPntsLine flat = line({{0, 0, 0}, {10, 0, 0}, {10, 0, -10}});
    // With flatStart a level beginning is trimmed too, by 1 along its own direction, without
    // cutting back to the later dive.
    flat.EdgeTrimByZAngle(45, 1.0, /*flatStart=*/true, 0);
    EXPECT_EQ(flat.GetFirst(), TPMVec3D(1, 0, 0));

    TPMPntsLine climbOut = line({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    climbOut.EdgeTrimByZAngle(45, 1.0, false, 1); // seen from the end the path plunges
    EXPECT_EQ(climbOut.GetLast(), TPMVec3D(10, 0, 9));
}

TEST(TPMPntsLine, WallJudgement)
{
    const TPMPntsLine wall = line({{0, 0, 0}, {1, 0, 0}, {1, 0, 5}});
    // The angle is passed in radians. The vertical segment rises by 5, which passes a limit of 1.0
    // but not the 6.0 tried next.
    EXPECT_TRUE(wall.JudgeWallElm(tavmath::degToRad(60), 1.0, 0.01));
    EXPECT_FALSE(wall.JudgeWallElm(tavmath::degToRad(60), 6.0, 0.01));
    // A rise of 1 over 5 is about 11 degrees, too flat for a limit of 60.
    EXPECT_FALSE(line({{0, 0, 0}, {5, 0, 1}}).JudgeWallElm(tavmath::degToRad(60), 1.0, 0.01));
    EXPECT_EQ(wall.GetSize(), 3); // judged on a copy
}

TEST(TPMPntsLine, DivideAtAHeight)
{
    // Each slope runs between 2 and -2, so height 0 is met halfway, at x = 0.5 and x = 1.5. Both
    // crossing points go into the pieces on either side, which gives the lower piece three points.
    const TPMPntsLine wave = line({{0, 0, 2}, {1, 0, -2}, {2, 0, 2}});
    TPMPntsLineGroup lower;
    TPMPntsLineGroup upper;
    EXPECT_TRUE(wave.DivideZ(0, lower, upper));
    ASSERT_EQ(upper.GetSize(), 2);
    ASSERT_EQ(lower.GetSize(), 1);
    EXPECT_EQ(upper[0].GetLast(), TPMVec3D(0.5, 0, 0));
    EXPECT_EQ(lower[0].GetSize(), 3);
    EXPECT_EQ(upper[1].GetFirst(), TPMVec3D(1.5, 0, 0));

    // The groups are used again on purpose: the pieces of the previous call must be gone. The
    // result is true even though the height cuts nothing and the whole line goes to the upper
    // group.
    EXPECT_TRUE(wave.DivideZ(-5, lower, upper));
    ASSERT_EQ(upper.GetSize(), 1);
    EXPECT_TRUE(lower.IsEmpty());
    EXPECT_EQ(upper[0].GetSize(), 3);

    const TPMPntsLine level = line({{0, 0, 1}, {5, 0, 1}});
    // A line lying exactly at the height belongs to neither side, yet the call still succeeds.
    EXPECT_TRUE(level.DivideZ(1, lower, upper));
    EXPECT_TRUE(lower.IsEmpty());
    EXPECT_TRUE(upper.IsEmpty());

    // Touching the height at a vertex splits there without a repeated point.
    const TPMPntsLine touch = line({{0, 0, 2}, {1, 0, 0}, {2, 0, 2}});
    TPMPntsLineGroup above;
    EXPECT_TRUE(touch.TrimLowerZ(0, above));
    ASSERT_EQ(above.GetSize(), 2);
    // Each piece is one original segment ending or starting at the shared vertex.
    EXPECT_EQ(above[0].GetSize(), 2);
    TPMPntsLineGroup below;
    // A single touching point makes no piece below, so there is nothing to return.
    EXPECT_FALSE(touch.TrimUpperZ(0, below));
}

TEST(TPMPntsLine, TransformIntoAnother)
{
    const TPMPntsLine l = line({{1, 0, 0}, {2, 0, 0}});
    TPMTrsf t;
    t.origin.Set(0, 0, 5);
    // The target starts with a point of its own to show that the result replaces it instead of
    // being appended.
    TPMPntsLine out = line({{9, 9, 9}});
    l.Transform(t, out);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[1], TPMVec3D(2, 0, 5));
    EXPECT_EQ(l[1], TPMVec3D(2, 0, 0));
}

TEST(TPMIDPntsLine, IdsTravelWithCopiesButNotWithPoints)
{
    TPMIDPntsLine a;
    a.AddPoint(1, 2, 3);
    a.SetGroupID(4);
    a.SetCLIndex(5);
    a.SetSubGroupID(6);
    a.GetPriority().Add(7);
    TPMIDPntsLine b;
    // Ids and priorities are taken over but no points, so b is still empty.
    b.CopyParam(a);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetSubGroupID(), 6);
    EXPECT_EQ(b.GetPriority().GetSize(), 1);
    // Setting points leaves the ids alone, the reverse of CopyParam. Together the two calls can
    // give new geometry the identity of an old line.
    b.SetPolyLine(TPMPntsLine(TPMVec3D(), TPMVec3D(1, 1, 1)));
    EXPECT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetGroupID(), 4);
    TPMIDPntsLine c = a;
    EXPECT_EQ(c.GetCLIndex(), 5);
    // Clear drops the points and also resets the ids and priorities, so ids that are still needed
    // must be saved first.
    c.Clear();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetGroupID(), 0);
    EXPECT_TRUE(c.GetPriority().IsEmpty());
}

} // namespace
