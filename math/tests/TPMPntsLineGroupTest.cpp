// Polyline groups and sets, and the box faces built into a group.
#include "math/TPMPntsLineGroup.h"

#include "math/TPMBox3D.h"
#include "math/TPMPntsLineGroupSet.h"

#include <gtest/gtest.h>

namespace {

TEST(TPMPntsLineGroup, ReverseTurnsOrderAndPoints)
{
    TPMPntsLineGroup g;
    // Erasing from an empty group does nothing.
    g.EraseLast();
    EXPECT_TRUE(g.IsEmpty());
    g.AddElm(TPMPntsLine(TPMVec3D(0, 0, 0), TPMVec3D(1, 0, 0)));
    TPMPntsLine b(TPMVec3D(0, 1, 0), TPMVec3D(1, 1, 0));
    b.AddPoint(2, 1, 0);
    g.AddElm(b);
    // Both levels turn round: the three-point line comes first and starts at its old end (2, 1,
    // 0), and the two-point line comes last and starts at (1, 0, 0).
    g.Reverse();
    ASSERT_EQ(g.GetElmNumber(), 2);
    EXPECT_EQ(g[0].GetSize(), 3);
    EXPECT_EQ(g[0].GetFirst(), TPMVec3D(2, 1, 0));
    EXPECT_EQ(g.GetLastElm().GetFirst(), TPMVec3D(1, 0, 0));

    TPMPntsLineGroup copy;
    copy.Copy(g);
    // Emptying the source afterwards shows that the copy holds its own lines.
    g.Clear();
    EXPECT_EQ(copy.GetSize(), 2);
}

TEST(TPMPntsLineGroupSet, AllClear)
{
    TPMPntsLineGroupSet set;
    set.AllClear();
    EXPECT_TRUE(set.empty());
    set.push_back(TPMPntsLineGroup());
    set.back().AddElm(TPMPntsLine(TPMVec3D(), TPMVec3D(1, 0, 0)));
    // The copy is taken before the set is emptied and must keep its one group with its line.
    const TPMPntsLineGroupSet copy = set;
    set.AllClear();
    EXPECT_TRUE(set.empty());
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].GetSize(), 1);
}

TEST(TPMBox3D, BoundaryFaces)
{
    TPMPntsLineGroup g;
    // The group is filled first, so that the empty box has to clear it rather than merely add
    // nothing.
    g.AddElm(TPMPntsLine(TPMVec3D(), TPMVec3D(1, 0, 0)));
    TPMBox3D().GetBoundaryPolyGroup(g);
    EXPECT_TRUE(g.IsEmpty());

    const TPMBox3D box(TPMVec3D(0, 0, 0), TPMVec3D(1, 2, 3));
    box.GetBoundaryPolyGroup(g);
    ASSERT_EQ(g.GetSize(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Each face is a closed loop of four corners with the first one repeated.
        ASSERT_EQ(g[i].GetSize(), 5);
        EXPECT_TRUE(g[i].IsClose(1e-12));
    }
    // The face order is part of the contract: 0 and 1 are bottom and top, 3 is the high x side, 4
    // and 5 are low and high y. Testing the maximum of a low face, or the minimum of a high one,
    // proves that the whole face lies in that plane, since no corner can lie outside the box.
    EXPECT_EQ(g[0].GetMax(2), 0.0);
    EXPECT_EQ(g[1].GetMin(2), 3.0);
    EXPECT_EQ(g[3].GetMin(0), 1.0);
    EXPECT_EQ(g[5].GetMin(1), 2.0);
    EXPECT_EQ(g[4].GetMax(1), 0.0);
}

} // namespace
