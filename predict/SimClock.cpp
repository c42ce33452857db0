// Process-wide simulated clock, cancel request and timer table.
#include "predict/SimClock.h"

namespace predict {

std::uint32_t SimClockMs = 0;
std::atomic<bool> CancelFlag{false};

namespace {
TimerEntry timers[kTimerCount];
}

void RunTimers()
{
    for (TimerEntry& t : timers) {
        if (t.callback == nullptr || t.running)
            continue;
        if (SimClockMs - t.start >= t.interval) {
            t.running = true;
            t.callback(t.argument);
            t.running = false;
            t.start += t.interval;
        }
    }
}

int AddTimer(void (*callback)(void*), void* argument)
{
    for (int i = 0; i < kTimerCount; ++i) {
        TimerEntry& t = timers[i];
        if (t.callback != nullptr)
            continue;
        t.start = SimClockMs;
        t.interval = kTimerIntervalMs;
        t.running = false;
        t.callback = callback;
        t.argument = argument;
        return i;
    }
    return -1;
}

void FreeTimer(int index)
{
    if (index < 0 || index >= kTimerCount)
        return;
    timers[index] = TimerEntry{};
}

void ResetTimers()
{
    for (TimerEntry& t : timers)
        t.start = SimClockMs;
}

void SetSimClock(std::uint32_t ms)
{
    // Without the re-base a clock set back to 0 would make "now - start" wrap round, and every
    // timer would fire on each pass until it caught up four thousand million milliseconds.
    SimClockMs = ms;
    ResetTimers();
}

} // namespace predict
