// The rotary stock cutter on a tube of 40 mm diameter and 60 mm length, cut as the simulated
// stock cuts it: five shells of 4 mm (300 columns of 0.2 mm, 480 rows of 0.75 degrees), each a
// run of the cutter over the whole path. The path is an X-scan finish with a 3 mm ball, one pass
// along X per degree at a tip distance that waves between 12 and 18 mm, a point every 0.5 mm.
// The fast cutter cuts every shell on one thread and on every core; the plain one, far slower,
// only the first eight passes, so its figure is per pass. Reports passes per second as items.
//
// With $CARVONA_BENCH_ROTARY_CL and $CARVONA_BENCH_ROTARY_YS4 naming a CL file and a shell that
// the simulated stock handed to the cutter, both cutters also cut that shell once.
#include "standins/tavdiravuR/RotaryCutter.h"
#include "standins/tavdiravuR/RotaryCutterPlain.h"
#include "standins/tavdiravuR/tests/RotaryShell.h"

#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPasses = 360;
constexpr int kPlainPasses = 8;

std::vector<Op5Sol4> tubeShells()
{
    std::vector<Op5Sol4> shells(5);
    for (int k = 0; k < 5; ++k)
        (void)rotary_test::fillShell(shells[std::size_t(k)], 300, 480, 0.2f, float(4 * k), float(4 * (k + 1)));
    return shells;
}

TPMCLPath scanFinish(int passes)
{
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.SetToolDia(3.0);
    path.SetToolConerR(1.5);
    for (int pass = 0; pass < passes; ++pass) {
        const double a = pass * std::numbers::pi / 180.0;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        elm.AddPoint(0.0, 22.0, a);
        for (int k = 0; k <= 120; ++k) {
            const double x = 0.5 * k;
            elm.AddPoint(x, 15.0 + 3.0 * std::sin(x / 6.0 + 2.0 * a) * std::cos(3.0 * a), a);
        }
        elm.AddPoint(60.0, 22.0, a);
        path.AddElm(elm);
    }
    return path;
}

void BM_FastTube(benchmark::State& state)
{
    const TPMCLPath path = scanFinish(kPasses);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Op5Sol4> shells = tubeShells();
        state.ResumeTiming();
        for (Op5Sol4& shell : shells)
            benchmark::DoNotOptimize(cutRotarySolid(shell, path, {}, int(state.range(0))));
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
}
BENCHMARK(BM_FastTube)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The twin without the bounds, on range(0) threads (0: every core).
void BM_UnfilteredTube(benchmark::State& state)
{
    const TPMCLPath path = scanFinish(kPasses);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Op5Sol4> shells = tubeShells();
        state.ResumeTiming();
        for (Op5Sol4& shell : shells)
            benchmark::DoNotOptimize(cutRotarySolidUnfiltered(shell, path, int(state.range(0))));
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
}
BENCHMARK(BM_UnfilteredTube)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainTube(benchmark::State& state)
{
    const TPMCLPath path = scanFinish(kPlainPasses);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Op5Sol4> shells = tubeShells();
        state.ResumeTiming();
        for (Op5Sol4& shell : shells)
            benchmark::DoNotOptimize(cutRotarySolidPlain(shell, path));
    }
    state.SetItemsProcessed(state.iterations() * kPlainPasses);
}
BENCHMARK(BM_PlainTube)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// The shell and path of a real job, cut once by the cutter of range(0): 0 plain, 1 fast on
/// every core, 2 fast on one thread, 3 the fast one's twin without the bounds on every core.
void BM_RealShell(benchmark::State& state)
{
    const char* clFile = std::getenv("CARVONA_BENCH_ROTARY_CL");
    const char* ys4File = std::getenv("CARVONA_BENCH_ROTARY_YS4");
    if (clFile == nullptr || ys4File == nullptr) {
        state.SkipWithError("set CARVONA_BENCH_ROTARY_CL and CARVONA_BENCH_ROTARY_YS4");
        return;
    }
    TPMCLPath path;
    Op5Sol4 original;
    if (!path.ReadYCLFormat(clFile) || !original.ReadSolidFile(ys4File)) {
        state.SkipWithError("the CL file or the shell cannot be read");
        return;
    }
    long long changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Op5Sol4 shell;
        (void)shell.ReadSolidFile(ys4File);
        state.ResumeTiming();
        switch (state.range(0)) {
        case 0:
            changed = cutRotarySolidPlain(shell, path);
            break;
        case 3:
            changed = cutRotarySolidUnfiltered(shell, path);
            break;
        default:
            changed = cutRotarySolid(shell, path, {}, state.range(0) == 1 ? 0 : 1);
            break;
        }
    }
    state.counters["cells"] = double(changed);
}
BENCHMARK(BM_RealShell)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// Every run of a real preview, cut once each on every core: range(0) 1 the fast cutter, 0 its
/// twin without the bounds. Counts the runs as items.
void BM_RealJob(benchmark::State& state)
{
    const char* folder = std::getenv("CARVONA_BENCH_ROTARY_JOB");
    if (folder == nullptr) {
        state.SkipWithError("set CARVONA_BENCH_ROTARY_JOB");
        return;
    }
    std::vector<std::pair<TPMCLPath, std::string>> runs;
    for (int n = 0;; ++n) {
        const std::string stem = std::string(folder) + "/";
        TPMCLPath path;
        Op5Sol4 shell;
        const std::string ys4 = stem + "in" + std::to_string(n) + ".ys4";
        if (!path.ReadYCLFormat((stem + "sol" + std::to_string(n) + ".ycl").c_str()) || !shell.ReadSolidFile(ys4))
            break;
        runs.emplace_back(std::move(path), ys4);
    }
    if (runs.empty()) {
        state.SkipWithError("no sol0.ycl and in0.ys4 in $CARVONA_BENCH_ROTARY_JOB");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<Op5Sol4>> shells;
        for (const auto& run : runs) {
            shells.push_back(std::make_unique<Op5Sol4>());
            (void)shells.back()->ReadSolidFile(run.second);
        }
        state.ResumeTiming();
        for (std::size_t r = 0; r < runs.size(); ++r)
            benchmark::DoNotOptimize(state.range(0) == 1 ? cutRotarySolid(*shells[r], runs[r].first)
                                                         : cutRotarySolidUnfiltered(*shells[r], runs[r].first));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(runs.size()));
}
BENCHMARK(BM_RealJob)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
