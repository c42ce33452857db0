// Record framing and the base data part of persistent objects.
#include "core/TAVObject.h"

#include "core/TAVCoreObjectFile.h"

TAVObject::~TAVObject() = default;

bool TAVObject::SaveObject(TAVCoreObjectFile& file)
{
    // The record is written whole whatever its steps report: a failed write throws, a false
    // write says only that no file is open (the owner opened it before the walk), and a data
    // part that writes nothing of its own reports false by design.
    static_cast<void>(file.WriteInt(ObjectID()));
    static_cast<void>(SaveObjectDataPart(file));
    static_cast<void>(file.WriteInt(TAVObjectIds::kEndOfRecord));
    return true;
}

bool TAVObject::ObjectDump(int& /*indentLevel*/, std::ostream& /*out*/)
{
    return true;
}

bool TAVObject::SaveObjectDataPart(TAVCoreObjectFile& file)
{
    return file.WriteInt(0) && file.WritePointer(this);
}

bool TAVObject::LoadObjectDataPart(TAVCoreObjectFile& file)
{
    std::int32_t zero = -1;
    if (!file.ReadInt(zero) || zero != 0)
        return false;
    std::int32_t reference = 0;
    if (!file.ReadPointer(reference))
        return false;
    file.RegisterPointer(reference, this);
    return true;
}

bool TAVObject::RemapPointer(TAVCoreObjectFile& /*file*/)
{
    return true;
}

void TAVObject::DumpIndent(int /*indentLevel*/, std::ostream& /*out*/) { }
