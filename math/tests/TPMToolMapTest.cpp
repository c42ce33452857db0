// Tool maps: tip, shank and holder maps over a surface, and the source map put back afterwards.
#include "math/TPMToolMap.h"

#include <gtest/gtest.h>

#include "math/PmToolTaper.h"
#include "math/TPMTool.h"
#include "math/TPMZMap.h"

namespace {

class ToolMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(surface.SetParam(TPMVec2D(0, 0), 0.25, 0.25, 61, 61));
        ASSERT_TRUE(surface.AllocZMap());
        surface.AllSetZ(0.0f);
        surface.SetZ(30, 30, 4.0f); // one post on a flat floor
    }
    void expectSourceRestored()
    {
        EXPECT_EQ(surface.GetZ(30, 30), 4.0f);
        EXPECT_EQ(surface.GetZ(0, 0), 0.0f);
    }
    TPMZMap surface;
};

TEST_F(ToolMapTest, BallTipMapIsTheBallOffsetWithTheAllowance)
{
    const TPMTool ball(4.0, 2.0);
    TPMZMap out, expected;
    ASSERT_TRUE(out.Copy(surface, false));
    ASSERT_TRUE(expected.Copy(surface, false));
    ASSERT_TRUE(TPMToolMap::MakeAllToolMap(surface, ball, out, 0.5));
    ASSERT_TRUE(surface.OffsetBall(2.5, expected));
    for (int i = 0; i < 61; ++i)
        for (int j = 0; j < 61; ++j)
            ASSERT_EQ(out.GetZ(i, j), expected.GetZ(i, j));
    expectSourceRestored();
}

TEST_F(ToolMapTest, ShankStepsAtTheTipRadiusAreSkipped)
{
    TPMTool tool(4.0, 0.0); // flat end, radius 2
    tool.SetShankLength(10.0);
    tool.AddShank(PmToolTaper(2.0, 2.0, 5.0, /*valueIsLength=*/true));
    tool.AddShank(PmToolTaper(2.0, 2.0, 5.0, /*valueIsLength=*/true));
    TPMZMap out;
    ASSERT_TRUE(out.Copy(surface, false));
    ASSERT_TRUE(TPMToolMap::MakeToolShankMap(surface, tool, out, 0.0));
    // Both steps skipped: the output is the surface lowered to the shank start.
    EXPECT_EQ(out.GetZ(30, 30), -6.0f);
    EXPECT_EQ(out.GetZ(29, 30), -10.0f);
    expectSourceRestored();
}

TEST_F(ToolMapTest, WideShankStepRidesOverThePost)
{
    TPMTool tool(2.0, 1.0); // ball radius 1
    tool.SetShankLength(10.0);
    tool.AddShank(PmToolTaper(3.0, 3.0, 5.0, /*valueIsLength=*/true));
    TPMZMap out;
    ASSERT_TRUE(out.Copy(surface, false));
    ASSERT_TRUE(TPMToolMap::MakeToolShankMap(surface, tool, out, 0.0));
    // The shank starts 9 above the reference point: near the post the point keeps 4 - 9.
    EXPECT_EQ(out.GetZ(30 + 8, 30), -5.0f);
    EXPECT_EQ(out.GetZ(30 + 13, 30), -9.0f);
    expectSourceRestored();
}

TEST_F(ToolMapTest, NarrowingShankFailsAndTaperTipHasNoMap)
{
    TPMTool tool(2.0, 1.0);
    tool.SetShankLength(10.0);
    tool.AddShank(PmToolTaper(3.0, 2.0, 5.0, /*valueIsLength=*/true));
    TPMZMap out;
    ASSERT_TRUE(out.Copy(surface, false));
    EXPECT_FALSE(TPMToolMap::MakeToolShankMap(surface, tool, out, 0.0));
    expectSourceRestored();

    TPMTool taper;
    taper.SetToolTipTaper(0.5, 2.0, 20.0, true);
    out.AllSetZ(-3.0f);
    EXPECT_TRUE(TPMToolMap::MakeToolTipMap(surface, taper, out, 0.0));
    EXPECT_EQ(out.GetZ(30, 30), -3.0f);
    EXPECT_FALSE(TPMToolMap::MakeToolTipMap(surface, TPMTool(), out, 0.0));
}

} // namespace
