// How much of the C heap is handed out right now: lets a test see that repeating a piece of
// work holds on to no more memory than the first time. And giving freed heap back to the
// system between the stages of a long calculation.
#pragma once

#include <cstddef>

namespace platform {

/// Bytes currently allocated from the heap; 0 where the allocator does not tell (for instance
/// under a sanitizer, which checks for leaks itself).
[[nodiscard]] std::size_t heapBytesInUse();

/// Gives the whole free pages of the heap back to the system. The allocator keeps memory that
/// was freed for later allocations, so a stage of a calculation that needs less than the stage
/// before would still hold that stage's peak and add its own to it. Allocations in use stay
/// where they are.
void returnFreeHeap();

} // namespace platform
