// Ratios as the machine keeps them: each value v travels as the fraction (v + 1,000,000) / 1,000,000
// and comes back as p / q scaled by 1,000,000, rounded to the nearest, minus 1,000,000.
#pragma once

#include <cmath>
#include <cstdint>

namespace machine {

inline constexpr std::int32_t kRatioUnit = 1000000;

/// Fills `words` with `count` numerators then `count` denominators for `values`.
inline void ratioWords(const std::int32_t* values, int count, std::int32_t* words)
{
    for (int i = 0; i < count; ++i) {
        words[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(values[i]) + kRatioUnit);
        words[count + i] = kRatioUnit;
    }
}

/// The values of `count` numerators followed by `count` denominators; a zero denominator gives
/// -1,000,001. Computed in 64 bits, so a large numerator cannot overflow.
inline void ratioValues(const std::int32_t* words, int count, std::int32_t* values)
{
    for (int i = 0; i < count; ++i) {
        const std::int64_t p = words[i];
        const std::int64_t q = words[count + i];
        values[i] = q == 0
                        ? -kRatioUnit - 1
                        : static_cast<std::int32_t>(
                              std::llround(static_cast<double>(p * kRatioUnit) / static_cast<double>(q)) - kRatioUnit);
    }
}

} // namespace machine
