// Robust mutexes, deadlines and futex waits for the named objects.
#include "platform/SharedSync.h"

#include "platform/Check.h"
#include "platform/Timeout.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

Deadline Deadline::afterMs(std::uint32_t ms)
{
    Deadline deadline;
    if (ms != kInfiniteMs) {
        deadline.infinite_ = false;
        deadline.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    return deadline;
}

bool Deadline::hasPassed() const
{
    return !infinite_ && std::chrono::steady_clock::now() >= at_;
}

std::uint32_t Deadline::remainingMs(std::uint32_t cap) const
{
    if (infinite_)
        return cap;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() < cap ? static_cast<std::uint32_t>(left.count()) : cap;
}

void initSharedMutex(pthread_mutex_t* mutex, bool recursive)
{
    pthread_mutexattr_t attr;
    CARVONA_CHECK(pthread_mutexattr_init(&attr) == 0, "pthread_mutexattr_init failed");
    CARVONA_CHECK(pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0,
                  "process-shared mutexes are not supported");
    CARVONA_CHECK(pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0, "robust mutexes are not supported");
    CARVONA_CHECK(pthread_mutexattr_settype(&attr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL) == 0,
                  "pthread_mutexattr_settype failed");
    CARVONA_CHECK(pthread_mutex_init(mutex, &attr) == 0, "pthread_mutex_init failed");
    pthread_mutexattr_destroy(&attr);
}

SharedLockResult lockShared(pthread_mutex_t* mutex, const Deadline& deadline)
{
    int rc = 0;
    if (deadline.isInfinite()) {
        rc = pthread_mutex_lock(mutex);
    } else {
        // Steps of at most a second: a deadline stays on the steady clock even when the wall
        // clock jumps, and pthread_mutex_clocklock takes an absolute time on CLOCK_MONOTONIC.
        for (;;) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const std::uint32_t stepMs = deadline.remainingMs(1000);
            long long nsec = now.tv_nsec + static_cast<long long>(stepMs) * 1000000;
            timespec until{now.tv_sec + static_cast<time_t>(nsec / 1000000000), static_cast<long>(nsec % 1000000000)};
            rc = stepMs == 0 ? pthread_mutex_trylock(mutex) : pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
            if ((rc == ETIMEDOUT || rc == EBUSY) && !deadline.hasPassed() && stepMs != 0)
                continue;
            break;
        }
    }
    switch (rc) {
    case 0:
        return SharedLockResult::Locked;
    case EOWNERDEAD:
        pthread_mutex_consistent(mutex);
        return SharedLockResult::OwnerDied;
    case ETIMEDOUT:
    case EBUSY:
        return SharedLockResult::Timeout;
    default:
        return SharedLockResult::Failed;
    }
}

bool unlockShared(pthread_mutex_t* mutex)
{
    return pthread_mutex_unlock(mutex) == 0;
}

void futexWait(std::atomic<std::uint32_t>* word, std::uint32_t expected, std::uint32_t timeoutMs)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free);
    timespec relative{static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000000};
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAIT, expected,
            timeoutMs == kInfiniteMs ? nullptr : &relative, nullptr, 0);
}

void futexWakeAll(std::atomic<std::uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace platform
