// Writes the databases an installation ships: "butilin.dbt" with the 16 built-in materials and
// reference tools of every type, and one "<machine>.dbc" of built-in cutting conditions per
// machine of the built-in table and per further machine the machine-information library lists
// (when it lies beside this program). The values are a small table of our own: per material a class
// of hardness, per class and tool type the cutting values, scaled by the tool's diameter and
// limited by the machine's spindle and feed.
//   Usage: carvona-make-databases <output folder>
#include "conddb/BuiltinMaterials.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/MachineTable.h"
#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitWriteFailed = 2;

/// Hardness class of each built-in material, in table order: 0 foams and waxes, 1 woods and
/// soft resins, 2 hard plastics and plaster, 3 metals.
constexpr int kMaterialClass[16] = {0, 1, 1, 1, 2, 0, 0, 1, 0, 2, 2, 2, 2, 2, 3, 3};
/// Material level per class: machines of a lower level do not offer the material.
constexpr int kClassLevel[4] = {100, 100, 100, 200};

struct ReferenceTool {
    const char* name;
    std::int32_t type;
    double diameterMm;
    double tipRadiusMm;
    double tipAngleDeg;
};

constexpr ReferenceTool kReferenceTools[] = {
    {"フラット 1mm", CTAVdbTool::kFlat, 1.0, 0.0, 0.0},
    {"フラット 3mm", CTAVdbTool::kFlat, 3.0, 0.0, 0.0},
    {"フラット 6mm", CTAVdbTool::kFlat, 6.0, 0.0, 0.0},
    {"ボール 1mm", CTAVdbTool::kBall, 1.0, 0.5, 0.0},
    {"ボール 3mm", CTAVdbTool::kBall, 3.0, 1.5, 0.0},
    {"ボール 6mm", CTAVdbTool::kBall, 6.0, 3.0, 0.0},
    {"ラディアス 6mm R1", CTAVdbTool::kCornerRadius, 6.0, 1.0, 0.0},
    {"コニカル 3mm 30°", CTAVdbTool::kTapered, 3.0, 0.0, 15.0},
    {"ドリル 2mm", CTAVdbTool::kDrill, 2.0, 0.0, 0.0},
    {"ドリル 3mm", CTAVdbTool::kDrill, 3.0, 0.0, 0.0},
};

/// Per class: roughing feed (mm/min), spindle rpm, step down and step over as fractions of the
/// diameter, roughing allowance (mm), drilling feed.
struct ClassValues {
    double feed;
    std::int32_t rev;
    double stepDownRate;
    double stepOverRate;
    double allowanceMm;
    double drillFeed;
};

constexpr ClassValues kClassValues[4] = {
    {1200.0, 8000, 1.0, 0.5, 0.3, 300.0},
    {800.0, 10000, 0.5, 0.4, 0.3, 200.0},
    {400.0, 12000, 0.25, 0.3, 0.2, 100.0},
    {120.0, 12000, 0.1, 0.2, 0.1, 40.0},
};

CTAVdbCondition::ConditionValue roughing(const ClassValues& v, const ReferenceTool& tool, double maxFeed,
                                         std::int32_t maxRev)
{
    CTAVdbCondition::ConditionValue value;
    value.m_lfFeed = std::min(v.feed * std::min(tool.diameterMm / 3.0, 2.0), maxFeed);
    value.m_nRev = std::min(v.rev, maxRev);
    value.m_lfStepDown = v.stepDownRate * tool.diameterMm;
    value.m_lfStepOver = v.stepOverRate * tool.diameterMm;
    value.m_lfAllowance = v.allowanceMm;
    return value;
}

/// What the conditions of a machine are limited by.
struct MachineLimits {
    std::string name;
    /// 0: unknown.
    double maxFeedMmPerMin = 0.0;
    std::int32_t maxRevRpm = 0;
};

MachineLimits builtinLimits(const conddb::MachineRow& machine)
{
    MachineLimits limits{machine.name, machine.infoValue[0] > 0.0 ? conddb::maxFeedMmPerMin(machine) : 0.0, 0};
    for (const conddb::SpindleRow& spindle : conddb::spindleRows()) {
        if (spindle.id != 0 && spindle.machineId == machine.id)
            limits.maxRevRpm = std::max(limits.maxRevRpm, spindle.upperSpeedRpm);
    }
    return limits;
}

/// The machines the machine-information library lists beside those of the built-in table: the
/// program loads a machine's conditions by its name, so each one needs its file. None when the
/// library is not there.
std::vector<MachineLimits> libraryMachines()
{
    using EnumFn = std::int32_t (*)(std::int32_t, std::int32_t*);
    using NameFn = std::int32_t (*)(std::int32_t, char*);
    using InfoFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*, double*, double*, double*, double*);
    using EnumSpindleFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t*);
    using SpindleFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*, double*);
    static platform::DynamicLibrary library;
    std::vector<MachineLimits> machines;
    if (!library.load("TAVext.dll"))
        return machines;
    const auto enumMachine = library.function<EnumFn>("EnumMachine");
    const auto machineName = library.function<NameFn>("GetMachineName");
    const auto machineInfo = library.function<InfoFn>("GetMachineInfo");
    const auto enumSpindle = library.function<EnumSpindleFn>("EnumSpindle");
    const auto spindleInfo = library.function<SpindleFn>("GetSpindleInfo");
    if (enumMachine == nullptr || machineName == nullptr || machineInfo == nullptr || enumSpindle == nullptr ||
        spindleInfo == nullptr)
        return machines;
    constexpr std::int32_t kCapacity = 50;
    std::int32_t ids[kCapacity] = {};
    const std::int32_t count = std::min(enumMachine(kCapacity, ids), kCapacity);
    for (std::int32_t i = 0; i < count; ++i) {
        char name[128] = {};
        std::int32_t level = 0;
        double minFeed = 0.0, resolution = 0.0, stroke[3] = {};
        MachineLimits limits;
        if (machineName(ids[i], name) != 0 ||
            machineInfo(ids[i], 0, &level, &minFeed, &limits.maxFeedMmPerMin, &resolution, stroke) != 0)
            continue;
        limits.name = name;
        for (std::int32_t units = 0; units < 4; ++units) {
            std::int32_t spindles[kCapacity] = {};
            const std::int32_t n = std::min(enumSpindle(ids[i], units, kCapacity, spindles), kCapacity);
            for (std::int32_t k = 0; k < n; ++k) {
                std::int32_t lowest = 0, highest = 0;
                double toolLimit = 0.0;
                if (spindleInfo(spindles[k], name, &lowest, &highest, &toolLimit) == 0)
                    limits.maxRevRpm = std::max(limits.maxRevRpm, highest);
            }
        }
        machines.push_back(limits);
    }
    return machines;
}

bool writeMachine(const MachineLimits& machine, const std::vector<CTAVdbTool>& tools,
                  const std::vector<CTAVdbMaterial>& materials, const std::filesystem::path& folder)
{
    const std::int32_t maxRev = machine.maxRevRpm > 0 ? machine.maxRevRpm : 6500;
    const double maxFeed = machine.maxFeedMmPerMin > 0.0 ? machine.maxFeedMmPerMin : 1000.0;
    CTAVdbCuttingDB db;
    for (std::size_t m = 0; m < materials.size(); ++m) {
        const ClassValues& values = kClassValues[kMaterialClass[m]];
        for (std::size_t t = 0; t < tools.size(); ++t) {
            const ReferenceTool& reference = kReferenceTools[t];
            CTAVdbCondition condition;
            condition.m_aKey = CTAVdbConditionKey(tools[t].m_uuid, materials[m].m_uuid);
            auto& rough = condition.m_aValue[CTAVdbCondition::kRoughing];
            auto& finish = condition.m_aValue[CTAVdbCondition::kFinishing];
            auto& drill = condition.m_aValue[CTAVdbCondition::kDrilling];
            if (reference.type == CTAVdbTool::kDrill) {
                drill.m_lfFeed = std::min(values.drillFeed, maxFeed);
                drill.m_nRev = std::min(values.rev, maxRev);
                drill.m_lfStepDown = reference.diameterMm;
                drill.m_nStayatHoleBottom = 0;
            } else {
                rough = roughing(values, reference, maxFeed, maxRev);
                finish = rough;
                finish.m_lfStepDown = rough.m_lfStepDown / 2.0;
                finish.m_lfStepOver = std::max(0.05, rough.m_lfStepOver / 4.0);
                finish.m_lfAllowance = 0.0;
            }
            (void)db.AddNewCondition(condition);
        }
    }
    const std::string file = (folder / (machine.name + ".dbc")).string();
    return db.SaveCondition(0, file.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return kExitUsage;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    CTAVdbCuttingDB db;
    std::vector<CTAVdbMaterial> materials;
    std::int32_t index = 1;
    for (const conddb::BuiltinMaterial& builtin : conddb::builtinMaterials()) {
        CTAVdbMaterial material;
        (void)platform::Guid::fromRpcString(builtin.guid, material.m_uuid);
        material.m_strName = builtin.text;
        material.m_nLevel = kClassLevel[kMaterialClass[index - 1]];
        material.m_nGuidMatrial = index++;
        material.m_uuidBaseMaterial = material.m_uuid;
        (void)db.AddMaterial(material);
        materials.push_back(material);
    }
    std::vector<CTAVdbTool> tools;
    for (const ReferenceTool& reference : kReferenceTools) {
        CTAVdbTool tool;
        // Fixed GUIDs, so that every build ships the same reference tools.
        const std::string guid = "5ca7b0a0-0000-4000-8000-" +
                                 std::string(12 - std::to_string(tools.size() + 1).size(), '0') +
                                 std::to_string(tools.size() + 1);
        (void)platform::Guid::fromRpcString(guid, tool.m_uuid);
        tool.m_strName = reference.name;
        tool.m_nLevel = 100;
        tool.m_nReferenceTool = 1;
        tool.m_nType = reference.type;
        tool.m_nMaterial = 1;
        tool.m_lfDiameter = reference.diameterMm;
        tool.m_lfBladeLength = 3.0 * reference.diameterMm;
        tool.m_lfTipRadius = reference.tipRadiusMm;
        tool.m_lfTipAngle = reference.tipAngleDeg;
        (void)db.AddNewTool(tool, /*addToMyTools=*/false);
        tools.push_back(tool);
    }
    const std::string toolsFile = (folder / "butilin.dbt").string();
    if (!db.SaveToolAndMaterial(0, toolsFile.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", toolsFile.c_str());
        return kExitWriteFailed;
    }
    std::vector<MachineLimits> machines;
    for (const conddb::MachineRow& machine : conddb::machineRows()) {
        if (machine.id == 0)
            break;
        machines.push_back(builtinLimits(machine));
    }
    for (MachineLimits& machine : libraryMachines()) {
        const bool known = std::any_of(machines.begin(), machines.end(),
                                       [&machine](const MachineLimits& m) { return m.name == machine.name; });
        if (!known)
            machines.push_back(std::move(machine));
    }
    for (const MachineLimits& machine : machines) {
        if (!writeMachine(machine, tools, materials, folder)) {
            std::fprintf(stderr, "cannot write the conditions of %s\n", machine.name.c_str());
            return kExitWriteFailed;
        }
    }
    return kExitOk;
}
