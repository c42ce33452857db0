// Both sides of the progress channel and the process-local cancel flag.
#include "core/TAVCAMCommon.h"

#include "platform/LittleEndian.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kProgressFlagOffset = 0;
constexpr std::size_t kProgressValueOffset = 4;
constexpr std::size_t kMessageFlagOffset = 8;
constexpr std::size_t kMessageOffset = 9;
constexpr std::size_t kMessageBytes = 1024;

// The channel's process-wide state, in one place.
struct Channel {
    std::mutex mutex; // guards the names and the kept objects
    // Held through each access, which opens the semaphore and the block for itself: letting go
    // of the channel waits for an access under way, whose handles would otherwise keep the
    // objects named after the process ends.
    std::mutex access;
    std::string blockName = "TAVCommon_Mem";
    std::string semaphoreName = "TAVCommon_SemMem";
    platform::SharedMemory keptBlock;
    platform::NamedSemaphore keptSemaphore;
    std::atomic<std::int32_t> min{0};
    std::atomic<std::int32_t> max{100};
    std::atomic<bool> cancel{false};
};

Channel& channel()
{
    static Channel instance;
    return instance;
}

void console(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

/// Holds "TAVCommon_SemMem" for one access. A missing semaphore means no exclusion, as it always
/// has; a semaphore that cannot be had within the time limit means the access does not happen.
class BlockLock {
public:
    explicit BlockLock(const std::string& name)
    {
        if (!semaphore_.openExisting(name))
            return;
        switch (semaphore_.wait(TAVCAMCommon::kLockTimeoutMs)) {
        case platform::NamedSemaphore::Result::Acquired:
            held_ = true;
            break;
        case platform::NamedSemaphore::Result::Timeout:
        case platform::NamedSemaphore::Result::Failed:
            refused_ = true;
            break;
        }
    }
    ~BlockLock()
    {
        if (held_)
            semaphore_.release();
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    [[nodiscard]] bool refused() const { return refused_; }

private:
    platform::NamedSemaphore semaphore_;
    bool held_ = false;
    bool refused_ = false;
};

std::pair<std::string, std::string> names()
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    return {c.blockName, c.semaphoreName};
}

/// Runs `access` on the block under the semaphore. Writers open an existing block only;
/// readers create it when needed.
template <typename Access> bool withBlock(bool createWhenMissing, Access access)
{
    const auto [blockName, semaphoreName] = names();
    std::lock_guard inProcess(channel().access);
    BlockLock lock(semaphoreName);
    if (lock.refused())
        return false;
    platform::SharedMemory block;
    const bool opened = createWhenMissing ? block.open(blockName, TAVCAMCommon::kBlockBytes)
                                          : block.openExisting(blockName, TAVCAMCommon::kBlockBytes);
    if (!opened)
        return false; // no reader yet: the false says so, and a calculation goes on unprinted
    access(static_cast<std::uint8_t*>(block.data()));
    return true;
}

std::int32_t truncateToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

} // namespace

bool TAVCAMCommon::CreateCommonShareMem()
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    // A new semaphore starts with its one unit available; an existing one is left as it is,
    // since a unit given back here could let two processes into the block at once.
    if (!c.keptSemaphore.isOpen() && !c.keptSemaphore.open(c.semaphoreName, 1, 1)) {
        console("セマフォ 開けない\n");
        return false;
    }
    if (!c.keptBlock.isOpen() && !c.keptBlock.open(c.blockName, kBlockBytes)) {
        console("共有メモリ 開けない\n");
        return false;
    }
    return true;
}

bool TAVCAMCommon::CloseCommonShareMem()
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    c.keptBlock.close();
    return true;
}

void TAVCAMCommon::ReleaseCommonShareMem()
{
    Channel& c = channel();
    std::lock_guard noAccess(c.access);
    std::lock_guard lock(c.mutex);
    c.keptBlock.close();
    c.keptSemaphore.close();
}

void TAVCAMCommon::SetProgressMinMax(std::int32_t min, std::int32_t max)
{
    channel().min = min;
    channel().max = max;
}

std::int32_t TAVCAMCommon::GetProgressMin()
{
    return channel().min;
}

std::int32_t TAVCAMCommon::GetProgressMax()
{
    return channel().max;
}

bool TAVCAMCommon::WriteProgressRatio(std::int32_t value)
{
    return withBlock(/*createWhenMissing=*/false, [value](std::uint8_t* block) {
        platform::storeI32(block + kProgressValueOffset, value);
        block[kProgressFlagOffset] = 1;
    });
}

bool TAVCAMCommon::WriteProgressRatio(double lo, double hi, double value)
{
    const double min = GetProgressMin();
    const double max = GetProgressMax();
    const double share = hi != lo ? (max - min) / (hi - lo) * (value - lo) : 0.0;
    return WriteProgressRatio(truncateToInt(min + truncateToInt(share)));
}

bool TAVCAMCommon::WriteProgressRatioRelative(double percentage)
{
    const double min = GetProgressMin();
    const double max = GetProgressMax();
    return WriteProgressRatio(truncateToInt(min + truncateToInt(percentage / 100.0 * (max - min))));
}

bool TAVCAMCommon::GetProgressRatio(std::int32_t& value)
{
    return withBlock(/*createWhenMissing=*/true, [&value](std::uint8_t* block) {
        if (block[kProgressFlagOffset] != 0) {
            value = platform::loadI32(block + kProgressValueOffset);
            block[kProgressFlagOffset] = 0;
        } else {
            value = -1;
        }
    });
}

bool TAVCAMCommon::WriteMessage(const std::string& text)
{
    return withBlock(/*createWhenMissing=*/false, [&text](std::uint8_t* block) {
        if (text.size() >= kMessageLimitBytes)
            return;
        std::memcpy(block + kMessageOffset, text.c_str(), text.size() + 1);
        block[kMessageFlagOffset] = 1;
    });
}

bool TAVCAMCommon::GetMessageA(std::string& text)
{
    return withBlock(/*createWhenMissing=*/true, [&text](std::uint8_t* block) {
        if (block[kMessageFlagOffset] == 0)
            return;
        const auto* message = reinterpret_cast<const char*>(block + kMessageOffset);
        // The block comes from another process: never read past the message field.
        const void* end = std::memchr(message, 0, kMessageBytes);
        text.assign(message, end != nullptr ? static_cast<const char*>(end) : message + kMessageBytes);
        block[kMessageFlagOffset] = 0;
    });
}

void TAVCAMCommon::ExecuteCancel()
{
    channel().cancel = true;
}

void TAVCAMCommon::InitalizeExecuteMode()
{
    channel().cancel = false;
}

bool TAVCAMCommon::CheckExecuteCancelMode()
{
    return channel().cancel;
}

void TAVCAMCommon::UseObjectNames(const std::string& blockName, const std::string& semaphoreName)
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    c.keptBlock.close();
    c.keptSemaphore.close();
    c.blockName = blockName;
    c.semaphoreName = semaphoreName;
}
