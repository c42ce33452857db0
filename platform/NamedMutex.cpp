// Named mutex: the payload is one robust, recursive, process-shared pthread mutex.
#include "platform/NamedMutex.h"

#include "platform/SharedSync.h"

#include <atomic>
#include <cstddef>
#include <linux/futex.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kKind = "mutex";

struct MutexState {
    pthread_mutex_t mutex;
};

pthread_mutex_t* mutexOf(const NamedBlock& block)
{
    return &static_cast<MutexState*>(block.payload())->mutex;
}

// The futex word of a robust mutex (the first word of glibc's pthread_mutex_t) holds the owner's
// thread id: kernel ABI, since the kernel itself marks a dead owner there.
bool ownedByThisProcess(pthread_mutex_t* mutex)
{
    static_assert(offsetof(pthread_mutex_t, __data.__lock) == 0);
    const std::uint32_t word = reinterpret_cast<std::atomic<std::uint32_t>*>(mutex)->load(std::memory_order_relaxed);
    const std::uint32_t owner = word & FUTEX_TID_MASK;
    return owner != 0 && access(("/proc/self/task/" + std::to_string(owner)).c_str(), F_OK) == 0;
}

// Mutexes closed while a thread of this process still owns them. The kernel finds a dead
// owner's robust mutexes through their addresses, so these blocks are never unmapped.
void keepMappedUntilExit(NamedBlock&& block)
{
    static std::mutex guard;
    static auto* kept = new std::vector<NamedBlock>(); // never destroyed, never unmapped
    std::lock_guard<std::mutex> lock(guard);
    kept->push_back(std::move(block));
}

} // namespace

NamedMutex::~NamedMutex()
{
    close();
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    if (this != &other) {
        close();
        block_ = std::move(other.block_);
    }
    return *this;
}

void NamedMutex::close()
{
    if (block_.isOpen() && ownedByThisProcess(mutexOf(block_)))
        keepMappedUntilExit(std::move(block_));
    block_.close();
}

bool NamedMutex::open(std::string_view name, bool initialOwner)
{
    close();
    // Taking the initial ownership while the block is set up makes "created and owned" one step:
    // no other process can reach the mutex in between.
    return block_.open(kKind, name, sizeof(MutexState), NamedBlock::Disposition::CreateOrOpen,
                       [initialOwner](void* payload) {
                           pthread_mutex_t* mutex = &static_cast<MutexState*>(payload)->mutex;
                           initSharedMutex(mutex, /*recursive=*/true);
                           if (initialOwner)
                               (void)lockShared(mutex, Deadline::afterMs(0));
                       });
}

bool NamedMutex::openExisting(std::string_view name)
{
    close();
    return block_.open(kKind, name, sizeof(MutexState), NamedBlock::Disposition::OpenExisting, nullptr);
}

NamedMutex::Result NamedMutex::lock(std::uint32_t timeoutMs)
{
    if (!block_.isOpen())
        return Result::Failed;
    switch (lockShared(mutexOf(block_), Deadline::afterMs(timeoutMs))) {
    case SharedLockResult::Locked:
        return Result::Acquired;
    case SharedLockResult::OwnerDied:
        return Result::Abandoned;
    case SharedLockResult::Timeout:
        return Result::Timeout;
    case SharedLockResult::Failed:
        return Result::Failed;
    }
    return Result::Failed;
}

bool NamedMutex::unlock()
{
    return block_.isOpen() && unlockShared(mutexOf(block_));
}

bool NamedMutex::remove(std::string_view name)
{
    return NamedBlock::remove(kKind, name);
}

} // namespace platform
