// The machine models TAVDB knows, with their spindles, rotary axis units and automatic tool
// changers: a fixed table, read by the exported machine-information functions and by whatever
// else must answer from the same rows. Each table ends with a row whose id is 0.
#pragma once

#include <cstdint>
#include <span>

namespace conddb {

/// Option bits of a machine.
inline constexpr std::int32_t kOptionRotaryUnit = 1;
inline constexpr std::int32_t kOptionToolChanger = 2;

struct MachineRow {
    std::int32_t id;
    const char* name;
    /// Only enabled rows are visible to the machine functions.
    std::uint8_t enabled;
    std::uint8_t communication;
    std::int32_t infoInteger;
    std::int32_t optionBits;
    /// The fastest and the slowest feed in mm/s, and the resolution in mm per machine step.
    double infoValue[3];
    /// X, Y, Z travel in mm.
    double rangeMm[3];
};

struct SpindleRow {
    std::int32_t id;
    const char* name;
    std::int32_t machineId;
    /// The unit combinations (option bits: 0 none, 1 rotary unit, 2 tool changer, 3 both) with
    /// which the spindle is offered.
    std::int32_t combinationCount;
    std::int32_t combinations[5];
    std::int32_t lowerSpeedRpm;
    std::int32_t upperSpeedRpm;
    /// Largest tool diameter the spindle takes.
    double toolLimitMm;
};

struct RotaryUnitRow {
    std::int32_t id;
    const char* name;
    std::int32_t machineId;
    std::uint8_t unitFlag;
    double rangeMm[3];
};

struct ToolChangerRow {
    std::int32_t id;
    const char* name;
    std::int32_t machineId;
    std::int32_t valueCount;
    std::int32_t values[8];
};

/// A machine's maximum feed in mm/min, as the machine-information calls and the conditions give it.
[[nodiscard]] inline double maxFeedMmPerMin(const MachineRow& row)
{
    return row.infoValue[0] * 60.0;
}

/// The rows, each table closed by its id-0 row.
std::span<const MachineRow> machineRows();
std::span<const SpindleRow> spindleRows();
std::span<const RotaryUnitRow> rotaryUnitRows();
std::span<const ToolChangerRow> toolChangerRows();

} // namespace conddb
