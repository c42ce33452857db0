// Path parameter record: defaults, the partial reset, and the tool it hands out.
#include "math/TPMPathInfo.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(TPMPathInfoTest, NewRecordDefaults)
{
    TPMPathInfo info;
    EXPECT_EQ(info.GetTol(), 0.001);
    EXPECT_EQ(info.GetFastFeed(), 10000.0f);
    EXPECT_EQ(info.GetTAVCuttingType(), 1);
    EXPECT_EQ(info.GetTAVIndexCuttingAngle(), -1.0);
    EXPECT_STREQ(info.GetEditModeComment(), "UnDef");
    EXPECT_TRUE(info.GetMinMax().IsEmpty());
    EXPECT_EQ(info.GetMainSpindle(), -1);
    int c1, c2, c3, c4;
    info.GetToolCode(c1, c2, c3, c4);
    // Four codes of -1 add up to -4.
    EXPECT_EQ(c1 + c2 + c3 + c4, -4);
    EXPECT_TRUE(info.GetTrsfMatrix().IsEqualUnit());
}

TEST(TPMPathInfoTest, ClearKeepsTheJobWideSettings)
{
    // Each value checked as kept below is first moved off its default, such as a tolerance of 0.05
    // against 0.001. A Clear that reset it would therefore show.
    TPMPathInfo info;
    info.SetTol(0.05);
    info.SetClearanceZ(30);
    info.SetTAVCuttingType(2);
    info.SetFastFeed(5000.0f);
    info.SetEditMode(3, "edited");
    info.SetSpindle(12000);
    info.SetFeed(600.0f, 1);
    info.SetCode(1, 2, 3, 4);
    info.SetXYPitch(0.5);
    info.SetToolTaper(2.0, 6.0, 30, true);

    info.Clear();
    EXPECT_EQ(info.GetTol(), 0.05);
    EXPECT_EQ(info.GetClearanceZ(), 30);
    EXPECT_EQ(info.GetTAVCuttingType(), 2);
    EXPECT_EQ(info.GetFastFeed(), 5000.0f);
    EXPECT_STREQ(info.GetEditModeComment(), "edited");
    // The edit mode is split by Clear: its comment stays while its version goes back to -1.
    EXPECT_EQ(info.GetEditModeVer(), -1);
    EXPECT_EQ(info.GetMainSpindle(), -1);
    // Starting both at -1 shows that GetMainFeed really writes the zeros.
    float feed = -1;
    int unit = -1;
    info.GetMainFeed(feed, unit);
    EXPECT_EQ(feed, 0.0f);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(info.GetXYPitch(), 0);
    EXPECT_FALSE(info.IsTipTaper());
}

TEST(TPMPathInfoTest, TaperedToolAndTheToolHandedOut)
{
    TPMPathInfo info;
    // The first two arguments are the lower and upper diameters: 2.0 gives a lower radius of 1.0,
    // and 6.0 becomes the tool diameter. Setting the taper also leaves the corner radius at 0.
    info.SetToolTaper(2.0, 6.0, 30, true);
    EXPECT_EQ(info.GetToolDia(), 6.0);
    EXPECT_EQ(info.GetToolConerR(), 0.0);
    EXPECT_TRUE(info.IsTipTaper());
    EXPECT_EQ(info.GetToolTaper().lowerRad, 1.0);
    EXPECT_EQ(info.GetPmTool().GetToolTipType(), PmToolType::Taper);

    TPMPathInfo ball;
    ball.SetToolDia(6);
    // A corner radius of half the diameter, 3 for a diameter of 6, makes the tip a ball.
    ball.SetToolConerR(3);
    EXPECT_EQ(ball.GetPmTool().GetToolTipType(), PmToolType::Ball);
}

TEST(TPMPathInfoTest, EditModeCommentIsCutAt1023Bytes)
{
    TPMPathInfo info;
    // At 2000 characters the text is well over the limit, so it has to be cut, and strlen can only
    // give 1023 if the cut text is still terminated.
    const std::string longText(2000, 'c');
    info.SetEditMode(1, longText.c_str());
    EXPECT_EQ(std::strlen(info.GetEditModeComment()), 1023u);
}

TEST(TPMPathInfoTest, CopyParamTakesEverything)
{
    TPMPathInfo source;
    source.SetToolTaper(2.0, 6.0, 30, true);
    source.SetGCode(17);
    source.SetFromPoint(1, 2, 3);
    TPMPathInfo copy;
    // The taper, the G code and the start point each have to arrive, so the copy reaches beyond
    // plain numbers to the nested records as well.
    copy.CopyParam(source);
    EXPECT_EQ(copy.GetGCode(), 17);
    EXPECT_EQ(copy.GetFromPoint(), TPMVec3D(1, 2, 3));
    EXPECT_TRUE(copy.IsTipTaper());
}

} // namespace
