// The heap's own count of the bytes in use, and its trimming.
#include "platform/HeapUsage.h"

#include <malloc.h>

namespace platform {

std::size_t heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Small blocks and blocks mapped on their own are counted apart.
    return info.uordblks + info.hblkhd;
}

void returnFreeHeap()
{
    // Every arena, not only the top of the main one.
    (void)malloc_trim(0);
}

} // namespace platform
