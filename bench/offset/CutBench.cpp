// Stock-simulation cutting of a 100 x 60 block at 0.05 mm pitch with a 3 mm ball: a raster scan
// of 100 000 moves (one element per scan line, each line in a vertical plane), the same number
// of moves on lines that are not in a vertical plane, and the whole-tool (shank and holder) cut.
// Throughput is reported as moves per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/PmToolTaper.h"
#include "math/TPMPntsLine.h"
#include "math/TPMTool.h"
#include "math/TPMZMap.h"
#include "math/TPMZMapOffset.h"

namespace {

constexpr double kPitch = 0.05;
constexpr double kBall = 3.0;
constexpr int kLines = 100;
constexpr int kMovesPerLine = 1000;

void makeBlock(TPMZMap& map)
{
    map.SetParam(TPMVec2D(-kPitch, -kPitch), kPitch, kPitch, 2003, 1203);
    map.AllocZMap();
    map.AllSetZ(10.0f);
}

// Scan lines along X, 0.6 mm apart, following a wavy surface below the block top. `skew` tilts
// the lines in plan so that they leave their vertical plane.
std::vector<TPMPntsLine> scanLines(double skew)
{
    std::vector<TPMPntsLine> lines;
    for (int k = 0; k < kLines; ++k) {
        TPMPntsLine line;
        const double y0 = 0.6 * k;
        for (int m = 0; m <= kMovesPerLine; ++m) {
            const double x = 100.0 * m / kMovesPerLine;
            const double z = 11.0 - kBall - 1.5 + std::sin(x * 0.2) * std::cos(y0 * 0.15);
            line.AddPoint(x, y0 + skew * x, z);
        }
        if (k % 2 == 1)
            line.Reverse(); // zigzag
        lines.push_back(line);
    }
    return lines;
}

void cutLines(benchmark::State& state, double skew)
{
    TPMZMapOffset::SetWorkerCount(static_cast<int>(state.range(0)));
    const std::vector<TPMPntsLine> lines = scanLines(skew);
    TPMZMap map;
    makeBlock(map);
    for (auto _ : state) {
        state.PauseTiming();
        map.AllSetZ(10.0f);
        state.ResumeTiming();
        for (const TPMPntsLine& line : lines)
            map.CuttingUpdateMapByBall(line, kBall, false, 2);
        benchmark::ClobberMemory();
    }
    TPMZMapOffset::SetWorkerCount(0);
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(kLines) * kMovesPerLine * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

// Worker count 1 is one thread; 0 uses every hardware thread (lines in a vertical plane only).
void BM_CutScanPlaneBall(benchmark::State& state)
{
    cutLines(state, 0.0);
}
void BM_CutScanFreeBall(benchmark::State& state)
{
    cutLines(state, 0.002);
}

void BM_CutWholeTool(benchmark::State& state)
{
    TPMTool tool(6.0, 3.0);
    tool.SetShankLength(8.0);
    tool.AddShank(PmToolTaper(3.0, 3.0, 12.0, /*valueIsLength=*/true));
    tool.AddShank(PmToolTaper(3.0, 5.0, 6.0, /*valueIsLength=*/true));
    tool.SetToolLength(30.0);
    tool.AddHolder(PmToolTaper(10.0, 10.0, 20.0, /*valueIsLength=*/true));
    // A 20 mm move through the block with the shank in the stock: densified at the pitch.
    const TPMPntsLine path(TPMVec3D(20, 30, -5.0), TPMVec3D(40, 30, -5.0));
    TPMZMap map;
    makeBlock(map);
    for (auto _ : state) {
        state.PauseTiming();
        map.AllSetZ(10.0f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(map.CuttingUpdateMapByTool(path, tool, nullptr, false, 0, 0));
    }
    state.counters["points/s"] = benchmark::Counter(20.0 / kPitch * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_CutScanPlaneBall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CutScanFreeBall)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CutWholeTool)->Unit(benchmark::kMillisecond);
