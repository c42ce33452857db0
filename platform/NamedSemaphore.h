// A named counting semaphore shared between processes ("TAVCommon_SemMem", taken around every
// access to the progress block), robust against a process that dies while it holds units.
#pragma once

#include "platform/NamedBlock.h"
#include "platform/Timeout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// A counting semaphore in POSIX shared memory: a count and a maximum guarded by a robust
/// process-shared mutex, a futex word to sleep on, and a table of the processes that hold units.
///
/// How units of a dead process come back: each unit taken is booked to the taking process (pid
/// and start time). release() first gives back the releasing process's own units, and otherwise
/// those booked to another process, so both the lock pattern (take, then give back) and the
/// signal pattern (one process gives, another takes) keep the books right. A wait that finds no
/// unit checks the booked processes and returns the units of those that have ended (killed,
/// crashed, or exited without releasing) to the count; it looks again at least every 100 ms
/// while it sleeps, since a death wakes nobody. So a child killed while it holds the semaphore
/// blocks its parent for at most that long. At most 64 processes can hold units at once; units
/// taken beyond that are not booked and so are not recovered.
class NamedSemaphore {
public:
    enum class Result { Acquired, Timeout, Failed };

    NamedSemaphore() = default;

    /// Creates the semaphore with `initialCount` of `maximumCount` units (0 <= initial <= maximum,
    /// maximum >= 1), or opens it when it exists (its count and maximum stay as they are).
    /// created() tells which. False on failure, with error() saying why.
    [[nodiscard]] bool open(std::string_view name, std::int32_t initialCount, std::int32_t maximumCount);
    /// Opens an existing semaphore only; false when no running process has it open.
    [[nodiscard]] bool openExisting(std::string_view name);

    void close() { block_.close(); }
    [[nodiscard]] bool isOpen() const { return block_.isOpen(); }
    [[nodiscard]] bool created() const { return block_.created(); }
    [[nodiscard]] const std::string& error() const { return block_.error(); }

    /// Takes one unit, waiting at most `timeoutMs` (0: just try; kInfiniteMs: no limit).
    [[nodiscard]] Result wait(std::uint32_t timeoutMs);

    /// Gives back `count` units (>= 1). False, with nothing changed, when that would exceed the
    /// maximum or the semaphore is not open. `previousCount`, when given, receives the count
    /// before the release.
    bool release(std::int32_t count = 1, std::int32_t* previousCount = nullptr);

    /// Removes the name; processes that have it open keep it. False when there is none.
    static bool remove(std::string_view name);

private:
    NamedBlock block_;
};

} // namespace platform
