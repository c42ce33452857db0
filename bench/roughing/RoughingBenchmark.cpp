// Z-level roughing of the generated 100 000-triangle part (100 x 100 x 40 mm) with a flat D 6
// tool at a Z pitch of 2: seconds per stage (surface, contours, zones, zone paths with their CL
// records) and the whole area against the surface alone.
#include "core/TAVCAMCommon.h"
#include "core/engine/InvCamProc.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "core/engine/tests/GeneratedModels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

// Wall time elapsed since a point on the steady clock, which system clock changes cannot shift, so
// a stage never comes out negative.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Link file text for one area, index 0, spanning the whole part: 0 to 100 in X and Y, cut from Z
// 40 down to 0. The tool origin at Z 60 and the clearance at Z 50 both lie above the part's top.
std::string linkFile()
{
    return "HEADER\n UNIT mm\nENDHEADER\n"
           "SECTION TOOL\n TOOL_DIAM 6\n TOOL_RADI 0\n TOOL_FEED_RATE 600\nENDSECTION\n"
           "SECTION CONDITION\n CAM_AREA_COUNT 1\n CAM_TOOL_X 0\n CAM_TOOL_Y 0\n CAM_TOOL_Z 60\n"
           " CAM_CLEARANCE_Z 50\n CUT_Z_PITCH 2\n CUT_PLANE_PITCH 3\n CUT_STOCK 0\n"
           " CUT_XY_RATE 500\n CUT_CONT_RATE 400\n CUT_SLANT_FLAG 1\n CUT_SLANT_ANG 5\n"
           " CUT_SLANT_RATE 200\n"
           " CAM_Z_START 0 40\n CAM_Z_END 0 0\n CAM_WORKAREA_MINX 0 0\n CAM_WORKAREA_MINY 0 0\n"
           " CAM_WORKAREA_MAXX 0 100\n CAM_WORKAREA_MAXY 0 100\nENDSECTION\n";
}

// Drives the engine's stages by hand, in the order they build on each other; a stage that fails
// skips the benchmark and leaves the counters unset.
void BM_RoughingStages(benchmark::State& state)
{
    TAVCAMCommon::UseObjectNames("carvona-bench-rough-no-block", "carvona-bench-rough-no-sem");
    std::filesystem::create_directories(enginetest::scratchDir() / "bench-rough");
    const std::string shape = enginetest::writeFile(
        "bench-rough/part.stl", enginetest::binaryStl(enginetest::splitTriangles(enginetest::benchPartTriangles())));
    const std::string link = enginetest::writeFile("bench-rough/proc.ylk", linkFile());
    // The configuration and CL paths are built from the link file's folder, so they sit beside it.
    const std::string dir = std::filesystem::path(link).parent_path().string();
    // Declared outside the loop because the counters read them after it. Each pass overwrites them
    // rather than adding up.
    double surface = 0, contours = 0, zones = 0, paths = 0, total = 0;
    int zoneCount = 0;
    for (auto _ : state) {
        InvCamZLScRoughing engine;
        engine.SetConfigPath(dir + "/Config.iof");
        engine.SetLinkFileName(link);
        engine.SetTargetShapeName(shape);
        engine.SetClFileName(dir + "/proc.ycl");
        engine.m_bStepProgress = false;
        engine.Initialize();
        engine.SetMillingArea(0);
        if (!engine.PreProc()) {
            state.SkipWithError("PreProc failed");
            return;
        }
        // t0 stays fixed for the whole area while t restarts at each stage. Setup and PreProc come
        // before both, so they count in the benchmark's own time but not in these figures.
        const auto t0 = std::chrono::steady_clock::now();
        auto t = t0;
        if (!engine.CreateCLData_Start() || !engine.CreateMillingArea() || !engine.CreateMeshModel()) {
            state.SkipWithError("mesh failed");
            return;
        }
        surface = seconds(t);
        t = std::chrono::steady_clock::now();
        if (!engine.CreateContour()) {
            state.SkipWithError("contours failed");
            return;
        }
        contours = seconds(t);
        t = std::chrono::steady_clock::now();
        if (!engine.CreateCutZone()) {
            state.SkipWithError("zones failed");
            return;
        }
        zoneCount = engine.m_nZoneCount;
        zones = seconds(t);
        t = std::chrono::steady_clock::now();
        // Tracing starts from the tool origin with nothing cut yet, so both are set before it
        // runs.
        engine.m_curPos = engine.m_toolOrigin;
        engine.m_bNothingCut = true;
        if (!engine.CreateCLData_TraceArea(false) || !engine.CreateCLData_End(true)) {
            state.SkipWithError("zone paths failed");
            return;
        }
        paths = seconds(t);
        // Taken before EndCalc, which keeps the closing work out of the area's time.
        total = seconds(t0);
        engine.EndCalc(true);
    }
    state.counters["surface_s"] = surface;
    state.counters["contours_s"] = contours;
    state.counters["zones_s"] = zones;
    state.counters["zone_paths_and_cl_s"] = paths;
    state.counters["area_s"] = total;
    // With 2 s for the surface and 5 s in total this gives 2.5; a surface time of zero gives 0
    // instead of a division by zero.
    state.counters["area_over_surface"] = surface > 0 ? total / surface : 0;
    state.counters["zones"] = zoneCount;
}

} // namespace

BENCHMARK(BM_RoughingStages)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
