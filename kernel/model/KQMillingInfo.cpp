// The empty milling-information record.
#include "kernel/model/KQMillingInfo.h"

#include "kernel/model/PrFile.h"

int KQMillingInfo::savePart(PrFile* file) { return file->writeChunk(kTypeId, 0, nullptr); }

int KQMillingInfo::loadPart(PrFile* file)
{
    // Zero is a valid length, being what savePart writes; only a negative result counts as
    // failure.
    const int length = loadCheck(file, kTypeId);
    if (length < 0)
        return 0;
    file->skip(length);
    return 1;
}
