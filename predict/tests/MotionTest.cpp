// The motion and time model, the spindle ramp and the tool's waits on the simulated clock.
#include "predict/CPredictMotorDriver6D.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/CPredictToolStocker.h"
#include "predict/SimClock.h"

#include <gtest/gtest.h>

namespace predict {
namespace {

class Motion : public ::testing::Test {
protected:
    void SetUp() override
    {
        CancelFlag.store(false);
        SetSimClock(0);
        driver.Initialize();
    }
    std::uint64_t runToIdle()
    {
        const std::uint64_t t0 = SimClockMs;
        while (driver.IsMoving())
            EXPECT_TRUE(WaitPass());
        return SimClockMs - t0;
    }
    static Axis6 at(int x, int y = 0, int z = 0)
    {
        Axis6 p;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        return p;
    }
    CPredictMotorDriver6D& driver = CPredictMotorDriver6D::Instance();
};

TEST_F(Motion, ZeroMoveQueuesNothing)
{
    driver.MoveInterpolated(Axis6{}, 600);
    EXPECT_FALSE(driver.IsMoving());
}

TEST_F(Motion, PositioningLengthIsTheLongestAxis)
{
    driver.MoveIndependent(at(10000, 2000), -1);
    EXPECT_EQ(driver.lastQueued().length, 10000);
    driver.MoveInterpolated(at(20000, 4000), -1);
    EXPECT_EQ(driver.lastQueued().length, 10198);
}

TEST_F(Motion, AxisLimitsAndSpeedRange)
{
    driver.MoveInterpolated(at(0, 0, 10000), 3600);
    EXPECT_EQ(driver.lastQueued().plannedSpeed, 50); // Z limited to 3000 per minute
    driver.MoveInterpolated(at(10000, 0, 10000), 3600);
    EXPECT_EQ(driver.lastQueued().plannedSpeed, 60);
}

TEST_F(Motion, SharpCornerStopsWithExtraTime)
{
    driver.MoveInterpolated(at(10000), 600);
    driver.MoveInterpolated(at(0), 600); // straight back: more than 90 degrees
    EXPECT_EQ(driver.lastQueued().cornerSpeed, 0);
    EXPECT_EQ(driver.lastQueued().previous->extraTime, 40);
    driver.MoveInterpolated(at(-10000), 600); // collinear
    EXPECT_EQ(driver.lastQueued().cornerSpeed, 3600);
}

TEST_F(Motion, CruiseTimeMatchesLengthOverSpeed)
{
    driver.MoveInterpolated(at(100000), 600); // 100 mm at 10 mm/s
    const std::uint32_t ms = runToIdle();
    EXPECT_NEAR(ms, 10000.0, 100.0);
}

TEST_F(Motion, SpeedsBeyondSixteenBitsSaturate)
{
    // 65596 per minute must not wrap round to 60 per minute.
    driver.MoveInterpolated(at(100000), 65596);
    EXPECT_EQ(driver.lastQueued().commandedSpeed, 3600);
    const std::uint32_t ms = runToIdle();
    EXPECT_LT(ms, 2000u);
}

TEST_F(Motion, SpeedBelowThirtyPerMinuteStillTakesFiniteTime)
{
    driver.MoveInterpolated(at(1000), 10); // 1 mm at 10 mm/min: about 6 s
    const std::uint32_t ms = runToIdle();
    EXPECT_GT(ms, 5000u);
    EXPECT_LT(ms, 7000u);
}

TEST_F(Motion, TimerTableFullRefusesTheSpindle)
{
    int taken[kTimerCount];
    int n = 0;
    for (int i; (i = AddTimer([](void*) {}, nullptr)) >= 0;)
        taken[n++] = i;
    CPredictSpindleDriver spindle;
    EXPECT_FALSE(spindle.Enable());
    for (int i = 0; i < n; ++i)
        FreeTimer(taken[i]);
    EXPECT_TRUE(spindle.Enable());
}

TEST_F(Motion, SpindleClampsAndRamps)
{
    CPredictSpindleDriver spindle;
    CPredictTool tool(driver, spindle);
    ASSERT_TRUE(tool.Initialize());
    spindle.SetSpindle(20000);
    EXPECT_EQ(spindle.setSpeed, 15000);
    spindle.SetSpindle(1000);
    EXPECT_EQ(spindle.setSpeed, 4500);
    spindle.SetSpindle(0);
    ASSERT_TRUE(tool.WaitSpindleSettled());
    const std::uint64_t t0 = SimClockMs;
    spindle.SetSpindle(10000); // four steps of 2500 rpm, one per 500 ms
    ASSERT_TRUE(tool.WaitSpindleSettled());
    EXPECT_GE(SimClockMs - t0, 1500u);
    EXPECT_LE(SimClockMs - t0, 2000u);
}

TEST_F(Motion, StateStackHoldsEightLevels)
{
    CPredictSpindleDriver spindle;
    CPredictTool tool(driver, spindle);
    ASSERT_TRUE(tool.Initialize());
    for (int i = 0; i < 8; ++i)
        tool.PushState();
    const std::uint32_t state = spindle.state;
    tool.PushState();
    EXPECT_EQ(spindle.depth, 8);
    EXPECT_EQ(spindle.state, state);
}

TEST_F(Motion, ToolChangeOverlapsQueuedMotion)
{
    CPredictSpindleDriver spindle;
    CPredictTool tool(driver, spindle);
    CPredictToolStocker stocker(tool);
    ASSERT_TRUE(stocker.Initialize());
    tool.MoveInterpolated(at(100000), 600); // 10 s of motion
    const std::uint64_t t0 = SimClockMs;
    ASSERT_NE(stocker.ChangeTool(1), nullptr);
    ASSERT_TRUE(tool.WaitUntilIdle());
    EXPECT_LT(SimClockMs - t0, 51000u);
    const std::uint64_t t1 = SimClockMs;
    ASSERT_TRUE(tool.Dwell(0));
    EXPECT_GE(SimClockMs - t1, 1u);
}

TEST_F(Motion, CancelEndsEveryWait)
{
    CPredictSpindleDriver spindle;
    CPredictTool tool(driver, spindle);
    ASSERT_TRUE(tool.Initialize());
    CancelFlag.store(true);
    EXPECT_FALSE(tool.Dwell(1000));
    CancelFlag.store(false);
}

} // namespace
} // namespace predict
