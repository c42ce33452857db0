// Stand-in for the outside machine-information library: its entries answer from the rows of
// MachineCatalogue.cpp. Names are copied into the caller's 128-byte buffers.
#include "standins/TAVext/MachineCatalogue.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace {

using namespace tavext;

constexpr std::size_t kNameBufferSize = 128;
constexpr std::int32_t kRotaryUnitCapacity = 20;
constexpr std::int32_t kMaxMagazineSizes = 10;
constexpr const char* kMaker = "Velmor ";

void copyName(char* out, const char* name)
{
    if (out == nullptr)
        return;
    std::strncpy(out, name != nullptr ? name : "", kNameBufferSize - 1);
    out[kNameBufferSize - 1] = '\0';
}

template <typename Row> const Row* findRow(std::span<const Row> rows, std::int32_t id)
{
    for (const Row& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

template <typename Row> bool mountedOn(const Row& row, std::int32_t machineId)
{
    return machineId != 0 && (row.machineIds[0] == machineId || row.machineIds[1] == machineId);
}

const MachineModel* findMachine(std::int32_t id)
{
    return findRow(machineModels(), id);
}

const MachineModel* findMachineByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const MachineModel& row : machineModels()) {
        if (std::strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

/// The range `unit` holds, its height kept within the Z travel of every machine it is mounted on:
/// the work turns under the spindle. Its length and width are the unit's own.
void heldRange(const RotaryUnit& unit, double range[3])
{
    for (int i = 0; i < 3; ++i)
        range[i] = unit.strokeMm[i];
    for (std::int32_t machineId : unit.machineIds) {
        if (const MachineModel* machine = findMachine(machineId); machine != nullptr && machine->strokeMm[2] < range[2])
            range[2] = machine->strokeMm[2];
    }
}

} // namespace

extern "C" {

std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[])
{
    std::int32_t count = 0;
    for (const MachineModel& row : machineModels()) {
        if (count >= capacity)
            break;
        ids[count++] = row.id;
    }
    return count;
}

std::int32_t GetMachineName(std::int32_t id, char* name)
{
    const MachineModel* row = findMachine(id);
    copyName(name, row != nullptr ? row->name : "");
    return row != nullptr ? 0 : -1;
}

std::int32_t GetMachineIdFromName(const char* name)
{
    const MachineModel* row = findMachineByName(name);
    return row != nullptr ? row->id : 0;
}

/// A machine's printer driver is named by the maker and the model ("Velmor Cedar"); the model
/// alone is taken too. A file-output machine has no driver.
std::int32_t GetMachineIdFromDriverName(const char* driverName)
{
    if (driverName == nullptr)
        return 0;
    const char* model = driverName;
    if (std::strncmp(driverName, kMaker, std::strlen(kMaker)) == 0)
        model += std::strlen(kMaker);
    const MachineModel* row = findMachineByName(model);
    return row != nullptr && !row->fileOutput ? row->id : 0;
}

std::int32_t GetMachineInfo(std::int32_t id, std::int32_t /*optionSet*/, std::int32_t* level, double* minFeed,
                            double* maxFeed, double* resolution, double stroke[3])
{
    const MachineModel* row = findMachine(id);
    if (row == nullptr)
        return -1;
    *level = row->level;
    // The callers take feeds in mm/min.
    *minFeed = row->minFeedMmPerS * 60.0;
    *maxFeed = row->maxFeedMmPerS * 60.0;
    *resolution = row->resolutionMm;
    for (int i = 0; i < 3; ++i)
        stroke[i] = row->strokeMm[i];
    return 0;
}

std::int32_t GetMachineOption(std::int32_t id)
{
    const MachineModel* row = findMachine(id);
    return row != nullptr ? row->optionBits : 0;
}

bool IsEnableWorkSense(std::int32_t id)
{
    const MachineModel* row = findMachine(id);
    return row != nullptr && row->workSense;
}

bool IsFileOutput(std::int32_t id)
{
    const MachineModel* row = findMachine(id);
    return row != nullptr && row->fileOutput;
}

std::int32_t EnumSpindle(std::int32_t machineId, std::int32_t option, std::int32_t capacity, std::int32_t ids[])
{
    std::int32_t count = 0;
    for (const SpindleUnit& row : spindleUnits()) {
        if (row.machineId != machineId)
            continue;
        for (std::int32_t c = 0; c < row.combinationCount; ++c) {
            if (row.combinations[c] == option) {
                if (count < capacity)
                    ids[count] = row.id;
                ++count;
                break;
            }
        }
    }
    return count;
}

std::int32_t GetSpindleInfo(std::int32_t id, char* name, std::int32_t* minSpeed, std::int32_t* maxSpeed,
                            double* toolLimit)
{
    const SpindleUnit* row = findRow(spindleUnits(), id);
    copyName(name, row != nullptr ? row->name : "");
    if (row == nullptr)
        return -1;
    *minSpeed = row->minSpeedRpm;
    *maxSpeed = row->maxSpeedRpm;
    *toolLimit = row->toolLimitMm;
    return 0;
}

std::int32_t EnumTable(std::int32_t machineId, std::int32_t capacity, std::int32_t ids[])
{
    std::int32_t count = 0;
    for (const MachineTable& row : machineTables()) {
        if (mountedOn(row, machineId) && count < capacity)
            ids[count++] = row.id;
    }
    return count;
}

std::int32_t GetTableStroke(std::int32_t table, std::int32_t /*rotationUnit*/, std::int32_t /*atc*/, char* name,
                            double stroke[3], double* furtherValue)
{
    const MachineTable* row = findRow(machineTables(), table);
    copyName(name, row != nullptr ? row->name : "");
    if (row == nullptr)
        return -1;
    for (int i = 0; i < 3; ++i)
        stroke[i] = row->strokeMm[i];
    *furtherValue = 0.0;
    return 0;
}

std::int32_t EnumRotationUnit(std::int32_t machineId, std::int32_t ids[])
{
    std::int32_t count = 0;
    for (const RotaryUnit& row : rotaryUnits()) {
        if (mountedOn(row, machineId) && count < kRotaryUnitCapacity)
            ids[count++] = row.id;
    }
    return count;
}

/// The machine's first rotary unit, 0 when it takes none.
std::int32_t GetRotationUnitOption(std::int32_t machineId)
{
    for (const RotaryUnit& row : rotaryUnits()) {
        if (mountedOn(row, machineId))
            return row.id;
    }
    return 0;
}

/// The machine's tool changer, 0 when it takes none.
std::int32_t GetATCOption(std::int32_t machineId)
{
    for (const ToolChanger& row : toolChangers()) {
        if (row.machineId == machineId)
            return row.id;
    }
    return 0;
}

std::int32_t GetRotationUnitInfoEx(std::int32_t id, char* name, bool* cylinderStock, double stroke[3],
                                   double* furtherValue, double clamp[2], bool* strokeApplies)
{
    const RotaryUnit* row = findRow(rotaryUnits(), id);
    copyName(name, row != nullptr ? row->name : "");
    if (row == nullptr)
        return -1;
    *cylinderStock = row->cylinderStock;
    heldRange(*row, stroke);
    *furtherValue = 0.0;
    clamp[0] = row->clampMm[0];
    clamp[1] = row->clampMm[1];
    *strokeApplies = row->strokeApplies;
    return 0;
}

/// A cylinder on a rotary unit turns: it must fit within the circle the unit's Y and Z range
/// leave. A block unit clamps the block for each side, so its Y and Z limits stand apart.
std::int32_t GetYZSizeRotationUnit(std::int32_t id, bool* circular, double* zLimit, double* yLimit,
                                   double* furtherValue, double* size)
{
    const RotaryUnit* row = findRow(rotaryUnits(), id);
    if (row == nullptr)
        return -1;
    double range[3] = {};
    heldRange(*row, range);
    *circular = row->cylinderStock;
    *yLimit = range[1];
    *zLimit = range[2];
    *furtherValue = 0.0;
    *size = range[1] < range[2] ? range[1] : range[2];
    return 0;
}

std::int32_t GetLimitDepth(std::int32_t id, double* depth)
{
    if (findRow(rotaryUnits(), id) == nullptr)
        return -1;
    *depth = 0.0;
    return 0;
}

std::int32_t GetATCInfo(std::int32_t id, char* name, std::int32_t* count, std::int32_t sizes[])
{
    const ToolChanger* row = findRow(toolChangers(), id);
    copyName(name, row != nullptr ? row->name : "");
    if (row == nullptr)
        return -1;
    *count = row->sizeCount < kMaxMagazineSizes ? row->sizeCount : kMaxMagazineSizes;
    for (std::int32_t i = 0; i < *count; ++i)
        sizes[i] = row->sizes[i];
    return 0;
}

} // extern "C"
