// Building blocks of the named objects, private to platform/: deadlines in milliseconds, robust
// process-shared mutexes, and a futex word to sleep on. Waiting uses a futex rather than a
// process-shared pthread condition variable: glibc's condition variable keeps per-waiter group
// references, and a process killed while waiting on it can leave later signallers stuck. A
// futex word carries no state besides its value, so a dead waiter costs nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <pthread.h>

namespace platform {

/// A point in time (steady clock) by which a wait gives up; or never.
class Deadline {
public:
    /// `ms` from now; kInfiniteMs means never.
    [[nodiscard]] static Deadline afterMs(std::uint32_t ms);
    [[nodiscard]] bool isInfinite() const { return infinite_; }
    [[nodiscard]] bool hasPassed() const;
    /// Milliseconds left (0 once passed), capped at `cap`.
    [[nodiscard]] std::uint32_t remainingMs(std::uint32_t cap) const;

private:
    bool infinite_ = true;
    std::chrono::steady_clock::time_point at_{};
};

/// Initialises a robust, process-shared mutex in shared memory; recursive when asked.
void initSharedMutex(pthread_mutex_t* mutex, bool recursive);

enum class SharedLockResult { Locked, OwnerDied, Timeout, Failed };

/// Locks `mutex` by `deadline`. When the previous owner died holding it, the mutex is made
/// consistent again and OwnerDied is returned: the caller holds it and should repair what the
/// dead owner may have left half-done.
[[nodiscard]] SharedLockResult lockShared(pthread_mutex_t* mutex, const Deadline& deadline);

/// Unlocks; false when the calling thread does not own `mutex`.
bool unlockShared(pthread_mutex_t* mutex);

/// Sleeps while `*word` equals `expected`, at most `timeoutMs` (kInfiniteMs: no limit). Returns on
/// a wake, a change of value, a signal or the time-out; the caller re-checks its condition.
void futexWait(std::atomic<std::uint32_t>* word, std::uint32_t expected, std::uint32_t timeoutMs);

/// Wakes every process and thread sleeping on `word`.
void futexWakeAll(std::atomic<std::uint32_t>* word);

} // namespace platform
