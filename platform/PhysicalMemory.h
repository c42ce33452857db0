// The size of the machine's memory: what no amount of work in one process can go beyond, so that
// a count that would need more is known to be past holding before any of it is made.
#pragma once

#include <cstdint>

namespace platform {

/// Bytes of physical memory of the machine; 0 where the system does not tell.
[[nodiscard]] std::uint64_t physicalMemoryBytes();

} // namespace platform
