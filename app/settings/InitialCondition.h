// The condition the database recommends for a material and a tool, which the condition editor
// offers as its initial values: a shipped tool's own stored condition, that of a reference tool
// of the same kind and diameter, or one interpolated between the two reference tools whose
// diameters enclose the tool's, clamped to the tool's geometry. Reads the database only.
#pragma once

#include "conddb/CTAVdbCondition.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/TAVdbToolInfo.h"

#include <cstdint>
#include <vector>

class CTAVdbCuttingDB;

/// The initial condition of tool row `tool` and material row `material` on the machine with id
/// `machineId`, keyed by their GUIDs; value sets no source provides stay 0, and so does every
/// value when no reference tool of the tool's class qualifies.
[[nodiscard]] CTAVdbCondition ComputeInitialCondition(const std::vector<TAVdbToolInfo>& tools,
                                                      const std::vector<CTAVdbMaterial>& materials, int tool,
                                                      int material, const CTAVdbCuttingDB& db, std::int32_t machineId);
/// Step-downs to the blade length, allowances to their step-down, step-overs to the diameter
/// (a conical tool's tip width).
void ClampInitialCondition(CTAVdbCondition& condition, const TAVdbToolInfo& tool);
