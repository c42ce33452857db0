// The whole calculation program's Z-level roughing of real models (flat D 6, Z pitch 2, plane
// pitch 3, allowance 0.3, the model's box grown by 5 mm from 1 mm above it to 1 mm above its
// foot), started as the calculation runner starts it: once free to use every core and once
// pinned to one core (taskset), alternating over three rounds. Reports the median wall and
// processor times of each, whether both wrote the same YCL file byte for byte, and the load
// average before and after (other work on a shared machine takes cores away).
//
// Models: OpenCASCADE's cast housing (67,498 triangles, 506 x 500 x 320 mm) and matplotlib's
// sample terrain as a closed solid (275,000 triangles, 201 x 171 x 27 mm).
#include "bench/LoadAverage.h"
#include "core/engine/tests/TerrainModel.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/tests/CastPartJob.h"
#include "core/strategy/tests/RoughingLinkFile.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Timing {
    double wallS = -1;
    double cpuS = -1;
};

/// Runs tavcam on the link file under /usr/bin/time (through `taskset -c 0` when pinned): its
/// wall and processor (user + system) seconds, negative when it wrote no path.
Timing runTavcam(const fs::path& folder, bool pinned)
{
    fs::remove(folder / "rough.ycl");
    const std::string times = (folder / "times.txt").string();
    std::vector<std::string> args{"-f", "%e %U %S", "-o", times};
    if (pinned)
        args.insert(args.end(), {"taskset", "-c", "0"});
    args.insert(args.end(), {TAVCAM_PROGRAM, (folder / "rough.ylk").string(), "1"});
    platform::Process process;
    if (!process.start("/usr/bin/time", args, folder) ||
        process.wait(platform::kInfiniteMs) != platform::Process::WaitResult::Exited || process.exitCode() != 0)
        return {};
    std::ifstream in(times);
    double wall = -1, user = -1, system = -1;
    in >> wall >> user >> system;
    return {wall, user + system};
}

bool writeModel(const fs::path& path, const std::vector<double>& tris)
{
    TAVTriSurface surface;
    for (std::size_t k = 0; k + 9 <= tris.size(); k += 9)
        surface.AddTriangle(TPMVec3D(tris[k], tris[k + 1], tris[k + 2]),
                            TPMVec3D(tris[k + 3], tris[k + 4], tris[k + 5]),
                            TPMVec3D(tris[k + 6], tris[k + 7], tris[k + 8]));
    TAVTriModel model;
    model.AddTriSurface(surface);
    return model.WriteModel(path.string().c_str());
}

void roughModel(benchmark::State& state, const char* name, bool (*write)(const fs::path&))
{
    const fs::path folder = fs::temp_directory_path() / (std::string("carvona-bench-rough-") + name);
    fs::create_directories(folder);
    TAVTriModel model;
    if (!write(folder / "part.mdl") || !model.ReadModel((folder / "part.mdl").string().c_str())) {
        state.SkipWithError("the model is not installed or cannot be written");
        return;
    }
    const TPMBox3D box = model.GetBox3D();
    if (!writeRoughingLinkFile((folder / "rough.ylk").string(), "rough.ycl", "part.mdl", 0.0,
                               TPMBox3D(box.GetMin() - TPMVec3D(5, 5, 0), box.GetMax() + TPMVec3D(5, 5, 0)),
                               box.GetMax().z + 1, box.GetMin().z + 1, 0.3)) {
        state.SkipWithError("cannot write the link file");
        return;
    }
    // A progress channel of the benchmark's own: the default one may be held by a calculation
    // elsewhere on the machine.
    const std::string tag = std::to_string(std::random_device{}());
    const std::string block = "carvona-bench-rough-mem-" + tag, semaphore = "carvona-bench-rough-sem-" + tag;
    setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1);
    setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1);
    std::vector<Timing> all, one;
    bool same = true;
    const double loadBefore = bench::loadAverage();
    for (auto _ : state)
        for (int round = 0; round < 3; ++round) {
            all.push_back(runTavcam(folder, false));
            const std::string path = yclWithoutDate((folder / "rough.ycl").string());
            one.push_back(runTavcam(folder, true));
            same = same && !path.empty() && path == yclWithoutDate((folder / "rough.ycl").string());
        }
    unsetenv("TAVCAM_PROGRESS_BLOCK");
    unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
    platform::NamedSemaphore::remove(semaphore);
    platform::SharedMemory::remove(block);
    fs::remove_all(folder);
    const auto failed = [](const Timing& t) { return t.wallS < 0; };
    if (std::any_of(all.begin(), all.end(), failed) || std::any_of(one.begin(), one.end(), failed)) {
        state.SkipWithError("tavcam wrote no path");
        return;
    }
    const auto median = [](std::vector<Timing> v, double Timing::*field) {
        std::sort(v.begin(), v.end(), [&](const Timing& a, const Timing& b) { return a.*field < b.*field; });
        return v[v.size() / 2].*field;
    };
    const double wallAll = median(all, &Timing::wallS), cpuAll = median(all, &Timing::cpuS);
    const double wallOne = median(one, &Timing::wallS), cpuOne = median(one, &Timing::cpuS);
    state.counters["all_wall_s"] = wallAll;
    state.counters["all_cpu_s"] = cpuAll;
    state.counters["one_wall_s"] = wallOne;
    state.counters["one_cpu_s"] = cpuOne;
    char label[200];
    std::snprintf(label, sizeof label,
                  "%u cores: %.1f s wall, %.1f s cpu; one core: %.1f s wall; one/all x%.2f; %s; load %.1f / %.1f",
                  std::thread::hardware_concurrency(), wallAll, cpuAll, wallOne, wallOne / wallAll,
                  same ? "same YCL file" : "YCL FILES DIFFER", loadBefore, bench::loadAverage());
    state.SetLabel(label);
}

bool writeHousing(const fs::path& path)
{
    return writeCastPartModel(path.string(), nullptr, nullptr, kCastHousingStl);
}

bool writeTerrain(const fs::path& path)
{
    const std::vector<double> tris = enginetest::terrainTriangles(0, 0, 344, 403, 0.5, 0.03, 2.0);
    return !tris.empty() && writeModel(path, tris);
}

void BM_RoughingCastHousing(benchmark::State& state)
{
    roughModel(state, "housing", writeHousing);
}
void BM_RoughingTerrain(benchmark::State& state)
{
    roughModel(state, "terrain", writeTerrain);
}

} // namespace

BENCHMARK(BM_RoughingCastHousing)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RoughingTerrain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
