// Pooled memory blocks.
#include "kernel/model/MapFile.h"

#include "kernel/model/PmObject.h"

#include <cstdlib>
#include <utility>

MapFile::~MapFile()
{
    release();
}

MapFile::MapFile(MapFile&& other) noexcept
{
    takeFrom(other);
}

MapFile& MapFile::operator=(MapFile&& other) noexcept
{
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

void MapFile::takeFrom(MapFile& other)
{
    // Overwrites the members without freeing them, so a holder that owns something must call
    // release first, as the move assignment does.
    block_ = std::exchange(other.block_, nullptr);
    size_ = std::exchange(other.size_, 0u);
    tag_ = std::exchange(other.tag_, 0);
    owned_ = std::exchange(other.owned_, nullptr);
}

void MapFile::release()
{
    std::free(block_);
    block_ = nullptr;
    size_ = 0;
    // The member is cleared before unref runs, so the object's teardown cannot find a stale
    // pointer here.
    if (owned_)
        std::exchange(owned_, nullptr)->unref();
}

int MapFile::mapMemory(unsigned size)
{
    release();
    // malloc(0) may return null, which would look like a failure, so an empty block still gets one
    // byte while size_ stays 0.
    block_ = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (!block_)
        return -2;
    size_ = size;
    return 0;
}

int MapFile::unmap()
{
    release();
    return 0;
}

void MapFile::cleanUp()
{
    release();
    tag_ = 0;
}

void MapFile::setOwned(PmObject* object)
{
    if (object)
        object->ref();
    if (owned_)
        owned_->unref();
    owned_ = object;
}
