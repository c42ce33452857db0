// A block of memory with an owned object beside it, as the CL reader pools them. A block has one
// owner: it moves between holders and is never shared by a copy.
#pragma once

#include "kernel/KqExport.h"

class PmObject;

class KQ_EXPORT MapFile {
public:
    MapFile() = default;
    /// Frees the block and releases the owned object.
    virtual ~MapFile();
    MapFile(const MapFile&) = delete;
    MapFile& operator=(const MapFile&) = delete;
    /// Takes over the other's block and object; the other is left empty.
    MapFile(MapFile&& other) noexcept;
    MapFile& operator=(MapFile&& other) noexcept;

    /// Releases what is held and allocates `size` bytes: 0, or -2 when the allocation fails.
    int mapMemory(unsigned size);
    /// Releases the block and the owned object; returns 0.
    int unmap();
    [[nodiscard]] char* mapPointer() const { return block_; }
    [[nodiscard]] unsigned size() const { return size_; }
    /// Keeps a reference on `object` (may be null) until the block is released.
    void setOwned(PmObject* object);
    [[nodiscard]] PmObject* owned() const { return owned_; }

protected:
    /// The same release as `unmap`, also clearing the tag word.
    void cleanUp();

private:
    void release();
    void takeFrom(MapFile& other);

    char* block_ = nullptr;
    unsigned size_ = 0;
    int tag_ = 0;
    PmObject* owned_ = nullptr;
};
