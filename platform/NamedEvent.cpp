// Named event. Pulses are counted: a waiter notes the pulse count when it starts, and any later
// pulse releases it (manual reset) or offers it the one token of that pulse (auto reset).
#include "platform/NamedEvent.h"

#include "platform/SharedSync.h"

#include <atomic>

namespace platform {
namespace {

constexpr std::string_view kKind = "event";

struct EventState {
    pthread_mutex_t lock;
    std::atomic<std::uint32_t> wakeSequence;
    std::uint32_t manualReset;
    std::uint32_t signaled;
    std::uint32_t pulseTokenFree; // auto reset: the latest pulse has not released anyone yet
    std::uint64_t pulseCount;
    std::atomic<std::uint32_t> waiters; // waits under way, counted under the lock
};

EventState* stateOf(const NamedBlock& block)
{
    return static_cast<EventState*>(block.payload());
}

// Locks the state for a short update; a dead previous holder left at worst a stale field,
// which every reader tolerates.
bool lockState(EventState& state)
{
    const SharedLockResult result = lockShared(&state.lock, Deadline::afterMs(kInfiniteMs));
    return result == SharedLockResult::Locked || result == SharedLockResult::OwnerDied;
}

void wakeAll(EventState& state)
{
    state.wakeSequence.fetch_add(1);
    futexWakeAll(&state.wakeSequence);
}

} // namespace

bool NamedEvent::open(std::string_view name, Reset reset, bool initiallySignaled)
{
    return block_.open(kKind, name, sizeof(EventState), NamedBlock::Disposition::CreateOrOpen, [&](void* payload) {
        auto* state = static_cast<EventState*>(payload);
        initSharedMutex(&state->lock, /*recursive=*/false);
        state->manualReset = reset == Reset::Manual ? 1 : 0;
        state->signaled = initiallySignaled ? 1 : 0;
    });
}

bool NamedEvent::openExisting(std::string_view name)
{
    return block_.open(kKind, name, sizeof(EventState), NamedBlock::Disposition::OpenExisting, nullptr);
}

bool NamedEvent::set()
{
    if (!block_.isOpen())
        return false;
    EventState& state = *stateOf(block_);
    if (!lockState(state))
        return false;
    state.signaled = 1;
    unlockShared(&state.lock);
    wakeAll(state);
    return true;
}

bool NamedEvent::reset()
{
    if (!block_.isOpen())
        return false;
    EventState& state = *stateOf(block_);
    if (!lockState(state))
        return false;
    state.signaled = 0;
    unlockShared(&state.lock);
    return true;
}

bool NamedEvent::pulse()
{
    if (!block_.isOpen())
        return false;
    EventState& state = *stateOf(block_);
    if (!lockState(state))
        return false;
    ++state.pulseCount;
    state.pulseTokenFree = 1;
    state.signaled = 0;
    unlockShared(&state.lock);
    wakeAll(state);
    return true;
}

NamedEvent::Result NamedEvent::wait(std::uint32_t timeoutMs)
{
    if (!block_.isOpen())
        return Result::Failed;
    EventState& state = *stateOf(block_);
    const Deadline deadline = Deadline::afterMs(timeoutMs);
    bool first = true;
    std::uint64_t pulsesAtStart = 0;
    const auto leave = [&](Result result) {
        if (!first)
            state.waiters.fetch_sub(1);
        return result;
    };
    for (;;) {
        switch (lockShared(&state.lock, deadline)) {
        case SharedLockResult::Locked:
        case SharedLockResult::OwnerDied:
            break;
        case SharedLockResult::Timeout:
            return leave(Result::Timeout);
        case SharedLockResult::Failed:
            return leave(Result::Failed);
        }
        if (first) {
            pulsesAtStart = state.pulseCount;
            state.waiters.fetch_add(1);
            first = false;
        }
        bool released = false;
        if (state.signaled) {
            released = true;
            if (!state.manualReset)
                state.signaled = 0;
        } else if (state.pulseCount != pulsesAtStart) {
            if (state.manualReset) {
                released = true;
            } else if (state.pulseTokenFree) {
                state.pulseTokenFree = 0;
                released = true;
            } else {
                // An auto-reset pulse whose one release went to another waiter: wait for the
                // next set or pulse.
                pulsesAtStart = state.pulseCount;
            }
        }
        if (released)
            state.waiters.fetch_sub(1);
        const std::uint32_t sequence = state.wakeSequence.load();
        unlockShared(&state.lock);
        if (released)
            return Result::Signaled;
        const std::uint32_t sleepMs = deadline.remainingMs(kInfiniteMs - 1);
        if (sleepMs == 0)
            return leave(Result::Timeout);
        futexWait(&state.wakeSequence, sequence, deadline.isInfinite() ? kInfiniteMs : sleepMs);
    }
}

std::uint32_t NamedEvent::waiters() const
{
    return block_.isOpen() ? stateOf(block_)->waiters.load() : 0;
}

bool NamedEvent::remove(std::string_view name)
{
    return NamedBlock::remove(kKind, name);
}

} // namespace platform
