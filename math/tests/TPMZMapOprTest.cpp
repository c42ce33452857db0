// Cell-by-cell map operations, growth from a reference, border growth and coarse maps.
#include "math/TPMZMap.h"

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper, not the calling test. Calling it again on a used map
// starts that map over, as the second Trim case does with high.
void grid(TPMZMap& m, int ni, int nj, double pitch, float h)
{
    ASSERT_TRUE(m.SetParam(TPMVec2D(0, 0), pitch, pitch, ni, nj));
    ASSERT_TRUE(m.AllocZMap());
    m.AllSetZ(h);
}

TEST(TPMZMapOprTest, MergeDiffTrimAndTheirGridCheck)
{
    TPMZMap a, b;
    grid(a, 3, 3, 1.0, 1.0f);
    grid(b, 3, 3, 1.0, 1.0f);
    b.SetZ(0, 0, 5.0f);
    b.SetZ(1, 1, 1.05f);

    TPMZMap other;
    grid(other, 3, 4, 1.0, 0.0f);
    EXPECT_FALSE(a.Merge(other));

    EXPECT_TRUE(a.Diff(b, 0.0)); // tolerance 0 changes nothing
    EXPECT_EQ(b.GetZ(2, 2), 1.0f);
    // The result lands in the argument: b keeps a height only where it differs from a by more than
    // the tolerance. At (1, 1), 1.05 against 1.0 is within 0.1 and is emptied, while 5.0 at (0, 0)
    // stays.
    EXPECT_TRUE(a.Diff(b, 0.1));
    EXPECT_TRUE(b.IsNoZPos(b.GetZ(2, 2)));
    EXPECT_TRUE(b.IsNoZPos(b.GetZ(1, 1)));
    EXPECT_EQ(b.GetZ(0, 0), 5.0f);

    // After Diff, b is empty except at (0, 0), so this also checks that a keeps its own height
    // where the other map has none.
    EXPECT_TRUE(a.Merge(b));
    EXPECT_EQ(a.GetZ(0, 0), 5.0f);
    EXPECT_EQ(a.GetZ(2, 2), 1.0f);

    // Mode 1 lowers the other map onto this one.
    TPMZMap low, high;
    grid(low, 3, 3, 1.0, 0.0f);
    grid(high, 3, 3, 1.0, 2.0f);
    EXPECT_TRUE(low.Trim(high, 0.5, 1));
    EXPECT_EQ(high.GetZ(1, 1), 0.0f);
    // Other modes empty the other map where this one stands above it.
    grid(high, 3, 3, 1.0, -2.0f);
    EXPECT_TRUE(low.Trim(high, 0.5, 0));
    EXPECT_TRUE(high.IsNoZPos(high.GetZ(1, 1)));
}

TEST(TPMZMapOprTest, TrimAcrossDifferentGridsUsesCellQueries)
{
    TPMZMap coarse, fine;
    grid(coarse, 3, 3, 1.0, 0.0f);
    coarse.SetZ(1, 1, -1.0f);
    grid(fine, 5, 5, 0.5, 3.0f);
    // Fine node (1, 1) takes the lowest corner, -1; bilinear interpolation would give -0.25.
    EXPECT_TRUE(coarse.Trim(fine, 0.1, 1));
    EXPECT_EQ(fine.GetZ(1, 1), -1.0f); // (0.5, 0.5): cell corners 0, 0, 0, -1
    EXPECT_EQ(fine.GetZ(4, 4), 0.0f);  // (2, 2): the last coarse node alone
}

TEST(TPMZMapOprTest, ExpandFillsFromTheReferenceUpToTheDistance)
{
    TPMZMap map, ref;
    grid(map, 12, 5, 1.0, 0.0f);
    grid(ref, 12, 5, 1.0, 7.0f);
    for (int i = 3; i < 12; ++i)
        for (int j = 0; j < 5; ++j)
            map.SetZ(i, j, map.GetNoZPos());
    // Rows 0 to 2 hold heights and the rest are empty. Even distance 0 grows one row: row 3 takes
    // 7 from ref, row 4 stays empty.
    ASSERT_TRUE(map.ExpandBlockByRefZMap(ref, 0));
    EXPECT_EQ(map.GetZ(3, 2), 7.0f);
    EXPECT_TRUE(map.IsNoZPos(map.GetZ(4, 2)));
    EXPECT_FALSE(map.IsEffectiveFlagMap());
    EXPECT_FALSE(ref.IsEffectiveFlagMap());

    // Unlimited growth spreads over every reachable inner neighbour.
    ASSERT_TRUE(map.ExpandByRefZMap(ref, 0.0));
    EXPECT_EQ(map.GetZ(11, 2), 7.0f);
}

TEST(TPMZMapOprTest, BaseExpandAddsARingEvenForZeroMargin)
{
    TPMZMap map;
    ASSERT_TRUE(map.SetParam(TPMVec2D(1.0, 2.0), 0.5, 0.25, 3, 2));
    ASSERT_TRUE(map.AllocZMap());
    map.AllSetZ(4.0f);
    ASSERT_TRUE(map.AllocFlagMap());
    EXPECT_FALSE(map.BaseExpand(-1.0));
    ASSERT_TRUE(map.BaseExpand(0.0));
    EXPECT_EQ(map.GetNi(), 5);
    EXPECT_EQ(map.GetNj(), 4);
    // The ring moves the origin out by one pitch on each axis, 1.0 - 0.5 and 2.0 - 0.25, so old
    // node (0, 0) is now (1, 1).
    EXPECT_DOUBLE_EQ(map.GetOx(), 0.5);
    EXPECT_DOUBLE_EQ(map.GetOy(), 1.75);
    EXPECT_TRUE(map.IsNoZPos(map.GetZ(0, 0)));
    EXPECT_EQ(map.GetZ(1, 1), 4.0f);
    EXPECT_EQ(map.GetValueMapNumber(), 6);
}

TEST(TPMZMapOprTest, RoughMapCellFactor)
{
    // Pitch 1.0 on a 0.5 grid is exactly 2 cells; 1.2 rounds up to 3.
    struct Case {
        double pitch;
        int factor;
    };
    const Case cases[] = {{1.0, 2}, {1.2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        TPMZMap fine, rough;
        grid(fine, 10, 7, 0.5, 0.0f);
        fine.SetZ(4, 3, 9.0f);
        ASSERT_TRUE(fine.MakeRoughMap(c.pitch, rough));
        EXPECT_DOUBLE_EQ(rough.GetDx(), c.factor * 0.5);
        EXPECT_EQ(rough.GetNi(), 10 / c.factor + 1);
        EXPECT_EQ(rough.GetNj(), 7 / c.factor + 1);
        // The peak at fine (4, 3) reaches the coarse node whose window holds it.
        const int I = (4 + c.factor / 2) / c.factor;
        // Factor 2 puts the peak at coarse (2, 1), from (4 + 1) / 2 and 3 / 2; factor 3 puts it at
        // (1, 1), from (4 + 1) / 3 and 3 / 3.
        EXPECT_EQ(rough.GetZ(I, 3 / c.factor), 9.0f);
    }
    TPMZMap fine, rough;
    grid(fine, 10, 7, 0.5, 1.0f);
    ASSERT_TRUE(fine.MakeRoughMap(0.00001, rough)); // c = 0: a copy
    EXPECT_EQ(rough.GetNi(), 10);
}

TEST(TPMZMapOprTest, ProjectionMapCheckAndFlagCollar)
{
    TPMZMap a, b;
    grid(a, 2, 2, 1.0, 1.0f);
    grid(b, 2, 2, 1.0, 3.0f);
    a.SetZ(0, 0, a.GetNoZPos());
    b.SetZ(1, 1, b.GetNoZPos());
    EXPECT_FALSE(a.UpdateFlagCollar(b, 5));
    ASSERT_TRUE(a.AllocFlagMap());
    a.InitalizeFlagMap(0);
    EXPECT_TRUE(a.UpdateFlagCollar(b, 5));
    // Node (1, 0) is filled in both maps, with b higher, and gets the flag; (1, 1) is empty in b
    // and keeps 0.
    EXPECT_EQ(a.GetMode(1, 0), 5);
    EXPECT_EQ(a.GetMode(1, 1), 0);
    EXPECT_TRUE(a.Projection(b));
    // a was empty here, so b's 3.0 is not taken over.
    EXPECT_TRUE(a.IsNoZPos(a.GetZ(0, 0)));
    EXPECT_EQ(a.GetZ(0, 1), 3.0f);
    EXPECT_TRUE(a.MapCheck(b, /*flag=*/true));
    EXPECT_TRUE(a.IsNoZPos(a.GetZ(1, 1)));
    EXPECT_EQ(a.GetZ(1, 0), 3.0f);
}

} // namespace
