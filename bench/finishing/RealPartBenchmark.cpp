// The whole calculation program on real parts: scan and contour finishing of the cast cylinder
// head (117 694 triangles) and of the cast housing (67 498 triangles), ball 6, pitch 0.5,
// started as the calculation runner starts it, once on every core and once pinned to one core (taskset), alternating
// over three rounds. Reports the median wall and processor times (user and system, through /usr/bin/time), the ratio of
// the wall times, whether both runs wrote the same YCL file byte for byte, and the load average before and after (other
// work on a shared machine takes cores away).
//
// Speed goal: on all cores at most a quarter of the wall time on one core.
#include "bench/LoadAverage.h"
#include "core/strategy/tests/CastPartJob.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Times {
    double wall = -1, processor = -1;
};

/// Runs tavcam on the link file under /usr/bin/time (through `taskset -c 0` when pinned); its
/// wall time and processor time in seconds, negative when it did not write its path.
Times runTavcam(const std::filesystem::path& folder, bool pinned)
{
    std::filesystem::remove(folder / "finish.ycl");
    const std::string ylk = (folder / "finish.ylk").string();
    const std::string used = (folder / "time.txt").string();
    std::vector<std::string> args = {"-f", "%U %S", "-o", used, TAVCAM_PROGRAM, ylk, "1"};
    if (pinned)
        args.insert(args.begin(), {"-c", "0", "/usr/bin/time"});
    platform::Process process;
    const auto t0 = std::chrono::steady_clock::now();
    Times t;
    if (!process.start(pinned ? "taskset" : "/usr/bin/time", args, folder) ||
        process.wait(platform::kInfiniteMs) != platform::Process::WaitResult::Exited || process.exitCode() != 0)
        return t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::ifstream in(used);
    double user = -1, system = -1;
    if (in >> user >> system)
        t.processor = user + system;
    return t;
}

/// The part of the STL file `stl`; state.range(0): the pattern, 1 scans along X, 0 contours, 3 the
/// job document's contour method (contours on the steep, scans elsewhere).
void finishPart(benchmark::State& state, const char* name, const char* stl)
{
    if (!castPartAvailable(stl)) {
        state.SkipWithError("the part (occt-misc) is not installed");
        return;
    }
    const auto folder = std::filesystem::temp_directory_path() / (std::string("carvona-bench-finish-") + name);
    std::filesystem::create_directories(folder);
    TPMBox3D box;
    if (!writeCastPartModel((folder / "CalcModel.mdl").string(), &box, nullptr, stl)) {
        state.SkipWithError("cannot write the model file");
        return;
    }
    // The cutting box: the part's outline grown by the tool, from just above it to below it.
    const TPMBox3D area(TPMVec3D(box.min.x - 3.0, box.min.y - 3.0, box.min.z - 1.0),
                        TPMVec3D(box.max.x + 3.0, box.max.y + 3.0, box.max.z + 1.0));
    if (!writeCastPartScanLinkFile((folder / "finish.ylk").string(), "finish.ycl", "CalcModel.mdl", area,
                                   static_cast<int>(state.range(0)))) {
        state.SkipWithError("cannot write the link file");
        return;
    }
    // A progress channel of the benchmark's own: the default one may be held by a calculation
    // elsewhere on the machine.
    const std::string tag = std::to_string(std::random_device{}());
    const std::string block = "carvona-bench-cast-mem-" + tag, semaphore = "carvona-bench-cast-sem-" + tag;
    setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1);
    setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1);
    std::vector<double> all, one, allCpu, oneCpu;
    bool same = true;
    const double loadBefore = bench::loadAverage();
    for (auto _ : state)
        for (int round = 0; round < 3; ++round) {
            const Times a = runTavcam(folder, false);
            const std::string path = yclWithoutDate((folder / "finish.ycl").string());
            const Times o = runTavcam(folder, true);
            same = same && !path.empty() && path == yclWithoutDate((folder / "finish.ycl").string());
            all.push_back(a.wall), allCpu.push_back(a.processor);
            one.push_back(o.wall), oneCpu.push_back(o.processor);
        }
    unsetenv("TAVCAM_PROGRESS_BLOCK");
    unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
    platform::NamedSemaphore::remove(semaphore);
    platform::SharedMemory::remove(block);
    if (std::min({*std::min_element(all.begin(), all.end()), *std::min_element(one.begin(), one.end()),
                  *std::min_element(allCpu.begin(), allCpu.end()), *std::min_element(oneCpu.begin(), oneCpu.end())}) <
        0) {
        state.SkipWithError("tavcam wrote no path");
        return;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double tAll = median(all), tOne = median(one);
    char label[240];
    std::snprintf(label, sizeof label,
                  "%s, %s: %u cores %.2f s (processor %.2f s), one core %.2f s (processor %.2f s), one/all x%.2f; %s; "
                  "load %.2f / %.2f",
                  name,
                  state.range(0) == 0   ? "contours"
                  : state.range(0) == 3 ? "contour method"
                                        : "scans",
                  std::thread::hardware_concurrency(), tAll, median(allCpu), tOne, median(oneCpu), tOne / tAll,
                  same ? "same YCL file" : "YCL FILES DIFFER", loadBefore, bench::loadAverage());
    state.SetLabel(label);
    std::filesystem::remove_all(folder);
}

void BM_CastPartFinishing(benchmark::State& state)
{
    finishPart(state, "cast part", kCastPartStl);
}
void BM_CastHousingFinishing(benchmark::State& state)
{
    finishPart(state, "housing", kCastHousingStl);
}

} // namespace

BENCHMARK(BM_CastPartFinishing)->Arg(1)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CastHousingFinishing)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
