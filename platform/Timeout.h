// The "wait without limit" value shared by every timed wait of this layer, as Windows' INFINITE.
#pragma once

#include <cstdint>

namespace platform {

/// Passed as a wait time in milliseconds: wait until the object is available, however long.
inline constexpr std::uint32_t kInfiniteMs = 0xFFFFFFFFu;

} // namespace platform
