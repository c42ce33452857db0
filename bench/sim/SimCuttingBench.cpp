// Height-map cut of the simulated stock at pitch 0.05, per tool and thread setting (1, 4, every
// core, and the default 0, which the program uses):
//  - a 100 000-move ball scan in one element (free 3-D moves: stamp and sweeps), next to the
//    band driver the stock used before every band was cut by one windowed worker, kept here as
//    the baseline;
//  - raster finishing with one element per scan line (each line in its vertical plane: the ball's
//    slice method), with the same baseline;
//  - a 2.5 mm flat end on a pocketing job of 60 000 short moves (level loops, helical ramps),
//    and the same path with a 2.5 mm ball and a corner-radius end;
//  - a 3 mm flat end on the scan and the raster paths, for the flat sweep on sloped moves.
// Moves per second are reported as items.
#include "core/job/TAVProcess.h"
#include "core/sim/TAVSimModel.h"
#include "math/TPMCLPath.h"
#include "math/TPMZMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace {

/// Zig-zag scan over the block at Y steps of 0.6 with 0.5 mm moves and a wavy depth: one
/// element of `moves` moves.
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
            if (y > 60.0)
                y = 0.0;
            dir = -dir;
        }
    }
    path.AddElm(elm);
    return path;
}

/// Raster finishing of the 100 x 60 block with a 3 mm ball: scan lines along X 0.3 apart, 0.5 mm
/// moves over a wavy surface, one element per line, zig-zag: 200 lines, 40 200 moves.
TPMCLPath rasterPath()
{
    TPMCLPath path;
    path.SetToolDia(3.0);
    path.SetToolConerR(1.5);
    for (int k = 0; k < 200; ++k) {
        const double y = 0.3 * k;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        for (int m = 0; m <= 200; ++m) {
            const double x = 0.5 * m;
            elm.AddPoint(x, y, 15.0 + 2.0 * std::sin(x * 0.2) * std::cos(y * 0.15));
        }
        if (k % 2 == 1)
            elm.Reverse();
        path.AddElm(elm);
    }
    return path;
}

/// Pocketing of the 100 x 60 block with short moves, one element per level: a helical ramp of
/// 0.3 mm moves down to the level, then rounded-rectangle loops from the centre outwards at 1 mm
/// stepover, each drawn in moves of about 0.3 mm. Levels follow until `moves` moves are made.
TPMCLPath pocketPath(double dia, double corner, int moves)
{
    TPMCLPath path;
    path.SetToolDia(dia);
    path.SetToolConerR(corner);
    constexpr double kStep = 0.3;
    const double cx = 50.0, cy = 30.0;
    int made = 0;
    for (int level = 0; made < moves; ++level) {
        const double z = 19.0 - 0.8 * level;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        // Helical ramp of radius 1 from 1.5 above the level.
        const int rampMoves = int(2.0 * std::numbers::pi * 1.0 * 3 / kStep);
        for (int k = 0; k <= rampMoves && made < moves; ++k, ++made) {
            const double a = k * kStep / 1.0;
            elm.AddPoint(cx + std::cos(a), cy + std::sin(a), z + 1.5 * (1.0 - double(k) / rampMoves));
        }
        // Loops with half sides hx, hy around the centre, corner radius 1.
        for (double off = 1.0; off < 29.0 && made < moves; off += 1.0) {
            const double hx = off + 20.0, hy = off;
            const double sx = hx - 1.0, sy = hy - 1.0; // straight half lengths
            const double perimeter = 4.0 * (sx + sy) + 2.0 * std::numbers::pi;
            const int n = std::max(8, int(perimeter / kStep));
            for (int k = 0; k <= n && made < moves; ++k, ++made) {
                // Walk the perimeter by arc length: right side, top-right corner, top, ...
                double s = perimeter * k / n;
                const double legs[8] = {2 * sy, std::numbers::pi / 2, 2 * sx, std::numbers::pi / 2,
                                        2 * sy, std::numbers::pi / 2, 2 * sx, std::numbers::pi / 2};
                int leg = 0;
                while (leg < 7 && s > legs[leg])
                    s -= legs[leg++];
                double x = 0.0, y = 0.0;
                switch (leg) {
                case 0:
                    x = hx;
                    y = -sy + s;
                    break;
                case 2:
                    x = sx - s;
                    y = hy;
                    break;
                case 4:
                    x = -hx;
                    y = sy - s;
                    break;
                case 6:
                    x = -sx + s;
                    y = -hy;
                    break;
                default: {
                    const double c = (leg - 1) / 2 * std::numbers::pi / 2 + s;
                    const double ccx = leg == 1 || leg == 7 ? sx : -sx;
                    const double ccy = leg == 1 || leg == 3 ? sy : -sy;
                    x = ccx + std::cos(c);
                    y = ccy + std::sin(c);
                }
                }
                elm.AddPoint(cx + x, cy + y, z);
            }
        }
        path.AddElm(elm);
    }
    return path;
}

int moveCount(const TPMCLPath& path)
{
    int moves = 0;
    for (int e = 0; e < path.GetSize(); ++e)
        moves += std::max(0, path.GetElm(e).GetPointNumber() - 1);
    return moves;
}

TAVSimModel* freshStock(TAVSimModel& model, TAVProcess& process, int threads)
{
    model.SetCuttingThreads(threads);
    model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(100, 60, 20)));
    model.SetProcessInfo(&process);
    return &model;
}

void cutBench(benchmark::State& state, const TPMCLPath& path)
{
    TAVProcess process;
    for (auto _ : state) {
        state.PauseTiming();
        TAVSimModel model(3);
        freshStock(model, process, int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.CuttingMdl(&path));
    }
    state.SetItemsProcessed(state.iterations() * moveCount(path));
}

// ---- baseline: the band driver before windowed workers ---------------------------------------

/// A band of a height map's columns that shares the rows of the map it is cut from.
class ZMapBand : public TPMZMap {
public:
    ZMapBand(const TPMZMap& map, int i0, int ni)
    {
        ShareRows(map);
        TPMVec2D origin(map.GetX(i0), map.GetOy());
        m_grid.SetParam(origin, map.GetDx(), map.GetDy(), ni, map.GetNj());
        m_z = map.GetZMap() + i0;
        m_flag = nullptr;
    }
    ~ZMapBand() override { ReleaseRows(); }
};

/// The ball cut as the stock ran it: threads x 4 bands, each cutting every element that reaches
/// it through the map's own ball update (whose slice cut starts workers of its own).
void baselineBallCut(TPMZMap& map, const TPMCLPath& path, int threadSetting)
{
    const double radius = 0.5 * path.GetToolDia();
    const double reach = radius + 2.0 * map.GetDx();
    const int n = path.GetSize();
    std::vector<double> lo(std::size_t(n), 1.0), hi(std::size_t(n), -1.0);
    for (int e = 0; e < n; ++e)
        if (path.GetElm(e).GetPointNumber() > 0)
            path.GetElm(e).GetMinMax(0, lo[std::size_t(e)], hi[std::size_t(e)]);
    const int ni = map.GetNi();
    int threads = threadSetting > 0 ? threadSetting : int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::max(ni / 16, 1));
    const int bands = threads == 1 ? 1 : threads * 4;
    std::atomic<int> nextBand{0};
    auto worker = [&]() {
        for (int b = nextBand++; b < bands; b = nextBand++) {
            const int i0 = int(std::int64_t(ni) * b / bands);
            const int i1 = int(std::int64_t(ni) * (b + 1) / bands);
            if (i1 <= i0)
                continue;
            ZMapBand band(map, i0, i1 - i0);
            const double x0 = map.GetX(i0) - reach, x1 = map.GetX(i1 - 1) + reach;
            for (int e = 0; e < n; ++e) {
                if (hi[std::size_t(e)] < x0 || lo[std::size_t(e)] > x1)
                    continue;
                (bands == 1 ? map : band).CuttingUpdateMapByBall(path.GetElm(e), radius, false, 2);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
}

void baselineBench(benchmark::State& state, const TPMCLPath& path)
{
    TAVProcess process;
    for (auto _ : state) {
        state.PauseTiming();
        TAVSimModel model(3);
        freshStock(model, process, 1);
        state.ResumeTiming();
        baselineBallCut(*model.GetZMap(), path, int(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * moveCount(path));
}

const TPMCLPath& scan()
{
    static const TPMCLPath path = scanPath(100000);
    return path;
}
const TPMCLPath& raster()
{
    static const TPMCLPath path = rasterPath();
    return path;
}

/// The same moves with another tool.
TPMCLPath withTool(const TPMCLPath& path, double dia, double corner)
{
    TPMCLPath out(path);
    out.SetToolDia(dia);
    out.SetToolConerR(corner);
    return out;
}

void BM_BallScan(benchmark::State& state)
{
    cutBench(state, scan());
}
void BM_FlatScan(benchmark::State& state)
{
    static const TPMCLPath path = withTool(scan(), 3.0, 0.0);
    cutBench(state, path);
}
void BM_FlatRaster(benchmark::State& state)
{
    static const TPMCLPath path = withTool(raster(), 3.0, 0.0);
    cutBench(state, path);
}
void BM_BallScanBaseline(benchmark::State& state)
{
    baselineBench(state, scan());
}
void BM_BallRaster(benchmark::State& state)
{
    cutBench(state, raster());
}
void BM_BallRasterBaseline(benchmark::State& state)
{
    baselineBench(state, raster());
}
void BM_FlatPocket(benchmark::State& state)
{
    static const TPMCLPath path = pocketPath(2.5, 0.0, 60000);
    cutBench(state, path);
}
void BM_BallPocket(benchmark::State& state)
{
    static const TPMCLPath path = pocketPath(2.5, 1.25, 60000);
    cutBench(state, path);
}
void BM_CornerRadiusPocket(benchmark::State& state)
{
    static const TPMCLPath path = pocketPath(2.5, 0.5, 60000);
    cutBench(state, path);
}

/// Thread settings: one, four, every core, and the default (0: every core, the program's).
void threadSettings(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(4)->Arg(int(std::thread::hardware_concurrency()))->Arg(0);
}

} // namespace

BENCHMARK(BM_BallScan)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BallScanBaseline)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BallRaster)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BallRasterBaseline)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatRaster)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatPocket)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BallPocket)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CornerRadiusPocket)->Apply(threadSettings)->Unit(benchmark::kMillisecond)->UseRealTime();
