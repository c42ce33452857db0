// Process-wide simulated clock, cancel request and timer table.
#include "predict/SimClock.h"

#include <algorithm>

namespace predict {

std::uint64_t SimClockMs = 0;
std::atomic<bool> CancelFlag{false};
bool StepByStep = false;

namespace {
TimerEntry timers[kTimerCount];
// The clock at the last RunTimers call: a replayed stretch shifts the calls it stands for.
std::uint64_t lastRunMs = 0;

bool isDue(const TimerEntry& t)
{
    return SimClockMs - t.start >= t.interval;
}
bool isQuiet(const TimerEntry& t)
{
    return t.quiet != nullptr && t.quiet(t.argument);
}

// The firings an on-schedule entry gets from calls at every clock value up to `lastClock`.
void catchUp(TimerEntry& t, std::uint64_t lastClock)
{
    if (lastClock > t.start && lastClock - t.start >= t.interval)
        t.start += (lastClock - t.start) / t.interval * t.interval;
}
} // namespace

void RunTimers()
{
    lastRunMs = SimClockMs;
    for (TimerEntry& t : timers) {
        if (t.callback == nullptr || t.running)
            continue;
        if (isDue(t)) {
            t.running = true;
            t.callback(t.argument);
            t.running = false;
            t.start += t.interval;
        }
    }
}

int AddTimer(void (*callback)(void*), void* argument, bool (*quiet)(void*))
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
        t.quiet = quiet;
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
    lastRunMs = SimClockMs;
}

void SetSimClock(std::uint64_t ms)
{
    // Without the re-base a clock set back to 0 would leave every start in the future, and
    // "now - start" would wrap round.
    SimClockMs = ms;
    ResetTimers();
}

bool AnyTimerDue()
{
    for (const TimerEntry& t : timers) {
        if (t.callback != nullptr && !t.running && isDue(t))
            return true;
    }
    return false;
}

bool AllTimersQuiet()
{
    for (const TimerEntry& t : timers) {
        if (t.callback != nullptr && !isQuiet(t))
            return false;
    }
    return true;
}

std::uint64_t NextBusyTimerDue()
{
    std::uint64_t next = kNoDeadline;
    for (const TimerEntry& t : timers) {
        if (t.callback != nullptr && !isQuiet(t) && t.start + t.interval < next)
            next = t.start + t.interval;
    }
    return next;
}

void PassQuietTimers(std::uint64_t lastClock)
{
    for (TimerEntry& t : timers) {
        if (t.callback != nullptr)
            catchUp(t, lastClock);
    }
    lastRunMs = lastClock;
}

void ReplayClock(std::uint64_t ms)
{
    ms = std::min(ms, kClockCeiling - std::min(SimClockMs, kClockCeiling));
    SimClockMs += ms;
    lastRunMs += ms;
    for (TimerEntry& t : timers) {
        if (t.callback != nullptr)
            catchUp(t, lastRunMs);
    }
}

} // namespace predict
