// Grouping a CL path's elements by segment and reordering the groups.
#include "math/TPMCLPathGroupManeger.h"

#include <gtest/gtest.h>

#include "math/TPMCLPath.h"

namespace {

// The element is a straight move along x at y = 0, so its start x is enough to recognise it after
// reordering.
TPMCLPathElm element(int segment, double x0, double x1, double z = 0.0)
{
    TPMCLPathElm e;
    e.SetSegmentID(segment);
    e.AddPoint(x0, 0.0, z);
    e.AddPoint(x1, 0.0, z);
    return e;
}

TEST(TPMCLPathGroupManegerTest, SegmentGroupsAndRewrittenOrder)
{
    TPMCLPath path;
    // Segment 3 returns after 5, yet its last element joins the first group: group 0 holds
    // elements 0, 1 and 3, group 1 holds element 2. Groups stand in order of first appearance.
    const int segments[] = {3, 3, 5, 3};
    for (int k = 0; k < 4; ++k)
        path.AddElm(element(segments[k], k, k + 0.5));
    TPMCLPathGroupManeger m(&path);
    EXPECT_EQ(m.GetMaxGroupIDNumber(), 0);
    m.SetupSegmentInfo();
    ASSERT_EQ(m.GetGroupSize(), 2);
    EXPECT_EQ(m.GetGroupInfo(0).GetGroupID(), 3);
    ASSERT_EQ(m.GetGroupCLElmNumber(0), 3);
    EXPECT_EQ(m.GetCLElmIndex(0, 2), 3);
    EXPECT_EQ(m.GetGroupInfo(1).GetGroupID(), 5);
    EXPECT_EQ(m.GetCLElmIndex(1, 0), 2);
    EXPECT_EQ(m.GetMaxGroupIDNumber(), 5);

    // Groups in the order (5, 3): the path becomes elements 2, 0, 1, 3 with group ids 0, 1, 1, 1.
    TPMCLPathGroupManeger reordered(&path);
    // This manager works on the same path but takes its groups from `m`, without a setup of its
    // own; UpDateCLPath then rewrites the path in place.
    reordered.AddPathGroupInfo(m.GetGroupInfo(1));
    reordered.AddPathGroupInfo(m.GetGroupInfo(0));
    reordered.UpDateCLPath();
    ASSERT_EQ(path.GetSize(), 4);
    // Each element started at x equal to its old index, so these values spell out the new order.
    const double firstX[] = {2, 0, 1, 3};
    // Group ids are the new positions of the groups, not the segment numbers 5 and 3.
    const int ids[] = {0, 1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(path.GetElm(k).GetFirst().x, firstX[k]);
        EXPECT_EQ(path.GetElm(k).GetGroupID(), ids[k]);
    }
}

TEST(TPMCLPathGroupManegerTest, NearestGroupsFollowEachOther)
{
    TPMCLPath path;
    path.SetToolDia(1.0);
    path.AddElm(element(0, 0, 1));
    path.AddElm(element(1, 100, 101));
    path.AddElm(element(2, 2, 3));
    TPMCLPathGroupManeger m(&path);
    EXPECT_TRUE(m.ChangeGroupOrder(false, 45.0)); // no groups yet: nothing happens
    m.SetupSegmentInfo();
    // Group 0 ends at x = 1. Segment 2 starts 1 away at x = 2 and segment 1 starts 99 away at x =
    // 100, so segment 2 moves ahead although it was added last.
    ASSERT_TRUE(m.ChangeGroupOrder(false, 45.0));
    EXPECT_EQ(m.GetGroupInfo(0).GetGroupID(), 0);
    EXPECT_EQ(m.GetGroupInfo(1).GetGroupID(), 2);
    EXPECT_EQ(m.GetGroupInfo(2).GetGroupID(), 1);
}

TEST(TPMCLPathGroupManegerTest, SteepWallsComeFirstFromTheTop)
{
    TPMCLPath path;
    path.SetToolDia(2.0);
    path.AddElm(element(0, 0, 10)); // flat
    // Both walls are vertical moves, one from z = 5 to 0 and the other from 15 to 6. The lower one
    // is added first, so keeping the path's order would fail the test.
    TPMCLPathElm low;
    low.SetSegmentID(1);
    low.AddPoint(20, 0, 5);
    low.AddPoint(20, 0, 0);
    TPMCLPathElm high;
    high.SetSegmentID(2);
    high.AddPoint(20.5, 0, 15);
    high.AddPoint(20.5, 0, 6);
    path.AddElm(low);
    path.AddElm(high);
    TPMCLPathGroupManeger m(&path);
    m.SetupSegmentInfo();
    // With the flag set, the flat group 0 loses its leading place: the walls go ahead of it, the
    // one starting at z = 15 before the one starting at z = 5.
    ASSERT_TRUE(m.ChangeGroupOrder(true, 45.0));
    EXPECT_EQ(m.GetGroupInfo(0).GetGroupID(), 2);
    EXPECT_EQ(m.GetGroupInfo(1).GetGroupID(), 1);
    EXPECT_EQ(m.GetGroupInfo(2).GetGroupID(), 0);
}

} // namespace
