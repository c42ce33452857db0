// Height-map cut of a 100 x 60 block at pitch 0.05 by a 3 mm ball along a 100 000-move scan
// path: moves per second on one thread and on all cores.
#include "core/job/TAVProcess.h"
#include "core/sim/TAVSimModel.h"
#include "math/TPMCLPath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

/// Zig-zag scan over the block at Y steps of 0.6 with 0.5 mm moves and a wavy depth: one
/// element of 100 000 moves.
TPMCLPath scanPath(int moves)
{
    TPMCLPath path;
    path.SetToolDia(3.0);
    path.SetToolConerR(1.5);
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    double x = 0.0, y = 0.0;
    int dir = 1;
    for (int k = 0; k <= moves; ++k) {
        elm.AddPoint(x, y, 15.0 + 2.0 * std::sin(x * 0.2) * std::cos(y * 0.15));
        x += 0.5 * dir;
        if (x > 100.0 || x < 0.0) {
            x = std::clamp(x, 0.0, 100.0);
            y += 0.6;
            if (y > 60.0) y = 0.0;
            dir = -dir;
        }
    }
    path.AddElm(elm);
    return path;
}

void BM_ZMapBallScan(benchmark::State& state)
{
    constexpr int kMoves = 100000;
    const TPMCLPath path = scanPath(kMoves);
    TAVProcess process;
    for (auto _ : state) {
        state.PauseTiming();
        TAVSimModel model(3);
        model.SetCuttingThreads(int(state.range(0)));
        model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(100, 60, 20)));
        model.SetProcessInfo(&process);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.CuttingMdl(&path));
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}

} // namespace

BENCHMARK(BM_ZMapBallScan)->Arg(1)->Arg(int(std::thread::hardware_concurrency()))->Unit(benchmark::kMillisecond)->UseRealTime();
