// The machine-information functions of TAVDB, exported by name with C linkage over the built-in
// machine table. Ids are looked up in table order up to each table's closing row. Names are
// copied with their terminating zero; the caller provides room for the longest name of the table
// (kMachineInfoNameSize bytes are always enough).
#pragma once

#include <cstdint>

/// Bytes that hold any name of the machine table with its terminating zero.
inline constexpr int kMachineInfoNameSize = 32;

extern "C" {

/// Writes the ids of the enabled machines to `ids`; stops at the first enabled row whose
/// position in the table (disabled rows counted) is not below `capacity`. Returns how many.
std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[]);
/// 0 and the name of the enabled machine `id`; otherwise -1 and an empty name.
std::int32_t GetMachineName(std::int32_t id, char* name);
/// 0 and the information of the enabled machine `id` (`ignored` is not used; `range` X, Y, Z in
/// mm); otherwise -1 and the outputs untouched.
std::int32_t GetMachineInfo(std::int32_t id, std::int32_t ignored, std::int32_t* infoInteger, double* infoValue1,
                            double* infoValue2, double* infoValue3, double range[3]);
/// The option bits of the enabled machine `id` (1 rotary unit, 2 tool changer), else 0.
std::int32_t GetMachineOption(std::int32_t id);
/// The communication flag (0 or 1) of the enabled machine `id`, else 0.
std::int32_t IsEnableCommunication(std::int32_t id);
/// Counts the spindles of `machineId` offered with `combination`, writing their ids while the
/// count is below `capacity`. The count can exceed the capacity. Disabled machines count too.
std::int32_t EnumSpindle(std::int32_t machineId, std::int32_t combination, std::int32_t capacity, std::int32_t ids[]);
/// 0 and the spindle's name, speeds (rpm) and tool limit (mm); otherwise -1 and an empty name.
std::int32_t GetSpindleInfo(std::int32_t id, char* name, std::int32_t* lowerSpeed, std::int32_t* upperSpeed,
                            double* toolLimit);
/// The id of the first rotary unit of `machineId`, 0 when there is none.
std::int32_t GetRotationUnitOption(std::int32_t machineId);
/// 0 and the unit's name, flag and range (mm); otherwise -1 and an empty name.
std::int32_t GetRotationUnitInfo(std::int32_t id, char* name, std::uint8_t* unitFlag, double range[3]);
/// The id of the first tool changer of `machineId`, 0 when there is none.
std::int32_t GetATCOption(std::int32_t machineId);
/// 0, the tool changer's name, its value count and that many values; otherwise -1 and an empty
/// name.
std::int32_t GetATCInfo(std::int32_t id, char* name, std::int32_t* count, std::int32_t values[]);

} // extern "C"
