// One block of 1000 x 1000 dots over six models: a wavy surface of about 100 000 triangles
// (pitch 0.1 mm, 3 mm tools), a generated machined part (pitch 0.1 mm, 6 mm tools), assimp's
// Spider (1 mm tools) and three real models of different kinds, each whole in its block, with
// 6 mm tools: a cast part, OpenCASCADE's sample cylinder head (117 694 triangles, 216 x 362 x
// 83 mm); a large mechanical part of big triangles, OpenCASCADE's cast housing (67 498
// triangles, 506 x 500 x 320 mm); a dense terrain, matplotlib's sample elevation model as a
// closed solid (275 000 triangles, 201 x 171 x 27 mm). For a ball, a flat and a corner-radius
// tool: dots per second of the exact heights (type 2) and of the rendered grids; the exact
// heights against the yardstick, an exact grid drop-cutter, dot by dot, and in speed on one
// thread and on all cores; the time to file the block's elements into the contact cells.
#include "bench/LoadAverage.h"
#include "bench/kernel/GridDropCutter.h"
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/GeneratedModels.h"
#include "core/engine/tests/TerrainModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kDots = 1000;

double wave(double x, double y)
{
    return 5.0 + 2.0 * std::sin(x * 0.31) * std::cos(y * 0.23) + 0.8 * std::sin((x + y) * 0.9);
}

std::vector<double> wavyTriangles()
{
    // 224 x 224 squares of two triangles each: 100 352 triangles over 0..100 mm.
    return enginetest::heightFieldTriangles(224, 100.0 / 224, wave);
}

struct ToolCase {
    double diameter, corner;
};

/// A model with its block and its three tools (ball, flat, corner radius).
struct Model {
    const char* name;
    IofTargetShape shape;
    std::vector<double> tris; // the faces the shape kept
    double x0 = 0, y0 = 0, pitch = 0.1;
    ToolCase tools[3];
    bool loaded = false;
};

constexpr int kSpider = 2, kCastPart = 3, kHousing = 4, kTerrain = 5;

Model& model(int index)
{
    static Model models[6] = {{"wavy", {}, {}, 0.05, 0.05, 0.1, {{3, 1.5}, {3, 0}, {3, 0.5}}},
                              {"machined part", {}, {}, 240.05, -129.95, 0.1, {{6, 3}, {6, 0}, {6, 1}}},
                              {"spider", {}, {}, 0, 0, 0, {{1, 0.5}, {1, 0}, {1, 0.2}}},
                              {"cast part", {}, {}, 0, 0, 0, {{6, 3}, {6, 0}, {6, 1}}},
                              {"housing", {}, {}, 0, 0, 0, {{6, 3}, {6, 0}, {6, 1}}},
                              {"terrain", {}, {}, 0, 0, 0, {{6, 3}, {6, 0}, {6, 1}}}};
    Model& m = models[index];
    if (!m.loaded) {
        m.loaded = true;
        if (index == kSpider || index == kCastPart || index == kHousing) {
            const char* const path = index == kSpider     ? "/usr/share/assimp/models/STL/Spider_binary.stl"
                                     : index == kCastPart ? "/usr/share/opencascade/data/stl/head.stl"
                                                          : "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl";
            if (!std::filesystem::exists(path) || m.shape.SetShape(path, 2) != 0)
                return m;
        } else {
            const std::vector<double> pts = index == 0   ? wavyTriangles()
                                            : index == 1 ? enginetest::machinedPartTriangles()
                                                         : enginetest::terrainTriangles(0, 0, 344, 403, 0.5, 0.03, 2.0);
            if (pts.empty() || m.shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3)) != 0)
                return m;
        }
        if (index >= kSpider) { // the whole model in the block
            const double* b = m.shape.m_box;
            m.pitch = std::max(b[3] - b[0], b[4] - b[1]) / (kDots - 1);
            m.x0 = b[0] + 0.001;
            m.y0 = b[1] + 0.001;
        }
        m.tris = enginetest::shapeTriangles(m.shape);
    }
    return m;
}

/// A Z-map of the model's block for one tool.
struct Block {
    IofBasePolygon poly;
    IofZmap zmap;
    Block(Model& m, int type, const ToolCase& tool, int threads) : poly(type == 0 ? 0 : 1), zmap(type)
    {
        (void)poly.Create(tool.diameter, tool.corner, 0, 0, 0);
        zmap.SetTargetTool(&m.shape, &poly);
        zmap.m_nThreads = threads;
        zmap.m_dPitch = m.pitch;
        zmap.m_nDotX = zmap.m_nDotY = kDots;
        const double c1[3] = {m.x0, m.y0, m.shape.m_box[2]};
        const double c2[3] = {m.x0 + (kDots - 1) * m.pitch, m.y0 + (kDots - 1) * m.pitch, m.shape.m_box[5]};
        (void)zmap.SetTargetFig(c1, c2, true);
    }
    ~Block() { zmap.ClearTargetFig(); }
};

/// FNV-1a over the bits of a Z-map's heights and border values: equal hashes, equal heights
/// to the last bit.
unsigned long long heightsHash(const IofZmap& z)
{
    unsigned long long h = 1469598103934665603ull;
    for (const std::vector<float>* v : {&z.m_heights, &z.m_rowBorders, &z.m_colBorders})
        for (const float f : *v) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            for (int k = 0; k < 4; ++k) {
                h ^= (bits >> (8 * k)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

int allCores()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void runBlock(benchmark::State& state, int type)
{
    Model& m = model(static_cast<int>(state.range(0)));
    if (m.tris.empty()) {
        state.SkipWithError("model not available");
        return;
    }
    const ToolCase tool = m.tools[state.range(1)];
    const int threads = static_cast<int>(state.range(2));
    Block block(m, type, tool, threads);
    for (auto _ : state) {
        if (block.zmap.CreateZmap(0, 0, 1) != 0) {
            state.SkipWithError("Z-map failed");
            break;
        }
        benchmark::DoNotOptimize(block.zmap.m_heights.data());
    }
    state.SetLabel(m.name);
    state.counters["dots/s"] =
        benchmark::Counter(double(kDots) * kDots * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads > 0 ? threads : allCores();
}

void BM_ExactHeights(benchmark::State& state)
{
    runBlock(state, 2);
}
void BM_SoftwareRaster(benchmark::State& state)
{
    runBlock(state, 1);
}
void BM_OpenGl(benchmark::State& state)
{
    if (!IofGlContext::Available()) {
        state.SkipWithError("no EGL display");
        return;
    }
    runBlock(state, 0);
}

/// The yardstick of a model's tool: flat radius and corner radius from the tool's diameter.
GridDropCutter yardstick(const Model& m, const ToolCase& tool)
{
    return GridDropCutter(m.tris, tool.diameter / 2 - tool.corner, tool.corner);
}

/// The exact heights of the block (as the block mesh reads them, floats) against the yardstick
/// at every dot and at the border values a pitch beyond the block: dots more than the tool's
/// limit below it (1e-5 mm; 2e-4 mm for the corner radius, whose side contact is searched to
/// the normal tolerance), dots more than 1e-3 mm above it, and the largest deviations either
/// way. The figures go into the label in plain notation: counters print with SI prefixes,
/// where an "f" (femto) is easily misread.
void BM_ExactAgainstYardstick(benchmark::State& state)
{
    Model& m = model(static_cast<int>(state.range(0)));
    if (m.tris.empty()) {
        state.SkipWithError("model not available");
        return;
    }
    const int toolIndex = static_cast<int>(state.range(1));
    const ToolCase tool = m.tools[toolIndex];
    const double belowMm = toolIndex == 2 ? 2e-4 : 1e-5;
    Block block(m, 2, tool, 0);
    const GridDropCutter grid = yardstick(m, tool);
    long long below = 0, above = 0, missing = 0;
    double worstBelow = 0, worstAbove = 0;
    for (auto _ : state) {
        if (block.zmap.CreateZmap(0, 0, 1) != 0) {
            state.SkipWithError("Z-map failed");
            break;
        }
        std::vector<double> ref(static_cast<std::size_t>(kDots) * kDots);
        grid.dropGrid(m.x0, m.y0, m.pitch, kDots, kDots, ref.data(), allCores());
        const float floor = static_cast<float>(m.shape.m_box[2]);
        auto check = [&](double h, double exact, bool dot) {
            if (exact == GridDropCutter::kNoDrop) {
                missing += dot ? h != floor : h > floor + 1e-3;
                return;
            }
            const double round = std::fabs(exact) * 1e-7;
            const double d = h - exact;
            below += d < -belowMm - round;
            above += d > 1e-3 + round;
            worstBelow = std::max(worstBelow, -d);
            worstAbove = std::max(worstAbove, d);
        };
        for (std::size_t k = 0; k < ref.size(); ++k)
            check(block.zmap.m_heights[k], ref[k], true);
        // The border values, where a query beyond the block meets the cells of the grid's border.
        const IofZmap& z = block.zmap;
        for (int k = 0; k < kDots; ++k) {
            const double along = k * z.m_dPitch;
            check(z.m_rowBorders[2 * k], grid.drop(z.m_box[0] - z.m_dPitch, z.m_box[1] + along), false);
            check(z.m_rowBorders[2 * k + 1], grid.drop(z.m_box[3] + z.m_dPitch, z.m_box[1] + along), false);
            check(z.m_colBorders[2 * k], grid.drop(z.m_box[0] + along, z.m_box[1] - z.m_dPitch), false);
            check(z.m_colBorders[2 * k + 1], grid.drop(z.m_box[0] + along, z.m_box[4] + z.m_dPitch), false);
        }
    }
    char label[160];
    std::snprintf(label, sizeof label,
                  "%s: %lld below, %lld above, %lld off the model; worst %.3g below, %.3g above (mm)", m.name, below,
                  above, missing, worstBelow, worstAbove);
    state.SetLabel(label);
}

/// The exact heights against the yardstick in speed, on one thread and on all cores (the
/// yardstick built anew each time, as the exact Z-map files its cells anew, its rows shared out
/// over plain threads), in dots per second. Five rounds, each of the kernel on one thread, on
/// all cores twice, then the yardstick alike: the two sides take turns, so that a drift of the
/// machine's speed meets both. The second block on all cores is the figure, as a job makes its
/// blocks one after another; the first follows a block on one thread, during which the other
/// cores idled, and on a shared virtual machine they start slowly then, which weighs most on
/// the shortest block: its ratio is reported too ("after idle cores"). Reports the medians, the
/// kernel's rate over the yardstick's, and the load average before and after (on a shared
/// machine other work takes cores away), and a hash of the heights made on one thread and on all.
void BM_KernelAgainstYardstick(benchmark::State& state)
{
    Model& m = model(static_cast<int>(state.range(0)));
    if (m.tris.empty()) {
        state.SkipWithError("model not available");
        return;
    }
    const int toolIndex = static_cast<int>(state.range(1));
    const ToolCase tool = m.tools[toolIndex];
    Block one(m, 2, tool, 1);
    Block all(m, 2, tool, allCores());
    std::vector<double> heights(static_cast<std::size_t>(kDots) * kDots);
    const double loadBefore = bench::loadAverage();
    auto timed = [](auto&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
        return double(kDots) * kDots / s.count();
    };
    auto grid = [&](int threads) {
        const GridDropCutter cutter = yardstick(m, tool);
        cutter.dropGrid(m.x0, m.y0, m.pitch, kDots, kDots, heights.data(), threads);
        benchmark::DoNotOptimize(heights.data());
    };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Kernel on 1, kernel on all, yardstick on 1, yardstick on all; on all cores after idle ones.
    double inRow[4], afterIdle[2];
    for (auto _ : state) {
        std::vector<double> rates[4], idle[2];
        for (int round = 0; round < 5; ++round) {
            rates[0].push_back(timed([&] { (void)one.zmap.CreateZmap(0, 0, 1); }));
            idle[0].push_back(timed([&] { (void)all.zmap.CreateZmap(0, 0, 1); }));
            rates[1].push_back(timed([&] { (void)all.zmap.CreateZmap(0, 0, 1); }));
            rates[2].push_back(timed([&] { grid(1); }));
            idle[1].push_back(timed([&] { grid(allCores()); }));
            rates[3].push_back(timed([&] { grid(allCores()); }));
        }
        for (int k = 0; k < 4; ++k)
            inRow[k] = median(rates[k]);
        for (int k = 0; k < 2; ++k)
            afterIdle[k] = median(idle[k]);
    }
    static const char* const kToolNames[] = {"ball", "flat", "corner radius"};
    char label[360];
    std::snprintf(
        label, sizeof label,
        "%s, %s: exact heights %.3g / %.3g dots/s on 1 / %d threads, yardstick %.3g / %.3g; x%.2f on 1, x%.2f on %d; "
        "after idle cores x%.2f; load %.2f / %.2f; heights %016llx / %016llx",
        m.name, kToolNames[toolIndex], inRow[0], inRow[1], allCores(), inRow[2], inRow[3], inRow[0] / inRow[2],
        inRow[1] / inRow[3], allCores(), afterIdle[0] / afterIdle[1], loadBefore, bench::loadAverage(),
        heightsHash(one.zmap), heightsHash(all.zmap));
    state.SetLabel(label);
    state.counters["kernel 1"] = inRow[0];
    state.counters["kernel all"] = inRow[1];
    state.counters["yardstick 1"] = inRow[2];
    state.counters["yardstick all"] = inRow[3];
    state.counters["idle kernel all"] = afterIdle[0];
    state.counters["idle yardstick all"] = afterIdle[1];
}

/// Filing the block's elements into the contact cells, as the exact Z-map does before its
/// first dot.
void BM_CellFiling(benchmark::State& state)
{
    Model& m = model(static_cast<int>(state.range(0)));
    if (m.tris.empty()) {
        state.SkipWithError("model not available");
        return;
    }
    const ToolCase tool = m.tools[state.range(1)];
    const int threads = static_cast<int>(state.range(2));
    Block block(m, 2, tool, threads);
    IofContactPoint cp;
    (void)cp.SetTool(tool.diameter, tool.corner, 0, 0, 0, 0);
    cp.m_pTarget = &m.shape;
    cp.m_dFloorZ = block.zmap.m_box[2];
    cp.m_nThreads = threads;
    cp.m_nCellRadii = 2; // the exact Z-map's cells
    for (auto _ : state)
        if (cp.SetTargetFig(block.zmap.m_box, block.zmap.m_pFaces, block.zmap.m_pEdges, block.zmap.m_pVertices) != 0) {
            state.SkipWithError("filing failed");
            break;
        }
    state.SetLabel(m.name);
    state.counters["threads"] = threads > 0 ? threads : allCores();
}

/// The generated models and the real ones (the spider's block is far sparser).
constexpr int kBlockModels[] = {0, 1, kCastPart, kHousing, kTerrain};

void modelsToolsThreads(benchmark::internal::Benchmark* b)
{
    for (int model : kBlockModels)
        for (int tool = 0; tool < 3; ++tool)
            for (int threads : {1, allCores()})
                b->Args({model, tool, threads});
    b->ArgNames({"model", "tool", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}

void modelsTools(benchmark::internal::Benchmark* b, std::initializer_list<int> models)
{
    for (int model : models)
        for (int tool = 0; tool < 3; ++tool)
            b->Args({model, tool});
    b->ArgNames({"model", "tool"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

} // namespace

BENCHMARK(BM_ExactHeights)->Apply(modelsToolsThreads);
BENCHMARK(BM_SoftwareRaster)->Apply(modelsToolsThreads);
BENCHMARK(BM_OpenGl)
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 2, 1})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Args({1, 2, 1})
    ->ArgNames({"model", "tool", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_ExactAgainstYardstick)->Apply([](benchmark::internal::Benchmark* b) {
    modelsTools(b, {0, 1, kSpider, kCastPart, kHousing, kTerrain});
});
BENCHMARK(BM_KernelAgainstYardstick)->Apply([](benchmark::internal::Benchmark* b) {
    modelsTools(b, {0, 1, kCastPart, kHousing, kTerrain});
});
BENCHMARK(BM_CellFiling)->Apply(modelsToolsThreads)->Iterations(5);
