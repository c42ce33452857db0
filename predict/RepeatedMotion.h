// Long runs of identical motion (the turns of an arc of many revolutions, the holes of a
// drilling cycle repeated in place) are moved through only until the machine's motion state
// repeats; the rest is replayed on the clock, so one command costs bounded work whatever its
// repeat count.
#pragma once

#include "predict/CPredictMotorDriver6D.h"
#include "predict/SimClock.h"

#include <cstdint>
#include <limits>

namespace predict {

/// Runs `unit()` `count` times. When two units in a row started from the same motion state with
/// every timer quiet, each further unit would take exactly as long as the last one: the
/// remaining ones are added to the clock instead, and `*replayed` (when given) tells how many.
/// After `mostRun` units without such a repeat the last unit's time stands for the rest: units
/// that differ a little (holes side by side, a look-ahead that has not settled) cost about the
/// same, and the work stays bounded. False when a unit fails or the run is cancelled.
template <class Unit>
[[nodiscard]] bool RunRepeatedMotion(std::uint64_t count, std::uint64_t mostRun, Unit&& unit,
                                     std::uint64_t* replayed = nullptr)
{
    if (replayed != nullptr)
        *replayed = 0;
    CPredictMotorDriver6D& driver = CPredictMotorDriver6D::Instance();
    CPredictMotorDriver6D::Snapshot previous;
    CPredictMotorDriver6D::Snapshot current;
    bool havePrevious = false;
    std::uint64_t previousClock = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!StepByStep) {
            driver.TakeSnapshot(current);
            const bool repeats = havePrevious && current == previous && AllTimersQuiet();
            if (repeats || (havePrevious && i >= mostRun)) {
                const std::uint64_t each = SimClockMs - previousClock;
                const std::uint64_t left = count - i;
                const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
                ReplayClock(each != 0 && left > most / each ? most : each * left);
                if (replayed != nullptr)
                    *replayed = left;
                return !IsCancelRequested();
            }
            previous = current;
            previousClock = SimClockMs;
            havePrevious = true;
        }
        if (!unit() || IsCancelRequested())
            return false;
    }
    return true;
}

} // namespace predict
