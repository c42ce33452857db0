// The exported machine-information functions over the built-in machine table. Every lookup walks
// a table in order and stops at its closing row (id 0 or less).
#include "conddb/MachineInfo.h"

#include "conddb/MachineTable.h"

#include <cstring>

using namespace conddb;

namespace {

template <typename Row> const Row* findRow(std::span<const Row> rows, std::int32_t id)
{
    for (const Row& row : rows) {
        // Tested before the id is compared, so a search for id 0 ends here with null instead of
        // returning the closing row.
        if (row.id <= 0)
            break;
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

template <typename Row> const Row* findFirstOfMachine(std::span<const Row> rows, std::int32_t machineId)
{
    for (const Row& row : rows) {
        if (row.id <= 0)
            break;
        // The first match in table order wins, so row order decides which unit a machine reports.
        // Closing rows carry machine id 0, and the test above keeps them from matching.
        if (row.machineId == machineId)
            return &row;
    }
    return nullptr;
}

const MachineRow* findEnabledMachine(std::int32_t id)
{
    const MachineRow* row = findRow(machineRows(), id);
    // A disabled machine is answered exactly like an unknown one: id 5 has a row, but its enabled
    // flag is 0, so the result is null.
    return row != nullptr && row->enabled != 0 ? row : nullptr;
}

void copyName(char* out, const char* name)
{
    std::strcpy(out, name);
}

} // namespace

extern "C" {

std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[])
{
    std::int32_t written = 0;
    std::int32_t position = 0;
    for (const MachineRow& row : machineRows()) {
        if (row.id <= 0)
            break;
        if (row.enabled != 0) {
            // The capacity bounds the row position, not the count written: a disabled row
            // before an enabled one takes a place too.
            if (position >= capacity)
                break;
            ids[written++] = row.id;
        }
        // Counts disabled rows too. With capacity 6, machines 1 to 4 take positions 0 to 3,
        // disabled machine 5 takes 4 and machine 6 takes 5; machine 7 at position 6 ends the loop,
        // and five ids are returned. Listing all six enabled machines takes a capacity of 7.
        ++position;
    }
    return written;
}

std::int32_t GetMachineName(std::int32_t id, char* name)
{
    const MachineRow* row = findEnabledMachine(id);
    // The name is written on failure too, so `name` must point to a buffer whatever the id.
    copyName(name, row != nullptr ? row->name : "");
    return row != nullptr ? 0 : -1;
}

std::int32_t GetMachineInfo(std::int32_t id, std::int32_t /*ignored*/, std::int32_t* infoInteger, double* infoValue1,
                            double* infoValue2, double* infoValue3, double range[3])
{
    const MachineRow* row = findEnabledMachine(id);
    if (row == nullptr)
        return -1;
    *infoInteger = row->infoInteger;
    *infoValue1 = row->infoValue[0];
    *infoValue2 = row->infoValue[1];
    *infoValue3 = row->infoValue[2];
    for (int axis = 0; axis < 3; ++axis)
        range[axis] = row->rangeMm[axis];
    return 0;
}

std::int32_t GetMachineOption(std::int32_t id)
{
    const MachineRow* row = findEnabledMachine(id);
    // 0 has two meanings: machine 1 has no options, machine 5 is disabled, and both give 0.
    return row != nullptr ? row->optionBits : 0;
}

std::int32_t IsEnableCommunication(std::int32_t id)
{
    const MachineRow* row = findEnabledMachine(id);
    return row != nullptr ? row->communication : 0;
}

std::int32_t EnumSpindle(std::int32_t machineId, std::int32_t combination, std::int32_t capacity, std::int32_t ids[])
{
    std::int32_t count = 0;
    // Walks the spindle table without consulting the machine table, which is why disabled machine
    // 5 still yields its spindles 5 and 6 for combination 0.
    for (const SpindleRow& row : spindleRows()) {
        if (row.id <= 0)
            break;
        if (row.machineId != machineId)
            continue;
        bool offered = false;
        // Bounded by the row's own count because the unused places of `combinations` are zero, and
        // 0 is itself a valid combination.
        for (std::int32_t i = 0; i < row.combinationCount; ++i)
            offered = offered || row.combinations[i] == combination;
        if (!offered)
            continue;
        if (count < capacity)
            ids[count] = row.id;
        // Counted even when there was no room. Machine 6 with combination 0 and capacity 1 stores
        // id 7 and returns 2, so a caller must not read as many ids as the result says without
        // checking it against its capacity.
        ++count;
    }
    return count;
}

std::int32_t GetSpindleInfo(std::int32_t id, char* name, std::int32_t* lowerSpeed, std::int32_t* upperSpeed,
                            double* toolLimit)
{
    const SpindleRow* row = findRow(spindleRows(), id);
    if (row == nullptr) {
        // On an unknown id the name is emptied, while the speeds and the tool limit keep what the
        // caller had in them.
        copyName(name, "");
        return -1;
    }
    copyName(name, row->name);
    *lowerSpeed = row->lowerSpeedRpm;
    *upperSpeed = row->upperSpeedRpm;
    *toolLimit = row->toolLimitMm;
    return 0;
}

std::int32_t GetRotationUnitOption(std::int32_t machineId)
{
    const RotaryUnitRow* row = findFirstOfMachine(rotaryUnitRows(), machineId);
    // 0 cannot be mistaken for a unit, since a row with id 0 closes the table.
    return row != nullptr ? row->id : 0;
}

std::int32_t GetRotationUnitInfo(std::int32_t id, char* name, std::uint8_t* unitFlag, double range[3])
{
    // Takes the unit's id, not the machine's: GetRotationUnitOption() gives 3 for machine 6, and 3
    // is what belongs here. Its answer 0 leads to -1.
    const RotaryUnitRow* row = findRow(rotaryUnitRows(), id);
    if (row == nullptr) {
        copyName(name, "");
        return -1;
    }
    copyName(name, row->name);
    *unitFlag = row->unitFlag;
    for (int axis = 0; axis < 3; ++axis)
        range[axis] = row->rangeMm[axis];
    return 0;
}

std::int32_t GetATCOption(std::int32_t machineId)
{
    const ToolChangerRow* row = findFirstOfMachine(toolChangerRows(), machineId);
    return row != nullptr ? row->id : 0;
}

std::int32_t GetATCInfo(std::int32_t id, char* name, std::int32_t* count, std::int32_t values[])
{
    const ToolChangerRow* row = findRow(toolChangerRows(), id);
    if (row == nullptr) {
        copyName(name, "");
        return -1;
    }
    copyName(name, row->name);
    *count = row->valueCount;
    // Copies just the values in use: tool changer 1 sets the count to 2 and writes 4 and 8,
    // leaving later places of the caller's array alone.
    for (std::int32_t i = 0; i < row->valueCount; ++i)
        values[i] = row->values[i];
    return 0;
}

} // extern "C"
