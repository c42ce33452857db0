// Region outlines: cutting paths at a square outline into inside and outside pieces.
#include "math/TPMLineGroup.h"

#include <gtest/gtest.h>

#include "math/TPMLineGroupSet.h"
#include "math/TPMPntsLineGroup.h"

namespace {

// Cuts short paths at a ten by ten square and checks which pieces land in the inside and outside
// groups. The helpers build the outline and a two-point path, and the region has to receive its
// outline through Setting before it can cut. Cutting fills both groups, whereas InCutting and
// OutCutting each return what is left after removing one side.
TPMPntsLine square()
{
    TPMPntsLine s;
    s.AddPoint(0, 0, 0);
    s.AddPoint(10, 0, 0);
    s.AddPoint(10, 10, 0);
    s.AddPoint(0, 10, 0);
    // The first corner is repeated to close the outline.
    s.AddPoint(0, 0, 0);
    return s;
}

TPMPntsLine segment(double x0, double y0, double x1, double y1)
{
    TPMPntsLine p;
    // The path lies at z = 1 and the outline at z = 0, so crossings are found in plan view.
    p.AddPoint(x0, y0, 1);
    p.AddPoint(x1, y1, 1);
    return p;
}

TEST(TPMLineGroupTest, PathEnteringTheRegionSplitsAtTheCrossing)
{
    TPMLineGroup region;
    region.Setting(square());
    TPMPntsLineGroup in, out;
    ASSERT_TRUE(region.Cutting(segment(-5, 5, 5, 5), in, out));
    ASSERT_EQ(in.GetElmNumber(), 1);
    ASSERT_EQ(out.GetElmNumber(), 1);
    EXPECT_NEAR(out.GetElm(0).GetLast().x, 0.0, 1e-9);
    EXPECT_NEAR(in.GetElm(0).GetFirst().x, 0.0, 1e-9);
    EXPECT_NEAR(in.GetElm(0).GetLast().x, 5.0, 1e-9);
}

TEST(TPMLineGroupTest, SegmentCrossingTwoEdgesKeepsTheCrossingOrder)
{
    TPMLineGroup region;
    region.Setting(square());
    TPMPntsLineGroup in, out;
    // Travelling from right to left gives outside 15 to 10, inside 10 to 0, then outside 0 to -5.
    ASSERT_TRUE(region.Cutting(segment(15, 5, -5, 5), in, out));
    ASSERT_EQ(out.GetElmNumber(), 2);
    ASSERT_EQ(in.GetElmNumber(), 1);
    EXPECT_NEAR(out.GetElm(0).GetLast().x, 10.0, 1e-9);
    EXPECT_NEAR(out.GetElm(1).GetFirst().x, 0.0, 1e-9);
    EXPECT_NEAR(in.GetElm(0).GetFirst().x, 10.0, 1e-9);
}

TEST(TPMLineGroupTest, PathsThatNeverCross)
{
    TPMLineGroup region;
    region.Setting(square());
    TPMPntsLineGroup kept;
    // InCutting removes the inside part, so a path wholly inside leaves nothing.
    ASSERT_TRUE(region.InCutting(segment(2, 2, 8, 8), kept));
    EXPECT_EQ(kept.GetElmNumber(), 0);
    ASSERT_TRUE(region.OutCutting(segment(2, 2, 8, 8), kept));
    ASSERT_EQ(kept.GetElmNumber(), 1);
    EXPECT_EQ(kept.GetElm(0).GetPointNumber(), 2);
    // The group still holds a piece from the previous call, so a count of 0 shows that output is
    // replaced, not appended.
    ASSERT_TRUE(region.OutCutting(segment(20, 2, 30, 8), kept));
    EXPECT_EQ(kept.GetElmNumber(), 0);
    TPMPntsLine single;
    single.AddPoint(1, 1, 0);
    TPMPntsLineGroup in, out;
    // A single point has no segment to cut; the call succeeds with both groups empty.
    ASSERT_TRUE(region.Cutting(single, in, out));
    EXPECT_EQ(in.GetElmNumber() + out.GetElmNumber(), 0);

    TPMLineGroupSet set;
    set.push_back(region);
    set.AllClear();
    EXPECT_TRUE(set.empty());
}

} // namespace
