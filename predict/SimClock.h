// The predictor's process-wide simulated time: the millisecond clock, the cancel request and the
// table of periodic timers. Nothing in the simulation waits in real time; every wait is a loop
// of RunTimers, a look at CancelFlag and a Tick of the motor driver, and the clock only moves
// when Tick moves it. This is the one place that holds the library's process-wide state.
#pragma once

#include <atomic>
#include <cstdint>

namespace predict {

/// Simulated milliseconds since the start of the run. Written by the run's worker only; the
/// caller reads it after the worker has been joined.
extern std::uint32_t SimClockMs;

/// The cancel request: set by the caller's thread, read by every wait loop of the worker.
extern std::atomic<bool> CancelFlag;

inline bool IsCancelRequested() { return CancelFlag.load(std::memory_order_relaxed); }

/// One entry of the periodic timer table; free while it has no callback.
struct TimerEntry {
    std::uint32_t start = 0;
    std::uint32_t interval = 0;
    bool running = false;
    void (*callback)(void*) = nullptr;
    void* argument = nullptr;
};

inline constexpr int kTimerCount = 16;
inline constexpr std::uint32_t kTimerIntervalMs = 500;

/// Fires each due entry at most once (start advances by one interval per firing).
void RunTimers();
/// Takes the first free entry for `callback(argument)` every 500 ms from now; returns its
/// index, or -1 when all 16 entries are taken.
int AddTimer(void (*callback)(void*), void* argument);
/// Frees the entry `index` (ignored when out of range).
void FreeTimer(int index);
/// Re-bases every entry on the present clock (used whenever the clock is set back).
void ResetTimers();
/// Sets the clock to `ms` and re-bases the timers so that their periods stay whole.
void SetSimClock(std::uint32_t ms);

} // namespace predict
