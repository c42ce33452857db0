// The calculation program on OpenCASCADE's cast housing (67 498 triangles, 506 x 500 x 320 mm),
// whole or scaled so that its longest side is 120 mm: the job document's contour method
// (calculation type 3: contours on the steep, scans elsewhere) against plain contours (type 0),
// and how busy every finishing and the roughing keep the cores. Ball 6, pitch 0.5, tolerance
// 0.01 for the finishing; flat 6, Z pitch 2, plane pitch 3, allowance 0.3 for the roughing.
//
// Each run is tavcam under /usr/bin/time on all cores. While it runs, its threads' states are
// read every 20 ms from /proc/<pid>/task/*/stat; the figure is the mean count of runnable ones
// (state R), beside the share of samples with at most one. The peak resident memory is time's.
// With the third argument 1 the run is repeated pinned to one core (taskset) and the two YCL
// files are compared byte for byte (but for the date). With CARVONA_BENCH_KEEP_YCL naming a
// folder, each run's YCL file is kept there ("<longest>-job<n>.ycl", "-one.ycl" for the run on
// one core), so that the files of two builds can be compared.
//
// Speed goals: calculation type 3 within 4 times type 0 on the same model and under 2 GB at full
// size; at rest 12 of the 15 threads runnable on average for each job.
#include "bench/LoadAverage.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/tests/CastPartJob.h"
#include "core/strategy/tests/RoughingLinkFile.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/ScratchFile.h"
#include "platform/SharedMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The number of threads of process `pid` in state R (running or waiting for a core).
int runnableThreads(int pid)
{
    int runnable = 0;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        // The state follows the command name, which stands in parentheses and may hold spaces.
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R')
            ++runnable;
    }
    return runnable;
}

/// The first child of process `pid` (tavcam under /usr/bin/time or taskset), or 0.
int firstChild(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = 0;
    in >> child;
    return child;
}

struct Run {
    double wallS = -1, cpuS = -1, peakMb = -1;
    double meanRunnable = 0, shareAtMostOne = 0;
};

/// Runs tavcam on `ylk` in `folder` (pinned to one core when asked), sampling its threads.
Run runTavcam(const fs::path& folder, const std::string& ylk, bool pinned)
{
    const std::string times = (folder / "times.txt").string();
    std::vector<std::string> args{"-f", "%e %U %S %M", "-o", times};
    if (pinned)
        args.insert(args.end(), {"taskset", "-c", "0"});
    args.insert(args.end(), {TAVCAM_PROGRAM, (folder / ylk).string(), "1"});
    platform::Process process;
    if (!process.start("/usr/bin/time", args, folder))
        return {};
    long samples = 0, total = 0, idle = 0;
    int tavcam = 0;
    Run run;
    for (;;) {
        const platform::Process::WaitResult w = process.wait(20);
        if (w == platform::Process::WaitResult::Failed)
            return {};
        if (w == platform::Process::WaitResult::Exited)
            break;
        // Under taskset the program replaces taskset itself.
        if (tavcam == 0)
            tavcam = firstChild(process.pid());
        if (tavcam == 0)
            continue;
        const int n = runnableThreads(tavcam);
        ++samples;
        total += n;
        idle += n <= 1 ? 1 : 0;
    }
    if (process.exitCode() != 0)
        return {};
    std::ifstream in(times);
    double wall = -1, user = -1, system = -1, peakKb = -1;
    in >> wall >> user >> system >> peakKb;
    run.wallS = wall;
    run.cpuS = user + system;
    run.peakMb = peakKb / 1024;
    if (samples > 0) {
        run.meanRunnable = double(total) / samples;
        run.shareAtMostOne = double(idle) / samples;
    }
    return run;
}

/// The housing as a model file, scaled about its lowest corner so that its longest side is
/// `longestMm` (0: as it is).
bool writeHousing(const fs::path& path, double longestMm)
{
    TAVTriModel model;
    if (!model.ReadSTLModel(kCastHousingStl))
        return false;
    if (longestMm <= 0)
        return model.WriteModel(path.string().c_str());
    const TPMBox3D box = model.GetBox3D();
    const TPMVec3D size = box.GetMax() - box.GetMin();
    const double scale = longestMm / std::max({size.x, size.y, size.z});
    TAVTriSurface surface;
    for (int s = 0; s < model.GetSurfaceNumber(); ++s)
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
            TPMVec3D v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = box.GetMin() + (t.GetVtx(i) - box.GetMin()) * scale;
            surface.AddTriangle(v[0], v[1], v[2]);
        }
    TAVTriModel scaled;
    scaled.AddTriSurface(std::move(surface));
    return scaled.WriteModel(path.string().c_str());
}

/// The jobs: finishing calculation types 0 to 3, and the roughing.
constexpr int kRoughing = 4;
const char* const kJobNames[] = {"contours", "scans", "contours and scans", "contour method", "roughing"};

/// Writes the link file of job `job` over the model `box`; its name.
std::string writeJob(const fs::path& folder, int job, const TPMBox3D& box)
{
    const std::string ylk = "job" + std::to_string(job) + ".ylk";
    const std::string ycl = "job" + std::to_string(job) + ".ycl";
    bool written = false;
    if (job == kRoughing) {
        written = writeRoughingLinkFile((folder / ylk).string(), ycl, "part.mdl", 0.0,
                                        TPMBox3D(box.GetMin() - TPMVec3D(5, 5, 0), box.GetMax() + TPMVec3D(5, 5, 0)),
                                        box.GetMax().z + 1, box.GetMin().z + 1, 0.3);
    } else {
        const TPMBox3D area(TPMVec3D(box.min.x - 3.0, box.min.y - 3.0, box.min.z - 1.0),
                            TPMVec3D(box.max.x + 3.0, box.max.y + 3.0, box.max.z + 1.0));
        written = writeCastPartScanLinkFile((folder / ylk).string(), ycl, "part.mdl", area, job, nullptr,
                                            /*toleranceMm=*/0.01);
    }
    return written ? ylk : std::string();
}

/// state.range(0): the housing's longest side in mm (0: full size, 506 mm); range(1): the job
/// (finishing calculation type 0 to 3, 4 the roughing); range(2): 1 to compare with a run on one
/// core.
void BM_HousingJob(benchmark::State& state)
{
    if (!castPartAvailable(kCastHousingStl)) {
        state.SkipWithError("the housing (occt-misc) is not installed");
        return;
    }
    const double longest = static_cast<double>(state.range(0));
    const int job = static_cast<int>(state.range(1));
    const bool compare = state.range(2) != 0;
    // A folder of this run's own: two runs of the benchmark at once must not share one job's files.
    const fs::path folder =
        fs::temp_directory_path() /
        ("carvona-bench-busy-" + std::to_string(platform::currentProcessId()) + "-" + std::to_string(job));
    fs::create_directories(folder);
    TAVTriModel model;
    if (!writeHousing(folder / "part.mdl", longest) || !model.ReadModel((folder / "part.mdl").string().c_str())) {
        fs::remove_all(folder);
        state.SkipWithError("cannot write the model file");
        return;
    }
    const std::string ylk = writeJob(folder, job, model.GetBox3D());
    if (ylk.empty()) {
        fs::remove_all(folder);
        state.SkipWithError("cannot write the link file");
        return;
    }
    // A progress channel of the benchmark's own: the default one may be held by a calculation
    // elsewhere on the machine.
    const std::string tag = std::to_string(std::random_device{}());
    const std::string block = "carvona-bench-busy-mem-" + tag, semaphore = "carvona-bench-busy-sem-" + tag;
    setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1);
    setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1);
    const fs::path ycl = folder / ("job" + std::to_string(job) + ".ycl");
    const char* keepFolder = std::getenv("CARVONA_BENCH_KEEP_YCL");
    const auto keep = [&](const char* tail) {
        if (keepFolder == nullptr || *keepFolder == '\0')
            return;
        std::error_code ignored;
        fs::copy_file(ycl,
                      fs::path(keepFolder) /
                          (std::to_string(static_cast<int>(longest)) + "-job" + std::to_string(job) + tail),
                      fs::copy_options::overwrite_existing, ignored);
    };
    const double loadBefore = bench::loadAverage();
    Run all, one;
    bool same = true;
    for (auto _ : state) {
        fs::remove(ycl);
        all = runTavcam(folder, ylk, false);
        keep(".ycl");
        if (compare) {
            const std::string path = yclWithoutDate(ycl.string());
            fs::remove(ycl);
            one = runTavcam(folder, ylk, true);
            keep("-one.ycl");
            same = !path.empty() && path == yclWithoutDate(ycl.string());
        }
    }
    const double loadAfter = bench::loadAverage();
    unsetenv("TAVCAM_PROGRESS_BLOCK");
    unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
    platform::NamedSemaphore::remove(semaphore);
    platform::SharedMemory::remove(block);
    fs::remove_all(folder);
    if (all.wallS < 0 || (compare && one.wallS < 0)) {
        state.SkipWithError("tavcam wrote no path");
        return;
    }
    state.counters["wall_s"] = all.wallS;
    state.counters["cpu_s"] = all.cpuS;
    state.counters["peak_MB"] = all.peakMb;
    state.counters["runnable"] = all.meanRunnable;
    state.counters["at_most_one"] = all.shareAtMostOne;
    char label[320];
    std::snprintf(label, sizeof label,
                  "housing at %s, %s: %.2f s wall, %.2f s processor, %.0f MB peak, %.1f threads runnable (%.0f %% of "
                  "samples at most one)%s%s; load %.2f / %.2f",
                  longest > 0 ? (std::to_string(static_cast<int>(longest)) + " mm").c_str() : "full size",
                  kJobNames[job], all.wallS, all.cpuS, all.peakMb, all.meanRunnable, 100 * all.shareAtMostOne,
                  compare ? (", one core " + std::to_string(one.wallS) + " s").c_str() : "",
                  compare ? (same ? ", same YCL file" : ", YCL FILES DIFFER") : "", loadBefore, loadAfter);
    state.SetLabel(label);
}

void housingJobs(benchmark::internal::Benchmark* b)
{
    for (int longest : {120, 0})
        for (int job = 0; job <= kRoughing; ++job)
            b->Args({longest, job, 0});
    // Each job's file on one core against all (the full-size contour method takes minutes).
    for (int longest : {120, 0})
        for (int job = 0; job <= kRoughing; ++job)
            b->Args({longest, job, 1});
    b->ArgNames({"longest", "job", "one_core"})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_HousingJob)->Apply(housingJobs);
