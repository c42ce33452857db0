// Lines: membership, nearest points of finite lines and moving the base point.
#include "math/TPMLine3D.h"

#include <gtest/gtest.h>

namespace {

// Checks a line given by base and direction, first unbounded and then cut to a finite part.
// Setting the part turns membership and nearest-point queries from the whole line to the stretch
// between its ends. Moving the base or reversing the direction must leave that stretch where it is
// in space.
TEST(TPMLine3D, InfiniteLineMembership)
{
    const TPMLine3D line(TPMVec3D(0, 0, 0), TPMVec3D(0, 0, 2));
    // The direction is stored with unit length, whatever length was passed in.
    EXPECT_EQ(line.dir, TPMVec3D(0, 0, 1));
    EXPECT_TRUE(line.IsInfinityLine());
    EXPECT_TRUE(line.IsOnLine(TPMVec3D(0, 0, 7), 1e-6));
    EXPECT_FALSE(line.IsOnLine(TPMVec3D(1, 0, 7), 0.5));
    EXPECT_TRUE(line.IsInLine(TPMVec3D(0, 0, -1e6), 0));
    EXPECT_DOUBLE_EQ(line.GetHeight(TPMVec3D(3, 4, 9)), 5.0);
    EXPECT_TRUE(line.IsParallel(TPMLine3D(TPMVec3D(5, 5, 5), TPMVec3D(0, 0, -1))));
    EXPECT_EQ(line.GetStartPos(), TPMVec3D(0, 0, -9.999e9));
}

TEST(TPMLine3D, FiniteLineNearestPoints)
{
    TPMLine3D line(TPMVec3D(0, 0, 0), TPMVec3D(0, 0, 2));
    // The ends are given against the line's direction, and the length must still come out
    // positive.
    line.SetPartLine(TPMVec3D(0, 0, 3), TPMVec3D(0, 0, 1));
    EXPECT_FALSE(line.IsInfinityLine());
    EXPECT_DOUBLE_EQ(line.GetLength(), 2.0);
    struct Case {
        TPMVec3D p, nearest;
    };
    const Case cases[] = {
        {{0, 0, 10}, {0, 0, 3}},
        {{1, 0, 2}, {0, 0, 2}},
        {{5, 5, -4}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.z);
        EXPECT_EQ(line.GetMinPoint(c.p), c.nearest);
    }
    // A fixed margin applies at the ends: 5e-7 beyond is accepted and 2e-6 is not.
    EXPECT_TRUE(line.IsInLine(TPMVec3D(0, 0, 3 + 5e-7), 100));
    EXPECT_FALSE(line.IsInLine(TPMVec3D(0, 0, 3 + 2e-6), 100)); // tol is ignored
}

TEST(TPMLine3D, MovingTheBaseOrTurningKeepsTheEnds)
{
    TPMLine3D line(TPMVec3D(0, 0, 0), TPMVec3D(0, 0, 1));
    line.SetPartLine(TPMVec3D(0, 0, 1), TPMVec3D(0, 0, 3));
    line.SetBasePos(TPMVec3D(0, 0, 2));
    EXPECT_EQ(line.GetStartPos(), TPMVec3D(0, 0, 1));
    EXPECT_EQ(line.GetEndPos(), TPMVec3D(0, 0, 3));

    line.Reverse();
    EXPECT_EQ(line.dir, TPMVec3D(0, 0, -1));
    EXPECT_EQ(line.GetStartPos(), TPMVec3D(0, 0, 3));
    EXPECT_EQ(line.GetEndPos(), TPMVec3D(0, 0, 1));

    // The old ends do not lie on the shifted line, so the finite part is dropped.
    line.SetBasePos(TPMVec3D(1, 0, 0)); // off the line
    EXPECT_TRUE(line.IsInfinityLine());
    EXPECT_EQ(line.base, TPMVec3D(1, 0, 0));
}

} // namespace
