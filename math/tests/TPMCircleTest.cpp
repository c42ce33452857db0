// Circles: arc information of the setters, in/out tests and polylines; spirals.
#include "math/TPMCircle.h"

#include "math/TPMCircleInfo.h"
#include "math/TPMPntsLine.h"
#include "math/TPMSpiralCircle.h"
#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tavmath::kPi;

// Checks how a circle of radius 10 about the origin is trimmed to arcs, tested against points and
// turned into polylines, and how a spiral is laid out between two radii. The setters fix start,
// end and sweep, and GetPolyLine then divides that sweep into chords. The direction flag decides
// which way round the sweep goes, so the same two end points can give a quarter or three quarters
// of a turn. Point counts are worked out from the tolerance instead of being written in as
// constants.
TPMCircle xyCircle(bool ccw)
{
    return TPMCircle(TPMVec3D(), 10, TPMVec3D(0, 0, 1), ccw);
}

TEST(TPMCircle, FullCircle)
{
    const TPMCircle c = xyCircle(true);
    EXPECT_EQ(c.startPos, TPMVec3D(10, 0, 0));
    EXPECT_EQ(c.endPos, TPMVec3D(10, 0, 0));
    EXPECT_EQ(c.closed, 1);
    EXPECT_NEAR(c.sweep, 2 * kPi, 1e-12);
    EXPECT_NEAR(c.GetArcLength(), 20 * kPi, 1e-10);

    TPMPntsLine line;
    c.GetPolyLine(0.01, line);
    // The largest angle whose chord stays within tolerance: 10 * (1 - cos(step / 2)) = 0.01 gives
    // cos(step / 2) = 0.999. The step is about 0.0895, so a full turn needs 71 chords and 72
    // points, with the start repeated at the end.
    const double step = 2 * std::acos(0.999);
    EXPECT_EQ(line.GetFirst(), TPMVec3D(10, 0, 0));
    EXPECT_EQ(line.GetLast(), TPMVec3D(10, 0, 0));
    EXPECT_EQ(line.GetSize(), static_cast<int>(std::ceil(2 * kPi / step)) + 1);
    EXPECT_GT(line[1].y, 0.0);
    for (int i = 1; i < line.GetSize(); ++i) {
        // The chord's middle lies within tol of the circle.
        const TPMVec3D mid = (line[i - 1] + line[i]) * 0.5;
        EXPECT_LE(10 - mid.Length(), 0.01 + 1e-12);
    }

    xyCircle(false).GetPolyLine(0.01, line);
    EXPECT_LT(line[1].y, 0.0);
}

TEST(TPMCircle, ArcByPointsSweepsInItsDirection)
{
    struct Case {
        bool ccw;
        double sweep;
    };
    const Case cases[] = {{true, kPi / 2}, {false, 3 * kPi / 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ccw);
        TPMCircle c = xyCircle(k.ccw);
        c.SetArc(TPMVec3D(10, 0, 0), TPMVec3D(0, 10, 0));
        EXPECT_EQ(c.closed, 0);
        EXPECT_NEAR(c.sweep, k.sweep, 1e-12);
        TPMPntsLine line;
        c.GetPolyLine(0.01, line);
        EXPECT_EQ(line.GetLast(), TPMVec3D(0, 10, 0));
        // Chords fall short of the arc by about step^2 / 24 of its length.
        EXPECT_NEAR(line.GetLength(), 10 * k.sweep, 10 * k.sweep * 1e-3);
    }
}

TEST(TPMCircle, ArcByAngles)
{
    TPMCircle c = xyCircle(true);
    c.SetArc(0, kPi, false);
    EXPECT_EQ(c.startPos, TPMVec3D(10, 0, 0));
    EXPECT_EQ(c.endPos, TPMVec3D(-10, 0, 0));
    // The last argument reverses the sense of the angles, so a quarter turn lands at y = -10
    // instead of +10.
    c.SetArc(0, kPi / 2, true);
    EXPECT_EQ(c.endPos, TPMVec3D(0, -10, 0));

    // With the normal along x, angle zero points along y and a quarter turn along z, both measured
    // from the centre (1, 1, 1).
    TPMCircle side(TPMVec3D(1, 1, 1), 10, TPMVec3D(1, 0, 0), true);
    EXPECT_EQ(side.inXYPlane, 0);
    side.SetArc(0, kPi / 2, false);
    EXPECT_EQ(side.startPos, TPMVec3D(1, 11, 1));
    EXPECT_EQ(side.endPos, TPMVec3D(1, 1, 11));
    EXPECT_NEAR(side.sweep, kPi / 2, 1e-12);

    // A reference direction along the normal has no part in the plane, so the call is refused and
    // the previous arc stays.
    EXPECT_FALSE(c.SetArc(0, 1, TPMVec3D(0, 0, 1)));
    EXPECT_EQ(c.endPos, TPMVec3D(0, -10, 0));
    // Only the direction of the reference counts, not its length of 2: angle zero is now +y, and a
    // quarter turn on is -x.
    ASSERT_TRUE(c.SetArc(0, kPi / 2, TPMVec3D(0, 2, 0)));
    EXPECT_EQ(c.startPos, TPMVec3D(0, 10, 0));
    EXPECT_EQ(c.endPos, TPMVec3D(-10, 0, 0));

    // Equal angles mean an arc of no length, not a full circle, and the polyline still has two
    // points.
    c.SetArc(1, 1, false);
    EXPECT_EQ(c.closed, 0);
    TPMPntsLine line;
    c.GetPolyLine(0.01, line);
    ASSERT_EQ(line.GetSize(), 2);
    EXPECT_EQ(line[0], line[1]);
}

TEST(TPMCircle, InsideOutsideAndOn)
{
    const TPMCircle c = xyCircle(true);
    // The point is only 0.001 outside, yet it fails at 0.01 and passes at 0.03. The difference of
    // squares, 100.020001 - 100 = 0.020001, lies between the two.
    EXPECT_FALSE(c.IsOnCircle2D(TPMVec3D(10.001, 0, 5), 0.01));
    EXPECT_TRUE(c.IsOnCircle2D(TPMVec3D(10.001, 0, 5), 0.03));
    EXPECT_FALSE(c.IsOnCircle(TPMVec3D(10.001, 0, 5), 0.03)); // off the plane
    EXPECT_TRUE(c.IsInCircle(TPMVec3D(3, 3, 0)));
    EXPECT_FALSE(c.IsInCircle(TPMVec3D(3, 3, 1)));
    EXPECT_TRUE(c.IsOutCircle(TPMVec3D(3, 3, 1)));
    EXPECT_TRUE(c.IsInCircle2D(TPMVec3D(3, 3, 1)));
    EXPECT_TRUE(c.IsOutCircle2D(TPMVec3D(11, 0, 0)));
}

TEST(TPMCircle, FromStoredArcRecord)
{
    TPMCircleInfo info;
    info.startPos[0] = 5.0f;
    info.endPos[1] = 5.0f;
    info.radius = 5.0;
    info.direction = 0; // clockwise
    info.normal[2] = 1.0f;
    const TPMCircle c(info);
    EXPECT_FALSE(c.ccw);
    EXPECT_EQ(c.inXYPlane, 1);
    EXPECT_NEAR(c.sweep, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(c.GetArcLength(), 7.5 * kPi, 1e-10);
}

TEST(TPMCircle, UnusableToleranceGivesTheEndPointsOnly)
{
    const TPMCircle c = xyCircle(true);
    TPMPntsLine line;
    // No step can be derived from a zero tolerance or a negative angle, so just the start and end
    // points come back.
    c.GetPolyLine(0.0, line);
    EXPECT_EQ(line.GetSize(), 2);
    c.GetPolyLineByAngle(-1.0, line);
    EXPECT_EQ(line.GetSize(), 2);
}

TEST(TPMSpiralCircle, TurnsFromInsideOut)
{
    TPMSpiralCircle spiral(TPMVec3D(), 10, 3, 2, TPMVec3D(0, 0, 1));
    spiral.SetCCWDir(true);
    TPMPntsLine line;
    spiral.GetPolyLine(line, 0.1);
    const double step = 2 * std::acos(1 - 0.1 / 10);
    // The step is taken at the outer radius, the worst case for the chord error, and gives 23
    // points for each turn.
    const int perTurn = static_cast<int>(std::ceil(2 * kPi / step));
    EXPECT_EQ(line.GetSize(), 3 * perTurn);
    EXPECT_EQ(line.GetFirst(), TPMVec3D(2, 0, 0));
    EXPECT_GT(line[1].y, 0.0); // counter-clockwise
    // One turn later the angle is zero again and the radius has grown by a third of 10 - 2.
    EXPECT_EQ(line[perTurn], TPMVec3D(2 + 8.0 / 3, 0, 0));
    const double lastRadius = line.GetLast().Length();
    EXPECT_LT(lastRadius, 10.0);
    EXPECT_GT(lastRadius, 9.9);

    // This mode adds a full circle at the inner radius and one at the outer, which makes 3 + 2 = 5
    // turns.
    spiral.AddCircleMode(3);
    TPMPntsLine ringed;
    spiral.GetPolyLine(ringed, 0.1);
    EXPECT_EQ(ringed.GetSize(), 5 * perTurn);
    EXPECT_NEAR(ringed[perTurn - 1].Length(), 2.0, 1e-12);
    EXPECT_NEAR(ringed.GetLast().Length(), 10.0, 1e-12);

    // The rings have to be switched off again because the same spiral object is reused. The start
    // setting then swaps the order of travel, not the sense of rotation.
    spiral.AddCircleMode(0);
    spiral.SetStartPos(0);
    TPMPntsLine inward;
    spiral.GetPolyLine(inward, 0.1);
    EXPECT_EQ(inward.GetSize(), 3 * perTurn);
    EXPECT_GT(inward.GetFirst().Length(), 9.9);
    EXPECT_EQ(inward.GetLast(), TPMVec3D(2, 0, 0));
    // Still counter-clockwise: the turn from one point to the next is positive.
    EXPECT_GT(inward[0].Cross(inward[1]).z, 0.0);
}

TEST(TPMSpiralCircle, EmptyWhenInnerExceedsOuterOrPitchIsZero)
{
    TPMSpiralCircle spiral(TPMVec3D(), 10, 3, 13, TPMVec3D(0, 0, 1));
    TPMPntsLine line;
    // A point is put in beforehand so that the empty result proves GetPolyLine clears its output.
    line.AddPoint(1, 1, 1);
    spiral.GetPolyLine(line, 0.1);
    EXPECT_TRUE(line.IsEmpty());
    TPMSpiralCircle flat(TPMVec3D(), 10, 0, 2, TPMVec3D(0, 0, 1));
    flat.GetPolyLine(line, 0.1);
    EXPECT_TRUE(line.IsEmpty());
}

} // namespace
