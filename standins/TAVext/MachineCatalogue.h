// The machine models the stand-in machine-information library knows, with their spindles,
// tables, rotary axis units and tool changers: fixed rows, one table each, read by the library's
// entries. Ids are the library's own; the rows are listed whole in MachineCatalogue.cpp.
#pragma once

#include <cstdint>
#include <span>

namespace tavext {

/// Option bits of a machine.
inline constexpr std::int32_t kOptionRotaryUnit = 1;
inline constexpr std::int32_t kOptionToolChanger = 2;

struct MachineModel {
    std::int32_t id;
    /// The display name; a printer driver names the model as "Velmor <name>".
    const char* name;
    /// The machine has no data path: its command files are written into a folder.
    bool fileOutput;
    /// The machine can measure the stock with its sensor.
    bool workSense;
    /// Materials whose level is above it are not offered.
    std::int32_t level;
    std::int32_t optionBits;
    double maxFeedMmPerS;
    double minFeedMmPerS;
    double resolutionMm;
    /// X, Y, Z travel.
    double strokeMm[3];
};

struct SpindleUnit {
    std::int32_t id;
    const char* name;
    std::int32_t machineId;
    /// The option bits (0 none, 1 rotary unit, 2 tool changer, 3 both) with which it is offered.
    std::int32_t combinationCount;
    std::int32_t combinations[4];
    std::int32_t minSpeedRpm;
    std::int32_t maxSpeedRpm;
    /// Largest tool diameter the spindle takes.
    double toolLimitMm;
};

struct MachineTable {
    std::int32_t id;
    const char* name;
    /// The machines the table is mounted on (0: none).
    std::int32_t machineIds[2];
    double strokeMm[3];
};

struct RotaryUnit {
    std::int32_t id;
    const char* name;
    /// The machines the unit is mounted on (0: none).
    std::int32_t machineIds[2];
    /// The unit takes a cylindrical stock.
    bool cylinderStock;
    /// X, Y, Z range of the work on the unit; with `strokeApplies` it replaces the machine's.
    double strokeMm[3];
    bool strokeApplies;
    /// The two clamp dimensions.
    double clampMm[2];
};

struct ToolChanger {
    std::int32_t id;
    const char* name;
    std::int32_t machineId;
    /// The magazine sizes offered.
    std::int32_t sizeCount;
    std::int32_t sizes[10];
};

std::span<const MachineModel> machineModels();
std::span<const SpindleUnit> spindleUnits();
std::span<const MachineTable> machineTables();
std::span<const RotaryUnit> rotaryUnits();
std::span<const ToolChanger> toolChangers();

} // namespace tavext
