// The display-list name counter of TAVCore.
#include "core/TAVAISInfo.h"

#include <atomic>

namespace {
std::atomic<std::int32_t> aisIndexCount{1000};
} // namespace

std::int32_t TAVAISInfo::GetAISIndexCount()
{
    return ++aisIndexCount;
}
