// Completing the cutting conditions of the machines' databases, as the first-run wizard does
// after its My Tools page: 300 tools (280 shipped, every one with a condition for each of 30
// materials; 20 of the user's without any) on a machine of level 200 with a 10 mm spindle.
//   CompleteOneMachine/0  the plain twin: the database scanned for every key
//   CompleteOneMachine/1  the condition table built once per database
//   SevenMachines/0       seven machines' databases only loaded from their files and saved
//   SevenMachines/1       the same, completed in between
// The files live in a private temporary data folder.
#include "app/settings/CuttingDBFiles.h"
#include "app/settings/ToolConditionDeriver.h"
#include "app/document/AppRoutines.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "platform/ScratchFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kShippedTools = 280;
constexpr int kUserTools = 20;
constexpr int kMaterials = 30;
constexpr int kMachines = 7;
const MachineToolLimits kMachine{200, 10.0};

/// Tools of every shape with diameters from 0.5 to 12 mm (fixed seed); the user's tools last.
void fillDatabase(CTAVdbCuttingDB& db)
{
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> diameter(0.5, 12.0);
    std::vector<platform::Guid> materials;
    for (int m = 0; m < kMaterials; ++m) {
        CTAVdbMaterial material;
        material.m_strName = "M" + std::to_string(m);
        material.m_nGuidMatrial = m % 7 + 1;
        material.m_nLevel = 100 * (m % 3);
        (void)db.AddMaterial(material);
        materials.push_back(material.m_uuid);
    }
    for (int t = 0; t < kShippedTools + kUserTools; ++t) {
        const bool user = t >= kShippedTools;
        CTAVdbTool tool;
        tool.m_strName = "T" + std::to_string(t);
        tool.m_nType = t % 5;
        tool.m_lfDiameter = diameter(random);
        tool.m_lfBladeLength = 20.0;
        tool.m_lfTipWidth = 0.2;
        tool.m_lfTipAngle = 30.0;
        tool.m_nLevel = 200;
        tool.m_nUserDef = user ? 1 : 0;
        tool.m_nReferenceTool = user ? 0 : 1;
        (void)db.AddNewTool(tool, user);
        if (user)
            continue;
        for (const platform::Guid& material : materials) {
            CTAVdbCondition condition;
            condition.m_aKey = CTAVdbConditionKey(tool.m_uuid, material);
            for (auto& set : condition.m_aValue)
                set = {100.0 * tool.m_lfDiameter, 8000, 1.0, 0.5 * tool.m_lfDiameter, 0.1, 1};
            (void)db.AddNewCondition(condition);
        }
    }
}

struct Lists {
    std::vector<TAVdbToolInfo> tools;
    std::vector<CTAVdbMaterial> materials;
};

Lists listsOf(const CTAVdbCuttingDB& db)
{
    Lists lists;
    (void)db.EnumToolInfo(lists.tools);
    (void)db.EnumMaterialInfo(lists.materials);
    return lists;
}

void CompleteOneMachine(benchmark::State& state)
{
    const auto mode = state.range(0) == 0 ? ConditionLookup::Mode::Linear : ConditionLookup::Mode::Indexed;
    int added = 0;
    // Made and freed outside the timed part.
    std::unique_ptr<CTAVdbCuttingDB> db;
    Lists lists;
    for (auto _ : state) {
        state.PauseTiming();
        db = std::make_unique<CTAVdbCuttingDB>();
        fillDatabase(*db);
        lists = listsOf(*db);
        const ToolConditionDeriver deriver(lists.tools, lists.materials, ToolConditionDeriver::Host::WizardPage,
                                           std::nullopt);
        state.ResumeTiming();
        added = deriver.CompleteMissingConditions(*db, kMachine, mode);
        benchmark::DoNotOptimize(added);
    }
    state.counters["added"] = added;
}
BENCHMARK(CompleteOneMachine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The shared files and seven machines' condition files, written once.
const Lists& machineFiles()
{
    static const Lists lists = [] {
        static const struct Folder {
            fs::path path =
                fs::temp_directory_path() / ("carvona-bench-settings-" + std::to_string(platform::currentProcessId()));
            Folder() { fs::create_directories(path); }
            ~Folder()
            {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        } folder;
        const fs::path& root = folder.path;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("CARVONA_COMMON_DATA", (root / "common").c_str(), 1);
        CTAVdbCuttingDB db;
        fillDatabase(db);
        std::string common;
        std::string user;
        (void)GetCommonDataFolder(common);
        (void)GetCommonUserFolder(user);
        (void)db.SaveToolAndMaterial(0, (common + "/butilin.dbt").c_str());
        (void)db.SaveToolAndMaterial(272, (user + "/user_db1.dbt").c_str());
        for (int m = 0; m < kMachines; ++m)
            (void)db.SaveCondition(0, (common + "/Machine-" + std::to_string(m) + ".dbc").c_str());
        return listsOf(db);
    }();
    return lists;
}

void SevenMachines(benchmark::State& state)
{
    const Lists& lists = machineFiles();
    const bool complete = state.range(0) != 0;
    const ToolConditionDeriver deriver(lists.tools, lists.materials, ToolConditionDeriver::Host::WizardPage,
                                       std::nullopt);
    for (auto _ : state) {
        for (int m = 0; m < kMachines; ++m) {
            const std::string name = "Machine-" + std::to_string(m);
            // Each run starts from the shipped conditions alone: last run's user file goes.
            state.PauseTiming();
            std::string user;
            (void)GetCommonUserFolder(user);
            fs::remove(user + "/" + name + "_user.dbc");
            state.ResumeTiming();
            CTAVdbCuttingDB db;
            if (LoadCuttingDBFiles(db, name) != DbLoadResult::Loaded)
                state.SkipWithError("the machine files did not load");
            if (complete)
                benchmark::DoNotOptimize(deriver.CompleteMissingConditions(db, kMachine));
            if (!SaveMachineConditions(db, name).ok)
                state.SkipWithError("a machine's conditions were not saved");
        }
    }
}
BENCHMARK(SevenMachines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
