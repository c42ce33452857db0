// Grid set-up, storage, copying and the point and safety-height queries of the height map.
#include "math/TPMZMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A map over [0, (ni-1)*pitch] x [0, (nj-1)*pitch] with height h(i, j).
template <typename F> void fillMap(TPMZMap& map, int ni, int nj, double pitch, F h)
{
    ASSERT_TRUE(map.SetParam(TPMVec2D(0.0, 0.0), pitch, pitch, ni, nj));
    ASSERT_TRUE(map.AllocZMap());
    for (int i = 0; i < ni; ++i)
        for (int j = 0; j < nj; ++j)
            map.SetZ(i, j, static_cast<float>(h(i, j)));
}

TEST(TPMMap2DTest, GridFromCornersSnapsToThePitchLattice)
{
    TPMMap2D g;
    ASSERT_TRUE(g.SetParam(TPMVec2D(0.3, -0.2), TPMVec2D(10, 5), 0.5, 0.0, /*snap=*/true));
    EXPECT_DOUBLE_EQ(g.GetDy(), 0.5);
    EXPECT_DOUBLE_EQ(g.GetOx(), 0.0);
    EXPECT_DOUBLE_EQ(g.GetOy(), -0.5);
    EXPECT_EQ(g.GetNi(), 21);
    EXPECT_EQ(g.GetNj(), 12);
    EXPECT_DOUBLE_EQ(g.GetEndX(), 10.0);

    ASSERT_TRUE(g.SetParam(TPMVec2D(0.3, -0.2), TPMVec2D(10, 5), 0.5, 0.0, /*snap=*/false));
    EXPECT_DOUBLE_EQ(g.GetOx(), 0.3);
    EXPECT_DOUBLE_EQ(g.GetOy(), -0.2);
    EXPECT_EQ(g.GetNi(), 20);
    EXPECT_EQ(g.GetNj(), 11);
}

TEST(TPMMap2DTest, SpansThatAreWholePitchesKeepTheirLastNode)
{
    // 80.2 / 0.1 comes out as 801.99999...: truncated as it stands, the node at 80.1 is lost.
    struct Case {
        double from, to, pitch;
        int nodes;
    } const cases[] = {
        {-0.1, 80.1, 0.1, 803},      {0.0, 0.3, 0.1, 4},
        {-0.05, 100.05, 0.05, 2003}, {0.0, 0.35, 0.1, 4}, // a true remainder still truncates
        {0.0, 0.3 - 2e-7, 0.1, 3},                        // as does a span short by more than a millionth of a pitch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        TPMMap2D g;
        ASSERT_TRUE(g.SetParam(TPMVec2D(c.from, c.from), TPMVec2D(c.to, c.to), c.pitch, c.pitch,
                               /*snap=*/false));
        EXPECT_EQ(g.GetNi(), c.nodes);
        EXPECT_EQ(g.GetNj(), c.nodes);
    }
    TPMMap2D g;
    ASSERT_TRUE(g.SetParam(TPMVec2D(-0.1, -0.1), TPMVec2D(80.1, 80.1), 0.1, 0.1, false));
    EXPECT_NEAR(g.GetEndX(), 80.1, 1e-9);
}

TEST(TPMMap2DTest, RejectsDegenerateGridsAndLeavesTheOldOne)
{
    TPMMap2D g;
    ASSERT_TRUE(g.SetParam(TPMVec2D(1, 2), 0.5, 0.5, 4, 4));
    EXPECT_FALSE(g.SetParam(TPMVec2D(0, 0), 1e-7, 1.0, 4, 4));
    EXPECT_FALSE(g.SetParam(TPMVec2D(0, 0), 1.0, 1.0, 0, 4));
    EXPECT_FALSE(g.SetParam(TPMVec2D(0, 0), TPMVec2D(1, 1), 1, 4));
    EXPECT_FALSE(g.SetParam(TPMVec2D(0, 0), TPMVec2D(1e300, 1), 1e-6, 0.0, false));
    EXPECT_DOUBLE_EQ(g.GetOx(), 1.0);
    EXPECT_EQ(g.GetNi(), 4);
}

TEST(TPMMap2DTest, SameDomainToleratesTinyOriginDifferences)
{
    TPMMap2D a, b;
    ASSERT_TRUE(a.SetParam(TPMVec2D(0, 0), 0.5, 0.5, 4, 5));
    ASSERT_TRUE(b.SetParam(TPMVec2D(5e-8, 0), 0.5, 0.5, 4, 5));
    EXPECT_TRUE(a.IsSameDomain(b));
    ASSERT_TRUE(b.SetParam(TPMVec2D(2e-7, 0), 0.5, 0.5, 4, 5));
    EXPECT_FALSE(a.IsSameDomain(b));
}

TEST(TPMZMapTest, BilinearHeightAndItsEdges)
{
    TPMZMap map;
    fillMap(map, 3, 3, 1.0, [](int i, int j) { return 10.0 * i + j; });
    double z = 0.0;
    ASSERT_TRUE(map.GetMapZ(0.5, 1.25, z));
    EXPECT_DOUBLE_EQ(z, 5.0 + 1.25);
    // Half a pitch before the first column: column 0 alone.
    ASSERT_TRUE(map.GetMapZ(-0.5, 1.0, z));
    EXPECT_DOUBLE_EQ(z, 1.0);
    // Half a pitch past the last column: the last column alone.
    ASSERT_TRUE(map.GetMapZ(2.5, 0.0, z));
    EXPECT_DOUBLE_EQ(z, 20.0);
    z = 123.0;
    EXPECT_FALSE(map.GetMapZ(-1.5, 1.0, z));
    EXPECT_DOUBLE_EQ(z, 123.0);
    EXPECT_DOUBLE_EQ(map.GetMapZ(-1.5, 1.0), map.GetNoZPos());
    EXPECT_DOUBLE_EQ(map.GetMapZ(1e30, 1.0), map.GetNoZPos());

    ASSERT_TRUE(map.GetMinZ(0.5, 0.5, z));
    EXPECT_DOUBLE_EQ(z, 0.0);
    ASSERT_TRUE(map.GetMaxZ(0.5, 0.5, z));
    EXPECT_DOUBLE_EQ(z, 11.0);
}

TEST(TPMZMapTest, MinMaxSkipsEmptyCells)
{
    TPMZMap map;
    fillMap(map, 2, 2, 1.0, [](int, int) { return 0.0; });
    map.AllSetZ(map.GetNoZPos());
    double lo, hi;
    map.GetMinMaxZ(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -9.999e9);
    EXPECT_DOUBLE_EQ(hi, -9.999e9);
    EXPECT_EQ(map.GetValueMapNumber(), 0);
    map.SetZ(1, 0, -3.0f);
    map.SetZ(0, 1, 4.0f);
    map.GetMinMaxZ(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -3.0);
    EXPECT_DOUBLE_EQ(hi, 4.0);
    EXPECT_EQ(map.GetValueMapNumber(), 2);
}

TEST(TPMZMapTest, CopyTakesFlagsOnlyWhenAskedAndPresent)
{
    TPMZMap src;
    fillMap(src, 3, 2, 0.5, [](int i, int j) { return i - j; });
    TPMZMap copy;
    ASSERT_TRUE(copy.Copy(src, /*withFlags=*/true));
    EXPECT_FALSE(copy.IsEffectiveFlagMap());
    ASSERT_TRUE(src.AllocFlagMap());
    src.UnitFlagMap(7, 9);
    ASSERT_TRUE(copy.Copy(src, /*withFlags=*/true));
    ASSERT_TRUE(copy.IsEffectiveFlagMap());
    EXPECT_EQ(copy.GetMode(2, 1), 7);
    EXPECT_FLOAT_EQ(copy.GetZ(2, 1), 1.0f);

    TPMZMap* clone = src.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsEffectiveFlagMap());
    EXPECT_FLOAT_EQ(clone->GetZ(2, 0), 2.0f);
    delete clone;
}

TEST(TPMZMapTest, RegridAfterFlagsFreesWithTheOldRowCount)
{
    // The flag rows were made for 40 rows; a regrid to 2 rows must still free all 40
    // (the sanitizer build catches a leak or a bad free here).
    TPMZMap map;
    fillMap(map, 40, 3, 1.0, [](int, int) { return 1.0; });
    ASSERT_TRUE(map.AllocFlagMap());
    ASSERT_TRUE(map.SetParam(TPMVec2D(0, 0), 1.0, 1.0, 2, 2));
    EXPECT_FALSE(map.IsEffectiveZMap());
    map.DeleteFlagMap();
    EXPECT_FALSE(map.IsEffectiveFlagMap());
}

TEST(TPMZMapTest, SafetyHeightFindsTheRidgeBetweenTheEnds)
{
    // A ridge of height 5 along x = 5 on a flat map of height 0.
    TPMZMap map;
    fillMap(map, 11, 11, 1.0, [](int i, int) { return i == 5 ? 5.0 : 0.0; });
    EXPECT_DOUBLE_EQ(map.GetSaftyHeight(TPMVec3D(0, 5, 1), TPMVec3D(10, 5, 2)), 5.0);
    EXPECT_DOUBLE_EQ(map.GetSaftyHeight(TPMVec3D(0, 5, 1), TPMVec3D(3, 5, 2)), 2.0);
    // A rapid from (0,0) to (10,4) at equal rates bends at (4,4) and crosses the ridge.
    EXPECT_DOUBLE_EQ(map.GetSafetyHeightByG00(TPMVec3D(1, 1, 0), TPMVec3D(0, 0, 1), TPMVec3D(10, 4, 1)), 5.0);
    // Entirely outside the map: only the end heights count.
    EXPECT_DOUBLE_EQ(map.GetSaftyHeight(TPMVec3D(50, 50, 1), TPMVec3D(60, 50, 3)), 3.0);
}

TEST(TPMZMapTest, ReverseAndTranslateTouchMarkersToo)
{
    TPMZMap map;
    fillMap(map, 2, 1, 1.0, [](int i, int) { return i + 0.5; });
    map.SetZ(1, 0, map.GetNoZPos());
    map.TranslateZ(1.0);
    map.Reverse();
    EXPECT_FLOAT_EQ(map.GetZ(0, 0), -1.5f);
    EXPECT_FLOAT_EQ(map.GetZ(1, 0), -(map.GetNoZPos() + 1.0f));
}

} // namespace
