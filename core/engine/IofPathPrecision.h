// The process-wide path-precision level of the inverse-offset kernel (0 coarse, 1 normal,
// 2 fine). The calculation program sets it before running a strategy; the kernel reads it
// when it lays out the Z-map grid.
#pragma once

#include <cstdint>

/// Stores `level` clamped to 0..2.
void SetPathPrecision(std::int32_t level);
/// The current level (1 until set).
[[nodiscard]] std::int32_t GetPathPrecision();
