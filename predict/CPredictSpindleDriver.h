// The Cedar spindle: 4500 to 15000 rpm, reaching a new speed by a ramp of 5000 rpm per second
// that a 500 ms timer of the simulated clock advances.
#pragma once

#include "predict/CSpindleDriver.h"

namespace predict {

class CPredictSpindleDriver final : public CSpindleDriver {
public:
    static constexpr std::int32_t kMinimumRpm = 4500;
    static constexpr std::int32_t kMaximumRpm = 15000;
    static constexpr std::int32_t kRampRpmPerS = 5000;

    ~CPredictSpindleDriver() override;

    void GetRange(std::int32_t& minimumRpm, std::int32_t& maximumRpm) const override
    {
        minimumRpm = kMinimumRpm;
        maximumRpm = kMaximumRpm;
    }
    bool IsChangingSpeed() const override { return targetSpeed != currentSpeed; }
    std::int32_t GetSpeed() const override { return currentSpeed; }
    /// Initialises the state, stops the spindle (target and current speed 0) and takes a ramp
    /// timer; false when no timer entry is free.
    bool Enable() override;
    /// Gives the ramp timer back; the speeds stay as they are.
    void Disable() override;
    bool SetTarget(std::int32_t rpm) override
    {
        targetSpeed = rpm;
        return true;
    }

    /// One ramp step, called every 500 simulated milliseconds.
    static void SpindleRampTimer(void* spindle);
    /// True while a ramp step would change nothing.
    static bool IsAtSpeed(void* spindle);

    std::int32_t targetSpeed = 0;
    std::int32_t currentSpeed = 0;
    int timerIndex = -1;
};

} // namespace predict
