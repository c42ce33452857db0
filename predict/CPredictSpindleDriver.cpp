// Spindle speed ramp on the simulated clock.
#include "predict/CPredictSpindleDriver.h"

#include "predict/MulDiv.h"
#include "predict/SimClock.h"

namespace predict {

CPredictSpindleDriver::~CPredictSpindleDriver()
{
    Disable();
}

bool CPredictSpindleDriver::Enable()
{
    Initialize();
    // An initialised machine's spindle stands: a speed left by an earlier run (one that ended
    // with the spindle on, or was cancelled while it ramped) would shorten the next run's ramp.
    targetSpeed = currentSpeed = 0;
    if (timerIndex < 0) {
        timerIndex = AddTimer(&CPredictSpindleDriver::SpindleRampTimer, this, &CPredictSpindleDriver::IsAtSpeed);
        if (timerIndex < 0)
            return false;
    }
    return true;
}

void CPredictSpindleDriver::Disable()
{
    if (timerIndex >= 0 && timerIndex < kTimerCount)
        FreeTimer(timerIndex);
    timerIndex = -1;
}

bool CPredictSpindleDriver::IsAtSpeed(void* p)
{
    const auto* s = static_cast<const CPredictSpindleDriver*>(p);
    return s->targetSpeed == s->currentSpeed;
}

void CPredictSpindleDriver::SpindleRampTimer(void* p)
{
    auto* s = static_cast<CPredictSpindleDriver*>(p);
    if (s->targetSpeed == s->currentSpeed)
        return;
    const std::int32_t step = MulDiv(kRampRpmPerS, static_cast<std::int32_t>(kTimerIntervalMs), 1000);
    if (s->targetSpeed > s->currentSpeed)
        s->currentSpeed = s->targetSpeed - s->currentSpeed <= step ? s->targetSpeed : s->currentSpeed + step;
    else
        s->currentSpeed = s->currentSpeed - s->targetSpeed <= step ? s->targetSpeed : s->currentSpeed - step;
}

} // namespace predict
