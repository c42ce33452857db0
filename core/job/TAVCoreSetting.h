// The machine configuration a job was prepared for: six machine data values, three expert-mode
// flags and the path precision. The program compares it with its current settings after an open
// to decide whether the processes must be recalculated.
#pragma once

#include "core/TAVObject.h"

#include <cstdint>

class TAVCoreObjectFile;

/// Object id 1010, version 300. Copies copy every member.
class TAVCoreSetting : public TAVObject {
public:
    TAVCoreSetting() = default;
    TAVCoreSetting(const TAVCoreSetting&) = default;
    TAVCoreSetting& operator=(const TAVCoreSetting&) = default;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    /// Needs the id 1010; reads as many of the flags and the precision as the part announces.
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    void SetMachineData(std::int32_t machine, std::int32_t spindle, std::int32_t rotationUnit, std::int32_t atc,
                        std::int32_t atcStock, std::int32_t table);
    void GetMachineData(std::int32_t& machine, std::int32_t& spindle, std::int32_t& rotationUnit, std::int32_t& atc,
                        std::int32_t& atcStock, std::int32_t& table) const;
    [[nodiscard]] std::int32_t GetMachineID() const { return machineId; }
    [[nodiscard]] std::int32_t GetRotationUnitID() const { return rotationUnitId; }
    [[nodiscard]] std::int32_t GetTableID() const { return tableId; }
    /// Expert flags: no clamp, no Y/Z check, no tool limit. Both return true.
    bool SetExpertMode(bool noClamp, bool noYZCheck, bool noToolLimit);
    bool GetExpertMode(bool& noClamp, bool& noYZCheck, bool& noToolLimit) const;
    bool SetPathPrecision(std::int32_t precision);
    bool GetPathPrecision(std::int32_t& precision) const;
    void SetToolDiamRateColCheck(double rate) { toolDiamRateColCheck = rate; }
    [[nodiscard]] double GetToolDiamRateColCheck() const { return toolDiamRateColCheck; }
    /// True only when the given values equal the stored ones. `differences` counts the changed
    /// machine, rotation unit, ATC, ATC stock (only when the stored ATC id is not 0) and table;
    /// a changed spindle makes the result false without counting.
    [[nodiscard]] bool IsResetProcess(std::int32_t machine, std::int32_t spindle, std::int32_t rotationUnit,
                                      std::int32_t atc, std::int32_t atcStock, std::int32_t table,
                                      std::int32_t& differences) const;

private:
    std::int32_t machineId = -1;
    std::int32_t spindleId = -1;
    std::int32_t rotationUnitId = -1;
    std::int32_t atcId = -1;
    std::int32_t atcStock = -1;
    std::int32_t tableId = 0;
    bool noClamp = false;
    bool noYZCheck = false;
    bool noToolLimit = false;
    std::int32_t pathPrecision = 1;
    double toolDiamRateColCheck = 1.0;
};
