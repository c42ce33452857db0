// The time source of the machine code, the trace log and every time-out: the real clock in the
// programs, a hand-driven one in tests, so that waits and time stamps test in milliseconds.
#pragma once

#include <chrono>

namespace platform {

/// Wall-clock time for stamps, a steady clock for time-outs, and a sleep that goes with them.
class Clock {
public:
    virtual ~Clock() = default;
    /// The current calendar time (for time stamps shown to the user).
    [[nodiscard]] virtual std::chrono::system_clock::time_point now() const = 0;
    /// A monotonic time for measuring waits.
    [[nodiscard]] virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
    /// Waits `duration` (a hand-driven clock advances instead).
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

/// The real clock, shared by the whole program.
[[nodiscard]] Clock& systemClock();

/// A clock that moves only when told to: `sleepFor` and `advance` move both times forward.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point start = {}) : wall_(start) { }
    [[nodiscard]] std::chrono::system_clock::time_point now() const override { return wall_; }
    [[nodiscard]] std::chrono::steady_clock::time_point steadyNow() const override { return steady_; }
    void sleepFor(std::chrono::milliseconds duration) override { advance(duration); }
    void advance(std::chrono::milliseconds duration)
    {
        wall_ += duration;
        steady_ += duration;
    }

private:
    std::chrono::system_clock::time_point wall_;
    std::chrono::steady_clock::time_point steady_{};
};

} // namespace platform
