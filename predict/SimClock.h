// The predictor's process-wide simulated time: the millisecond clock, the cancel request and the
// table of periodic timers. Nothing in the simulation waits in real time; every wait is a loop
// of RunTimers, a look at CancelFlag and a Tick of the motor driver, and the clock only moves
// when Tick moves it. This is the one place that holds the library's process-wide state.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace predict {

/// Simulated milliseconds since the start of the run. 64 bits: a run of slow moves can last
/// longer than the 49.7 days that 32 bits hold. Written by the run's worker only; the caller
/// reads it after the worker has been joined.
extern std::uint64_t SimClockMs;

/// The cancel request: set by the caller's thread, read by every wait loop of the worker.
extern std::atomic<bool> CancelFlag;

inline bool IsCancelRequested()
{
    return CancelFlag.load(std::memory_order_relaxed);
}

/// When set, the simulation takes no short cuts: every wait runs pass by pass (one millisecond
/// of standstill per 64 passes) and every turn of a long arc or hole of a drilling cycle is
/// moved through, instead of skipping passes that nothing but the clock tells apart and
/// replaying stretches of motion that repeat exactly. The results are the same; tests and the
/// benchmark use the slow way as their reference. Set only between runs.
extern bool StepByStep;

inline constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();

/// One entry of the periodic timer table; free while it has no callback.
struct TimerEntry {
    std::uint64_t start = 0;
    std::uint32_t interval = 0;
    bool running = false;
    void (*callback)(void*) = nullptr;
    void* argument = nullptr;
    /// Optional: true while a firing would change nothing but `start` (a spindle at its speed).
    bool (*quiet)(void*) = nullptr;
};

inline constexpr int kTimerCount = 16;
inline constexpr std::uint32_t kTimerIntervalMs = 500;

/// Fires each due entry at most once (start advances by one interval per firing).
void RunTimers();
/// Takes the first free entry for `callback(argument)` every 500 ms from now; returns its
/// index, or -1 when all 16 entries are taken. `quiet(argument)`, when given, tells when a
/// firing would be a no-op, so that idle stretches may pass over it.
int AddTimer(void (*callback)(void*), void* argument, bool (*quiet)(void*) = nullptr);
/// Frees the entry `index` (ignored when out of range).
void FreeTimer(int index);
/// Re-bases every entry on the present clock (used whenever the clock is set back).
void ResetTimers();
/// Sets the clock to `ms` and re-bases the timers so that their periods stay whole.
void SetSimClock(std::uint64_t ms);

/// True when RunTimers would fire an entry now.
bool AnyTimerDue();
/// True when no entry would change anything by firing (every entry is free or quiet).
bool AllTimersQuiet();
/// The clock at which the first entry that is not quiet falls due; kNoDeadline when none.
std::uint64_t NextBusyTimerDue();
/// Accounts for RunTimers calls at every clock value up to `lastClock` that were skipped: the
/// quiet entries take the firings they would have had. Only valid when no entry was due at the
/// first skipped call and no entry that is not quiet fell due before `lastClock`.
void PassQuietTimers(std::uint64_t lastClock);
/// Moves the clock `ms` forward as a replay of passes that repeat exactly would (a stretch of
/// identical motion): the quiet entries keep their period. Only valid when AllTimersQuiet().
/// The clock stops at kClockCeiling, far beyond any total a run can report.
void ReplayClock(std::uint64_t ms);

inline constexpr std::uint64_t kClockCeiling = std::uint64_t{1} << 62;

} // namespace predict
