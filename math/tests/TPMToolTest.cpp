// Tool geometry: tip classification, allowance growth, step filtering and shank normalisation.
#include "math/TPMTool.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Puts tools through one geometry operation at a time and compares tip, shank and holder values
// with figures worked out by hand. The tests share no fixture, so each builds its own tools, and
// kPi serves only to recompute a taper length from its half angle. Stored values and sums that are
// exact in binary are compared exactly, while results that carry rounding get a 1e-12 tolerance or
// a comparison of doubles within a few units in the last place.
constexpr double kPi = 3.141592653589793;

TEST(TPMToolTest, SetToolTipClassifiesTheTip)
{
    struct Case {
        const char* name;
        double dia;
        double rad;
        PmToolType type;
    };
    // The tolerance works on both sides: a corner radius of 1e-8 counts as none, and 10 - 2 *
    // 4.99999999 = 2e-8 is close enough to zero for a ball. The sizes read back below are still
    // the raw ones, so a flat tool can report a corner radius of 1e-8.
    const Case cases[] = {
        {"ball", 10, 5, PmToolType::Ball},
        {"flat", 10, 0, PmToolType::Flat},
        {"corner radius", 10, 1, PmToolType::CornerRadius},
        {"radius below tolerance is flat", 10, 1e-8, PmToolType::Flat},
        {"within 1e-7 of D = 2R is a ball", 10, 4.99999999, PmToolType::Ball},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMTool tool(c.dia, c.rad);
        EXPECT_EQ(tool.GetToolTipType(), c.type);
        EXPECT_TRUE(tool.IsSetToolTip());
        EXPECT_EQ(tool.GetTipDia(), c.dia);
        EXPECT_EQ(tool.GetTipCornerRad(), c.rad);
    }
}

TEST(TPMToolTest, NegativeSizesAreStoredButDoNotChangeTheType)
{
    TPMTool fresh;
    // One negative size is enough to leave the type alone: a tool without a tip stays None and so
    // still counts as not set.
    fresh.SetToolTip(10, -1);
    EXPECT_EQ(fresh.GetTipDia(), 10);
    EXPECT_EQ(fresh.GetTipCornerRad(), -1);
    EXPECT_EQ(fresh.GetToolTipType(), PmToolType::None);
    EXPECT_FALSE(fresh.IsSetToolTip());

    TPMTool ball(10, 5);
    // A tool that already had a tip keeps its old type, so after this call Ball no longer
    // describes the stored sizes.
    ball.SetToolTip(-2, 1);
    EXPECT_EQ(ball.GetToolTipType(), PmToolType::Ball);
    EXPECT_TRUE(ball.IsSetToolTip());
}

TEST(TPMToolTest, TaperedTipByAngleOrLength)
{
    TPMTool tool;
    tool.SetToolTipTaper(0.05, 3, 30, /*valueIsAngle=*/true);
    EXPECT_EQ(tool.GetToolTipType(), PmToolType::Taper);
    // The angle is the half angle in degrees between axis and flank: (3 - 0.05) / tan 30 is about
    // 5.11. The tip diameter is then twice the upper radius, 6.
    EXPECT_NEAR(tool.GetToolTaper().length, (3 - 0.05) / std::tan(30.0 / 180.0 * kPi), 1e-12);
    EXPECT_EQ(tool.GetToolTaper().shapeCode, PmToolTaper::kShapeTapered);
    EXPECT_EQ(tool.GetTipDia(), 6);
    EXPECT_EQ(tool.GetTipCornerRad(), 0);
    EXPECT_DOUBLE_EQ(tool.GetToolTipLength(), tool.GetToolTaper().length);

    // The same 30 is now taken as the length itself, and it replaces the length derived from the
    // angle.
    tool.SetToolTipTaper(0.05, 3, 30, /*valueIsAngle=*/false);
    EXPECT_EQ(tool.GetToolTaper().length, 30);
}

TEST(TPMToolTest, ModifyAddThickGrowsEachTipShape)
{
    struct Case {
        const char* name;
        double dia;
        double rad;
        double wantDia;
        double wantRad;
    };
    // An allowance of 0.2 adds 0.4 to the diameter and 0.2 to a corner radius that is there. The
    // flat part stays 6 - 2 * 1 = 6.4 - 2 * 1.2 = 4 wide, the ball still satisfies D = 2R, and a
    // flat end keeps its sharp corner.
    const Case cases[] = {
        {"corner radius keeps its flat bottom", 6, 1, 6.4, 1.2},
        {"flat", 6, 0, 6.4, 0},
        {"ball", 6, 3, 6.4, 3.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMTool tool(c.dia, c.rad);
        tool.ModifyAddThick(0.2);
        EXPECT_NEAR(tool.GetTipDia(), c.wantDia, 1e-12);
        EXPECT_NEAR(tool.GetTipCornerRad(), c.wantRad, 1e-12);
    }

    TPMTool taper;
    taper.SetToolTipTaper(1, 3, 10, /*valueIsAngle=*/false);
    // Both radii of a taper grow by 0.5 but its length stays, and the tip diameter follows the
    // upper radius: 2 * 3.5 = 7.
    taper.ModifyAddThick(0.5);
    EXPECT_DOUBLE_EQ(taper.GetToolTaper().lowerRad, 1.5);
    EXPECT_DOUBLE_EQ(taper.GetToolTaper().upperRad, 3.5);
    EXPECT_DOUBLE_EQ(taper.GetToolTaper().length, 10);
    EXPECT_DOUBLE_EQ(taper.GetTipDia(), 7);

    TPMTool none;
    // Without a tip there is nothing to grow, so the diameter stays 0 rather than becoming 1.
    none.ModifyAddThick(0.5);
    EXPECT_EQ(none.GetTipDia(), 0);
}

TEST(TPMToolTest, TipMeasures)
{
    EXPECT_EQ(TPMTool(6, 3).GetTipInnerRad(), 0);
    // The value is the full width of the flat bottom, 6 - 2 * 1 = 4, not half of it; a ball has
    // none.
    EXPECT_EQ(TPMTool(6, 1).GetTipInnerRad(), 4);
    // The tip length is the height of the rounded part, which equals the corner radius and is 0
    // for a flat end.
    EXPECT_EQ(TPMTool(6, 1).GetToolTipLength(), 1);
    EXPECT_EQ(TPMTool(6, 0).GetToolTipLength(), 0);
}

TEST(TPMToolTest, DegenerateStepsAreNotAdded)
{
    TPMTool tool;
    // A step is dropped when its length is zero, when a radius is below the tolerance, or when a
    // zero half angle gives no usable length.
    tool.AddShank(PmToolTaper(3, 3, 0, /*valueIsLength=*/true));
    tool.AddShank(PmToolTaper(3, 5e-8, 10, /*valueIsLength=*/true));
    tool.AddShank(3, 4, 0); // zero half angle
    EXPECT_TRUE(tool.IsEmptyOfShank());

    tool.AddShank(PmToolTaper(3, 3, 10, /*valueIsLength=*/true));
    // The third number is a half angle here, so the length is (4 - 3) / tan 45 = 1 and the steps
    // add up to 10 + 1 = 11.
    tool.AddShank(3, 4, 45);
    ASSERT_EQ(tool.GetShankGroup().size(), 2u);
    EXPECT_EQ(tool.GetShank(0).shapeCode, PmToolTaper::kShapeStraight);
    EXPECT_EQ(tool.GetShank(1).shapeCode, PmToolTaper::kShapeTapered);
    EXPECT_NEAR(tool.GetShank(1).length, 1.0, 1e-12);
    EXPECT_NEAR(tool.GetSettingShankLength(), 11.0, 1e-12);

    tool.AddHolder(PmToolTaper(10, 10, 20, /*valueIsLength=*/true));
    // Holder steps pass the same filter: this one is too short to count, so the holder length
    // stays 20.
    tool.AddHolder(PmToolTaper(10, 10, 1e-8, /*valueIsLength=*/true));
    EXPECT_EQ(tool.GetHolderGroup().size(), 1u);
    EXPECT_EQ(tool.GetHolderLength(), 20);
}

TEST(TPMToolTest, CopyDropsDegenerateStepsButAssignmentKeepsThem)
{
    TPMTool source(6, 1);
    source.SetShankLength(12);
    source.SetToolLength(40);
    source.AddShank(PmToolTaper(3, 3, 10, /*valueIsLength=*/true));
    source.AddHolder(PmToolTaper(8, 8, 15, /*valueIsLength=*/true));

    TPMTool copy;
    // Copy carries the tip, both set lengths and both step lists.
    copy.Copy(source);
    EXPECT_EQ(copy.GetToolTipType(), PmToolType::CornerRadius);
    EXPECT_EQ(copy.GetShankLength(), 12);
    EXPECT_EQ(copy.GetToolLength(), 40);
    EXPECT_EQ(copy.GetShankGroup().size(), 1u);
    EXPECT_EQ(copy.GetHolderGroup().size(), 1u);

    // CopyTip keeps the other's type even where SetToolTip would derive another.
    TPMTool taper;
    taper.SetToolTipTaper(1, 3, 10, /*valueIsAngle=*/false);
    TPMTool tipOnly;
    tipOnly.CopyTip(taper);
    EXPECT_EQ(tipOnly.GetToolTipType(), PmToolType::Taper);
    EXPECT_EQ(tipOnly.GetToolTaper().upperRad, 3);
}

TEST(TPMToolTest, OptiToolCutsTheShankAtTheToolLength)
{
    TPMTool tool(6, 0);
    tool.SetShankLength(20);
    tool.SetToolLength(30);
    // The shank length is the height where the steps start, so this step spans 20 to 25 and the
    // next 25 to 35. The tool length of 30 falls inside the second, which keeps 5 of its 10 and
    // ends at radius 3 + 2 * 5 / 10 = 4.
    tool.AddShank(PmToolTaper(3, 3, 5, /*valueIsLength=*/true));
    tool.AddShank(PmToolTaper(3, 5, 10, /*valueIsLength=*/true)); // tapered

    TPMTool out;
    tool.OptiTool(out);
    ASSERT_EQ(out.GetShankGroup().size(), 2u);
    EXPECT_EQ(out.GetShankLength(), 20);
    EXPECT_EQ(out.GetShank(0).length, 5);
    EXPECT_DOUBLE_EQ(out.GetShank(1).length, 5);
    EXPECT_DOUBLE_EQ(out.GetShank(1).upperRad, 4); // halfway up the taper
    EXPECT_EQ(out.GetToolLength(), 30);
    // The source's own step is shortened as well.
    EXPECT_DOUBLE_EQ(tool.GetShank(1).length, 5);

    TPMTool shortTool = TPMTool(6, 0);
    shortTool.SetShankLength(0.01);
    shortTool.SetToolLength(0.05);
    shortTool.AddShank(PmToolTaper(3, 3, 10, /*valueIsLength=*/true));
    // The output still holds two steps from the call above; a single step afterwards shows that
    // OptiTool replaces the old contents.
    shortTool.OptiTool(out);
    ASSERT_EQ(out.GetShankGroup().size(), 1u);
    EXPECT_EQ(out.GetShank(0).length, 10); // a tool length of 0.1 or less never cuts
}

TEST(TPMToolTest, OptiToolWithoutShankStepsStartsTheShankJustAboveTheTip)
{
    TPMTool tool(6, 3);
    tool.SetToolLength(30);
    tool.AddHolder(PmToolTaper(10, 10, 20, /*valueIsLength=*/true));
    TPMTool out;
    tool.OptiTool(out);
    EXPECT_EQ(out.GetShankLength(), 1e-7);
    EXPECT_TRUE(out.IsEmptyOfShank());
    EXPECT_EQ(out.GetHolderGroup().size(), 1u);
    EXPECT_EQ(out.GetToolTipType(), PmToolType::Ball);

    TPMTool noLength(6, 3);
    noLength.AddHolder(PmToolTaper(10, 10, 20, /*valueIsLength=*/true));
    // With no tool length the holder has no place to start, so it is left out, and the lengths and
    // holder of the previous result are cleared too.
    noLength.OptiTool(out);
    EXPECT_EQ(out.GetShankLength(), 0);
    EXPECT_EQ(out.GetToolLength(), 0);
    EXPECT_TRUE(out.IsEmptyOfHolder());
}

TEST(TPMToolTest, OffsetToolGrowsShankAndHolderButNotTheTip)
{
    TPMTool tool(6, 1);
    tool.SetShankLength(20);
    tool.SetToolLength(40);
    tool.AddShank(PmToolTaper(3, 3, 10, /*valueIsLength=*/true));
    tool.AddHolder(PmToolTaper(8, 8, 15, /*valueIsLength=*/true));

    TPMTool out;
    // The first amount is for the shank and the second for the holder. Radii grow by it and the
    // start heights drop by it, so the clearance also holds below each part: 20 - 0.5 = 19.5 and
    // 40 - 2 = 38.
    tool.OffsetTool(0.5, 2, out);
    EXPECT_EQ(out.GetTipDia(), 6);
    EXPECT_EQ(out.GetTipCornerRad(), 1);
    EXPECT_EQ(out.GetShankLength(), 19.5);
    ASSERT_EQ(out.GetShankGroup().size(), 1u);
    EXPECT_EQ(out.GetShank(0).lowerRad, 3.5);
    EXPECT_EQ(out.GetShank(0).shapeCode, PmToolTaper::kShapeStraight);
    EXPECT_EQ(out.GetToolLength(), 38);
    ASSERT_EQ(out.GetHolderGroup().size(), 1u);
    EXPECT_EQ(out.GetHolder(0).upperRad, 10);
}

TEST(TPMToolTest, DeleteToolKeepsTheTaperRecord)
{
    TPMTool tool;
    tool.SetToolTipTaper(1, 3, 10, /*valueIsAngle=*/false);
    tool.AddShank(PmToolTaper(3, 3, 10, /*valueIsLength=*/true));
    // The type and the steps are reset but the taper values stay readable, so check the type
    // before using GetToolTaper.
    tool.DeleteTool();
    EXPECT_EQ(tool.GetToolTipType(), PmToolType::None);
    EXPECT_FALSE(tool.IsSetToolTip());
    EXPECT_TRUE(tool.IsEmptyOfShank());
    EXPECT_EQ(tool.GetToolTaper().upperRad, 3);
}

} // namespace
