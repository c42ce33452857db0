// Canned cycles: defaults, the one-call setter and the cycle depth.
#include "math/TPMCannedCycle.h"

#include <gtest/gtest.h>

namespace {

TEST(TPMCannedCycle, DefaultsSetterAndDepth)
{
    TPMCannedCycle cycle;
    EXPECT_EQ(cycle.GetCount(), 1);
    EXPECT_EQ(cycle.GetLevel(), 0);
    cycle.SetCannedCycle(2, 81, 3, 4, 1, 0.5f, -10.0f, 2.0f, 1.5f, 0.25f, 3.0f, 1.1f, 2.0f, 5.0f);
    EXPECT_EQ(cycle.GetLevel(), 2);
    EXPECT_EQ(cycle.GetCycleMode(), 81);
    EXPECT_EQ(cycle.GetCount(), 3);
    EXPECT_EQ(cycle.GetSuppleInfo(), 4);
    EXPECT_EQ(cycle.GetCorrectFlg(), 1);
    EXPECT_EQ(cycle.GetCorrectVal(), 0.5f);
    EXPECT_EQ(cycle.GetZVal(), -10.0f);
    EXPECT_EQ(cycle.GetRVal(), 2.0f);
    EXPECT_EQ(cycle.GetStep(), 1.5f);
    EXPECT_EQ(cycle.GetDwelTime(), 0.25f);
    EXPECT_EQ(cycle.GetRad(), 3.0f);
    // The start point is the float value widened, not the decimal 1.1.
    EXPECT_EQ(cycle.GetStartPoint().x, static_cast<double>(1.1f));
    EXPECT_EQ(cycle.GetLength(), 15.0f);
}

} // namespace
