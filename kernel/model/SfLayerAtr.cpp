#include "kernel/model/SfLayerAtr.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PrFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

PmObject* SfLayerAtr::duplicate() const
{
    auto* copy = new SfLayerAtr();
    for (int i = 0; i < kLayers; ++i)
        copy->names[i] = names[i];
    return copy;
}

void SfLayerAtr::clearNames()
{
    for (SpString& n : names)
        n = "";
}

int SfLayerAtr::setName(int index, const char* name)
{
    if (index < 0 || index >= kLayers)
        return 0;
    names[index] = name;
    return 1;
}

SpString SfLayerAtr::name(int index) const
{
    return names[index >= 0 && index < kLayers ? index : 0];
}

int SfLayerAtr::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (const SpString& n : names) {
        w.i32(n.length() + 1);
        w.bytes(n.data, static_cast<std::size_t>(n.length()) + 1);
    }
    return kq::writeChunk(file, kSfLayerAtrId, w);
}

int SfLayerAtr::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfLayerAtrId) < 0)
        return 0;
    for (SpString& n : names) {
        std::int32_t size = 0;
        if (!file->readInt(size))
            return 1; // the file ended: the rest keep their names
        if (size < 0 || size > file->left())
            return 0;
        std::string bytes(static_cast<std::size_t>(size), '\0');
        file->read(size, bytes.data());
        n = bytes.c_str(); // up to the stored zero
    }
    return 1;
}
