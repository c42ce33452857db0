/*
 * Keeps one process-wide level in an atomic, so threads can set and read it without locking.
 */
#include "core/engine/IofPathPrecision.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<std::int32_t> pathPrecisionLevel{1};
} // namespace

void SetPathPrecision(std::int32_t level)
{
    pathPrecisionLevel.store(std::clamp(level, 0, 2));
}

std::int32_t GetPathPrecision()
{
    return pathPrecisionLevel.load();
}
