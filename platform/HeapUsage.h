// How much of the C heap is handed out right now: lets a test see that repeating a piece of
// work holds on to no more memory than the first time.
#pragma once

#include <cstddef>

namespace platform {

/// Bytes currently allocated from the heap; 0 where the allocator does not tell (for instance
/// under a sanitizer, which checks for leaks itself).
[[nodiscard]] std::size_t heapBytesInUse();

} // namespace platform
