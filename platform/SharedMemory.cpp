// Named shared memory over NamedBlock: the payload is the caller's bytes, zero when fresh.
#include "platform/SharedMemory.h"

namespace platform {
namespace {
constexpr std::string_view kKind = "mem";
}

bool SharedMemory::open(std::string_view name, std::size_t sizeBytes)
{
    return block_.open(kKind, name, sizeBytes, NamedBlock::Disposition::CreateOrOpen, nullptr);
}

bool SharedMemory::openExisting(std::string_view name, std::size_t sizeBytes)
{
    return block_.open(kKind, name, sizeBytes, NamedBlock::Disposition::OpenExisting, nullptr);
}

bool SharedMemory::remove(std::string_view name)
{
    return NamedBlock::remove(kKind, name);
}

} // namespace platform
