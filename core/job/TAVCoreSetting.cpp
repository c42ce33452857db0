// Machine data, expert flags and path precision of a job, and their persistent form.
#include "core/job/TAVCoreSetting.h"

#include "core/TAVCoreObjectFile.h"

namespace {
/// Values that follow the machine data: three expert flags and the path precision.
constexpr std::int32_t kTrailingValueCount = 4;
} // namespace

int TAVCoreSetting::ObjectID() const
{
    return TAVObjectIds::kCoreSetting;
}

int TAVCoreSetting::ObjectVersion() const
{
    return TAVObjectIds::kCoreSettingVersion;
}

void TAVCoreSetting::SetMachineData(std::int32_t machine, std::int32_t spindle, std::int32_t rotationUnit,
                                    std::int32_t atc, std::int32_t stock, std::int32_t table)
{
    machineId = machine;
    spindleId = spindle;
    rotationUnitId = rotationUnit;
    atcId = atc;
    atcStock = stock;
    tableId = table;
}

void TAVCoreSetting::GetMachineData(std::int32_t& machine, std::int32_t& spindle, std::int32_t& rotationUnit,
                                    std::int32_t& atc, std::int32_t& stock, std::int32_t& table) const
{
    machine = machineId;
    spindle = spindleId;
    rotationUnit = rotationUnitId;
    atc = atcId;
    stock = atcStock;
    table = tableId;
}

bool TAVCoreSetting::SetExpertMode(bool clamp, bool yzCheck, bool toolLimit)
{
    noClamp = clamp;
    noYZCheck = yzCheck;
    noToolLimit = toolLimit;
    return true;
}

bool TAVCoreSetting::GetExpertMode(bool& clamp, bool& yzCheck, bool& toolLimit) const
{
    clamp = noClamp;
    yzCheck = noYZCheck;
    toolLimit = noToolLimit;
    return true;
}

bool TAVCoreSetting::SetPathPrecision(std::int32_t precision)
{
    pathPrecision = precision;
    return true;
}

bool TAVCoreSetting::GetPathPrecision(std::int32_t& precision) const
{
    precision = pathPrecision;
    return true;
}

bool TAVCoreSetting::IsResetProcess(std::int32_t machine, std::int32_t spindle, std::int32_t rotationUnit,
                                    std::int32_t atc, std::int32_t stock, std::int32_t table,
                                    std::int32_t& differences) const
{
    differences = 0;
    if (machine != machineId)
        ++differences;
    if (rotationUnit != rotationUnitId)
        ++differences;
    if (atc != atcId)
        ++differences;
    if (atcId != 0 && stock != atcStock)
        ++differences;
    if (table != tableId)
        ++differences;
    return differences == 0 && spindle == spindleId;
}

bool TAVCoreSetting::SaveObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a failed write throws, and a false says only
    // that no file is open for writing, which this part's own first write reports too.
    static_cast<void>(TAVObject::SaveObjectDataPart(f));
    return f.WriteInt(TAVObjectIds::kCoreSetting) && f.WriteInt(TAVObjectIds::kCoreSettingVersion) &&
           f.WriteInt(machineId) && f.WriteInt(spindleId) && f.WriteInt(rotationUnitId) && f.WriteInt(atcId) &&
           f.WriteInt(atcStock) && f.WriteInt(tableId) && f.WriteInt(kTrailingValueCount) &&
           f.WriteInt(noClamp ? 1 : 0) && f.WriteInt(noYZCheck ? 1 : 0) && f.WriteInt(noToolLimit ? 1 : 0) &&
           f.WriteInt(pathPrecision);
}

bool TAVCoreSetting::LoadObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVObject::LoadObjectDataPart(f));
    std::int32_t id = 0;
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!f.ReadInt(id) || id != TAVObjectIds::kCoreSetting || !f.ReadInt(version) || !f.ReadInt(machineId) ||
        !f.ReadInt(spindleId) || !f.ReadInt(rotationUnitId) || !f.ReadInt(atcId) || !f.ReadInt(atcStock) ||
        !f.ReadInt(tableId) || !f.ReadInt(count))
        return false;
    if (count > 2) {
        std::int32_t a = 0, b = 0, c = 0;
        if (!f.ReadInt(a) || !f.ReadInt(b) || !f.ReadInt(c))
            return false;
        noClamp = a != 0;
        noYZCheck = b != 0;
        noToolLimit = c != 0;
        count -= 3;
    }
    if (count > 0) {
        if (!f.ReadInt(pathPrecision))
            return false;
        --count;
    }
    for (; count > 0; --count) {
        std::int32_t ignored = 0;
        if (!f.ReadInt(ignored))
            return false;
    }
    return true;
}
