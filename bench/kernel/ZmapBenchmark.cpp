// One block of 1000 x 1000 dots (pitch 0.1 mm) over a wavy surface of about 100 000
// triangles, for a 3 mm ball, flat and radius tool. Reports dots per second, and for the exact
// heights of the ball the largest deviation of the block's heights from an independent
// brute-force ball drop.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/BruteForceDrop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kDots = 1000;
constexpr double kPitch = 0.1;

double wave(double x, double y)
{
    return 5.0 + 2.0 * std::sin(x * 0.31) * std::cos(y * 0.23) + 0.8 * std::sin((x + y) * 0.9);
}

IofTargetShape& wavySurface()
{
    static IofTargetShape shape;
    static bool made = false;
    if (!made) {
        // 224 x 224 squares of two triangles each: 100 352 triangles over 0..100 mm.
        constexpr int n = 224;
        const double step = 100.0 / n;
        std::vector<double> pts;
        pts.reserve(static_cast<std::size_t>(n) * n * 18);
        auto put = [&](int i, int j) {
            const double x = i * step, y = j * step;
            pts.insert(pts.end(), {x, y, wave(x, y)});
        };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                put(i, j), put(i + 1, j), put(i + 1, j + 1);
                put(i, j), put(i + 1, j + 1), put(i, j + 1);
            }
        (void)shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3));
        made = true;
    }
    return shape;
}

struct ToolCase {
    double diameter, corner;
};
const ToolCase kTools[] = {{3.0, 1.5}, {3.0, 0.0}, {3.0, 0.5}}; // ball, flat, radius

void runBlock(benchmark::State& state, int type)
{
    const ToolCase tool = kTools[state.range(0)];
    const int threads = static_cast<int>(state.range(1));
    IofTargetShape& shape = wavySurface();
    IofBasePolygon poly(type == 0 ? 0 : 1);
    (void)poly.Create(tool.diameter, tool.corner, 0, 0, 0);
    IofZmap z(type);
    z.SetTargetTool(&shape, &poly);
    z.m_nThreads = threads;
    z.m_dPitch = kPitch;
    z.m_nDotX = z.m_nDotY = kDots;
    const double c1[3] = {0.05, 0.05, shape.m_box[2]};
    const double c2[3] = {0.05 + (kDots - 1) * kPitch, 0.05 + (kDots - 1) * kPitch, shape.m_box[5]};
    (void)z.SetTargetFig(c1, c2, true);
    for (auto _ : state) {
        const int s = z.CreateZmap(0, 0, 1);
        if (s != 0) {
            state.SkipWithError("Z-map failed");
            break;
        }
        benchmark::DoNotOptimize(z.m_heights.data());
    }
    z.ClearTargetFig();
    state.counters["dots/s"] = benchmark::Counter(double(kDots) * kDots * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads > 0 ? threads : std::thread::hardware_concurrency();
}

void BM_ExactHeights(benchmark::State& state) { runBlock(state, 2); }
void BM_SoftwareRaster(benchmark::State& state) { runBlock(state, 1); }
void BM_OpenGl(benchmark::State& state)
{
    if (!IofGlContext::Available()) {
        state.SkipWithError("no EGL display");
        for (auto _ : state) {
        }
        return;
    }
    runBlock(state, 0);
}

/// Largest deviation of the exact ball heights of the block (the Z-map of type 2, as the block
/// mesh reads it) from a brute-force drop over all triangles, over 2000 random dots. The figure
/// goes into the label in plain notation: counters print with SI prefixes, where an "f" (femto)
/// is easily taken for a millimetre value. dots_off counts dots more than 1e-6 mm off or
/// without a contact.
void BM_ExactBallError(benchmark::State& state)
{
    IofTargetShape& shape = wavySurface();
    constexpr double R = 1.5;
    IofBasePolygon poly(1);
    (void)poly.Create(2 * R, R, 0, 0, 0);
    IofZmap z(2);
    z.SetTargetTool(&shape, &poly);
    z.m_dPitch = kPitch;
    z.m_nDotX = z.m_nDotY = kDots;
    const double c1[3] = {0.05, 0.05, shape.m_box[2]};
    const double c2[3] = {0.05 + (kDots - 1) * kPitch, 0.05 + (kDots - 1) * kPitch, shape.m_box[5]};
    (void)z.SetTargetFig(c1, c2, true);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> u(0, kDots - 1);
    double worst = 0;
    int off = 0;
    for (auto _ : state) {
        if (z.CreateZmap(0, 0, 1) != 0) {
            state.SkipWithError("Z-map failed");
            break;
        }
        for (int k = 0; k < 2000; ++k) {
            const int i = u(rng), j = u(rng);
            const double ref = enginetest::bruteForceDrop(shape, /*rb=*/0.0, R, c1[0] + i * kPitch, c1[1] + j * kPitch);
            const double err = std::fabs(z.m_heights[static_cast<std::size_t>(j) * kDots + i] - ref);
            worst = std::max(worst, err);
            off += ref == -1e9 || err > 1e-6;
        }
    }
    z.ClearTargetFig();
    char label[64];
    std::snprintf(label, sizeof label, "max error %.3g mm", worst);
    state.SetLabel(label);
    state.counters["dots_off"] = off;
}

void toolsAndThreads(benchmark::internal::Benchmark* b)
{
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int tool = 0; tool < 3; ++tool)
        for (int threads : {1, all})
            b->Args({tool, threads});
    b->ArgNames({"tool", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}

} // namespace

BENCHMARK(BM_ExactHeights)->Apply(toolsAndThreads);
BENCHMARK(BM_SoftwareRaster)->Apply(toolsAndThreads);
BENCHMARK(BM_OpenGl)->Args({0, 1})->Args({1, 1})->Args({2, 1})->ArgNames({"tool", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExactBallError)->Iterations(1)->Unit(benchmark::kMillisecond);
