// Cutting conditions for tools the user adds: copied from a shipped tool of the same shape and
// diameter, interpolated in the diameter between the two nearest shipped tools of that shape, or
// copied from the nearest one, then clamped to the new tool's geometry. The same rules complete
// the conditions a machine's database lacks for the listed tools and materials. Works on the
// tool and material lists of the editor that owns it; writes only through the databases.
#pragma once

#include "conddb/CTAVdbCondition.h"
#include "conddb/CTAVdbConditionKey.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/TAVdbToolInfo.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CTAVdbCuttingDB;

/// The conditions of one database, found by (tool, material): through a table built once
/// (`Indexed`), or by the database's own scan per key (`Linear`, the plain twin the completion
/// is checked and measured against). Conditions added through it are found afterwards.
class ConditionLookup {
public:
    enum class Mode { Linear, Indexed };
    ConditionLookup(CTAVdbCuttingDB& db, Mode mode);

    /// The first condition stored for the pair, deleted ones included.
    bool Find(const platform::Guid& tool, const platform::Guid& material, CTAVdbCondition& found) const;
    /// Whether a condition is stored for the pair.
    [[nodiscard]] bool Has(const platform::Guid& tool, const platform::Guid& material) const;
    /// Appends `condition` to the database.
    void Add(const CTAVdbCondition& condition);

private:
    struct KeyHash {
        std::size_t operator()(const CTAVdbConditionKey& key) const noexcept;
    };
    CTAVdbCuttingDB& m_db;
    Mode m_mode;
    /// The database's conditions stay where they are; those added through here are kept here
    /// too, since the database stores a copy of its own.
    std::unordered_map<CTAVdbConditionKey, const CTAVdbCondition*, KeyHash> m_index;
    std::deque<CTAVdbCondition> m_added;
};

/// What a machine can carry: its level and the largest tool diameter of its (last) spindle.
struct MachineToolLimits {
    std::int32_t level = 0;
    double spindleDiameterMm = 0.0;
};

/// Reads the limits of `machineId` from the machine-information library; nothing when the
/// library, an entry point, the machine or a spindle is missing.
[[nodiscard]] std::optional<MachineToolLimits> ReadMachineToolLimits(std::int32_t machineId);

/// Machines whose conditions for large tools follow their own stored ones (the others take
/// those of the largest reference tool below a quarter inch).
[[nodiscard]] bool KeepsOwnLargeToolConditions(std::int32_t machineId);

class ToolConditionDeriver {
public:
    /// Where the derivation runs: the tool dialog bounds its sources by a diameter ceiling and
    /// also caps the drilling step-over; the wizard's My Tools page does neither.
    enum class Host { ToolDialog, WizardPage };
    /// A database of another machine, by the machine's id.
    struct MachineDB {
        std::int32_t machineId = 0;
        CTAVdbCuttingDB* db = nullptr;
    };

    /// Diameter (mm) from which a tool counts as large.
    static constexpr double kLargeToolMm = 6.355;
    /// Reference tools below this diameter (mm) serve large tools.
    static constexpr double kSmallToolMm = 6.354;
    /// Diameters closer than this are equal.
    static constexpr double kSameDiameterMm = 1e-7;
    /// Fields whose two ends differ by less than this are not interpolated.
    static constexpr double kSameValue = 1e-7;

    /// `ceilingMm` is the tool dialog's diameter ceiling (none on the wizard page). The lists
    /// must outlive the deriver; the new tool is the last listed tool.
    ToolConditionDeriver(const std::vector<TAVdbToolInfo>& tools, const std::vector<CTAVdbMaterial>& materials,
                         Host host, std::optional<double> ceilingMm);

    // ---- Conditions of a newly registered tool (the last listed) ----

    /// From a reference tool of the same diameter, else from the neighbours.
    void DeriveConditions(CTAVdbCuttingDB& db) const;
    /// The same for every other machine's database, with the large-tool rule.
    void DeriveConditionsForOtherMachines(const std::vector<MachineDB>& machines, std::int32_t configuredId) const;
    /// Copies the conditions of the tool in row `source` for every material it has one for.
    void CopyToolConditions(int source, CTAVdbCuttingDB& db) const;
    void CopyToolConditionsToOtherMachines(int source, const std::vector<MachineDB>& machines) const;
    /// Interpolates between the tools in rows `low` and `high` for every material.
    void InterpolateToolConditions(int low, int high, CTAVdbCuttingDB& db) const;
    void DeriveFromNeighbours(CTAVdbCuttingDB& db) const;
    void CopyFromLargestSmallTool(CTAVdbCuttingDB& db) const;
    /// Step-downs to the blade length, step-overs to the diameter (a conical tool's tip width).
    void ClampConditionToTool(CTAVdbCondition& condition, const TAVdbToolInfo& tool) const;

    // ---- Completion of a machine's database ----

    /// Adds a condition for every listed pair the database lacks and the machine can use.
    /// Returns the number added.
    int CompleteMissingConditions(CTAVdbCuttingDB& db, const std::optional<MachineToolLimits>& machine,
                                  ConditionLookup::Mode mode = ConditionLookup::Mode::Indexed) const;
    [[nodiscard]] bool IsToolUsableOnMachine(int material, int tool, const MachineToolLimits& machine) const;

    /// The tool class a tool's conditions are sought in: a radius tool counts as straight.
    [[nodiscard]] static std::int32_t TypeClass(std::int32_t type);
    /// The interpolation of one material's condition between a lower tool (diameter `lowMm`)
    /// and an upper one (`upper`, absent when it has none) at `diameterMm`: each interpolated
    /// field of the roughing and finishing sets and the drilling feed, speed, step-down and
    /// dwell; speeds and dwell cut toward zero; every other field 0.
    static void InterpolateSets(const CTAVdbCondition& lower, const CTAVdbCondition* upper, double lowMm, double highMm,
                                double diameterMm, CTAVdbCondition& out);

private:
    [[nodiscard]] const TAVdbToolInfo& newTool() const { return m_tools.back(); }
    [[nodiscard]] bool isCandidate(const TAVdbToolInfo& tool, std::int32_t typeClass) const;
    [[nodiscard]] int sameDiameterSource() const;
    /// Lower (largest below, under the ceiling when `useCeiling`) and upper (smallest above)
    /// candidates of the class around `diameterMm`; -1 when there is none.
    void findNeighbours(std::int32_t typeClass, double diameterMm, bool useCeiling, int& low, int& high) const;
    [[nodiscard]] platform::Guid lookupMaterial(const CTAVdbMaterial& material) const;
    bool deriveMissing(int material, int tool, ConditionLookup& lookup) const;
    bool copyMaterialCondition(int source, int material, int tool, const ConditionLookup& lookup,
                               CTAVdbCondition& out) const;

    const std::vector<TAVdbToolInfo>& m_tools;
    const std::vector<CTAVdbMaterial>& m_materials;
    Host m_host;
    std::optional<double> m_ceilingMm;
};
