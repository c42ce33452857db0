// Huge page hints through madvise.
#include "platform/LargeMemory.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform {

void adviseHugePages(void* start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePageBytes = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    if (bytes < kHugePageBytes || begin > UINTPTR_MAX - bytes)
        return;
    // Only whole huge pages inside the range: the memory around it belongs to someone else.
    const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
    if (first < last)
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace platform
