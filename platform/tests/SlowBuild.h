// Waits of the tests for real work (a conversion, a calculation, a program's run to its end) are
// bounds on wall time, and a sanitizer build does the same work several times slower than an
// optimised one. Such a bound is multiplied by the factor of the build it was compiled in; what
// the test checks stays the same.
#pragma once

#include <cstdint>

namespace platform::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::uint32_t kSlowBuildFactor = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr std::uint32_t kSlowBuildFactor = 5;
#else
inline constexpr std::uint32_t kSlowBuildFactor = 1;
#endif
#else
inline constexpr std::uint32_t kSlowBuildFactor = 1;
#endif

/// `ms`, a bound on the wall time of real work in an optimised build, for this build.
constexpr std::uint32_t slowBuildMs(std::uint32_t ms)
{
    return ms * kSlowBuildFactor;
}

} // namespace platform::test
