// Spindle state and commanded speed.
#include "predict/CSpindleDriver.h"

#include "predict/MulDiv.h"

#include <algorithm>

namespace predict {

// Keeps the commanded speed and the on flag, and hands targets to the concrete driver through
// SetTarget.
std::int32_t CSpindleDriver::Clamp(std::int32_t rpm) const
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    GetRange(lo, hi);
    return std::clamp(rpm, lo, hi);
}

bool CSpindleDriver::Initialize()
{
    overridePercent = 100;
    state = kEnabled;
    spare[0] = spare[1] = spare[2] = 0;
    depth = 0;
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    GetRange(lo, hi);
    setSpeed = lo;
    return true;
}

bool CSpindleDriver::SetSpindle(std::int32_t rpm)
{
    // Stopping bypasses Clamp, which would raise 0 to the minimum speed. setSpeed is kept for the
    // next switch-on.
    if (rpm <= 0) {
        state &= ~kOn;
        return SetTarget(0);
    }
    const std::int32_t n = Clamp(rpm);
    setSpeed = savedSpeed = n;
    // Clamped again because the override can leave the range: 15000 at 120 % would be 18000.
    const std::int32_t t = Clamp(MulDiv(n, overridePercent, 100));
    if (!SetTarget(t))
        return false;
    state |= kOn;
    return true;
}

void CSpindleDriver::SetSpindleSpeed(std::int32_t rpm)
{
    setSpeed = Clamp(rpm);
    if (isOn())
        SetTarget(Clamp(MulDiv(setSpeed, overridePercent, 100)));
}

} // namespace predict
