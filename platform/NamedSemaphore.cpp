// Named counting semaphore with the units of dead holders recovered; see the header.
#include "platform/NamedSemaphore.h"

#include "platform/Check.h"
#include "platform/SharedSync.h"

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

constexpr std::string_view kKind = "sem";
constexpr std::size_t kMaxHolders = 64;
// How often a sleeping waiter looks for holders that have died.
constexpr std::uint32_t kRecheckMs = 100;

struct Holder {
    std::int32_t pid;
    std::int32_t units;
    std::uint64_t startTime;
};

struct SemaphoreState {
    pthread_mutex_t lock;
    std::atomic<std::uint32_t> wakeSequence;
    std::int32_t count;
    std::int32_t maximum;
    Holder holders[kMaxHolders];
};

SemaphoreState* stateOf(const NamedBlock& block)
{
    return static_cast<SemaphoreState*>(block.payload());
}

void bookUnit(SemaphoreState& state, const ProcessStamp& self)
{
    Holder* freeSlot = nullptr;
    for (Holder& holder : state.holders) {
        if (holder.pid == self.pid && holder.startTime == self.startTime) {
            ++holder.units;
            return;
        }
        if (holder.units == 0 && !freeSlot)
            freeSlot = &holder;
    }
    if (freeSlot)
        *freeSlot = Holder{self.pid, 1, self.startTime};
}

// Takes `count` units off the books: the releasing process's own first, then anyone's.
void unbookUnits(SemaphoreState& state, const ProcessStamp& self, std::int32_t count)
{
    for (Holder& holder : state.holders) {
        if (count > 0 && holder.units > 0 && holder.pid == self.pid && holder.startTime == self.startTime) {
            const std::int32_t taken = std::min(count, holder.units);
            holder.units -= taken;
            count -= taken;
        }
    }
    for (Holder& holder : state.holders) {
        if (count > 0 && holder.units > 0) {
            const std::int32_t taken = std::min(count, holder.units);
            holder.units -= taken;
            count -= taken;
        }
    }
}

// Returns the units of holders that have ended to the count. True when any came back.
bool reclaimDeadHolders(SemaphoreState& state)
{
    bool reclaimed = false;
    for (Holder& holder : state.holders) {
        if (holder.units > 0 && !ProcessStamp{holder.pid, holder.startTime}.isAlive()) {
            state.count = std::min(state.maximum, state.count + holder.units);
            holder = Holder{};
            reclaimed = true;
        }
    }
    return reclaimed;
}

// Repairs what a process that died inside the lock may have left: a count outside its range.
void repair(SemaphoreState& state)
{
    state.count = std::clamp(state.count, 0, state.maximum);
    for (Holder& holder : state.holders)
        if (holder.units < 0)
            holder = Holder{};
}

} // namespace

bool NamedSemaphore::open(std::string_view name, std::int32_t initialCount, std::int32_t maximumCount)
{
    CARVONA_CHECK(maximumCount >= 1 && initialCount >= 0 && initialCount <= maximumCount,
                  "a semaphore needs 0 <= initial <= maximum and maximum >= 1");
    return block_.open(kKind, name, sizeof(SemaphoreState), NamedBlock::Disposition::CreateOrOpen, [&](void* payload) {
        auto* state = static_cast<SemaphoreState*>(payload);
        initSharedMutex(&state->lock, /*recursive=*/false);
        state->count = initialCount;
        state->maximum = maximumCount;
    });
}

bool NamedSemaphore::openExisting(std::string_view name)
{
    return block_.open(kKind, name, sizeof(SemaphoreState), NamedBlock::Disposition::OpenExisting, nullptr);
}

NamedSemaphore::Result NamedSemaphore::wait(std::uint32_t timeoutMs)
{
    if (!block_.isOpen())
        return Result::Failed;
    SemaphoreState& state = *stateOf(block_);
    const Deadline deadline = Deadline::afterMs(timeoutMs);
    const ProcessStamp self = ProcessStamp::current();
    for (;;) {
        switch (lockShared(&state.lock, deadline)) {
        case SharedLockResult::Locked:
            break;
        case SharedLockResult::OwnerDied:
            repair(state);
            break;
        case SharedLockResult::Timeout:
            return Result::Timeout;
        case SharedLockResult::Failed:
            return Result::Failed;
        }
        if (state.count == 0)
            reclaimDeadHolders(state);
        if (state.count > 0) {
            // Booked before counted: a death between the two then costs no unit.
            bookUnit(state, self);
            --state.count;
            unlockShared(&state.lock);
            return Result::Acquired;
        }
        const std::uint32_t sequence = state.wakeSequence.load();
        unlockShared(&state.lock);
        const std::uint32_t sleepMs = deadline.remainingMs(kRecheckMs);
        if (sleepMs == 0)
            return Result::Timeout;
        futexWait(&state.wakeSequence, sequence, sleepMs);
    }
}

bool NamedSemaphore::release(std::int32_t count, std::int32_t* previousCount)
{
    if (!block_.isOpen() || count < 1)
        return false;
    SemaphoreState& state = *stateOf(block_);
    const SharedLockResult locked = lockShared(&state.lock, Deadline::afterMs(kInfiniteMs));
    if (locked == SharedLockResult::Failed || locked == SharedLockResult::Timeout)
        return false;
    if (locked == SharedLockResult::OwnerDied)
        repair(state);
    if (count > state.maximum - state.count) {
        unlockShared(&state.lock);
        return false;
    }
    if (previousCount)
        *previousCount = state.count;
    state.count += count;
    unbookUnits(state, ProcessStamp::current(), count);
    state.wakeSequence.fetch_add(1);
    unlockShared(&state.lock);
    futexWakeAll(&state.wakeSequence);
    return true;
}

bool NamedSemaphore::remove(std::string_view name)
{
    return NamedBlock::remove(kKind, name);
}

} // namespace platform
