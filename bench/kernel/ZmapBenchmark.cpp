// One block of 1000 x 1000 dots (pitch 0.1 mm) over a wavy surface of about 100 000
// triangles, for a 3 mm ball, flat and radius tool. Reports dots per second, and for the exact
// heights of the ball the largest deviation from an independent brute-force ball drop.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

/// Largest deviation of the exact ball heights from a brute-force drop over all triangles.
void BM_ExactBallError(benchmark::State& state)
{
    IofTargetShape& shape = wavySurface();
    const double R = 1.5;
    IofContactPoint cp;
    (void)cp.SetTool(3.0, 1.5, 0, 0, 0, 0);
    cp.m_pTarget = &shape;
    const double box[6] = {0.05, 0.05, 0, 99.95, 99.95, 0};
    (void)cp.SetTargetFig(box, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.05, 99.95);
    double worst = 0;
    for (auto _ : state) {
        for (int k = 0; k < 300; ++k) {
            IofPoint3d p{u(rng), u(rng), 0};
            (void)cp.GetContactZ(p);
            double best = -1e9;
            for (const IofFaceBlock* b = shape.m_pMeshList->meshes[0].firstFace; b; b = b->next)
                for (int i = 0; i < b->count; ++i) {
                    const IofFace& f = b->items[i];
                    const double* n = f.plane;
                    const double z = (R - n[0] * p.x - n[1] * p.y - n[3]) / n[2];
                    const double c[2] = {p.x - R * n[0], p.y - R * n[1]};
                    bool inside = true;
                    for (int e = 0; e < 3 && inside; ++e) {
                        const IofVertex* a = f.vertex[e];
                        const IofVertex* bb = f.vertex[(e + 1) % 3];
                        inside = (bb->x - a->x) * (c[1] - a->y) - (bb->y - a->y) * (c[0] - a->x) >= -1e-12;
                    }
                    if (inside)
                        best = std::max(best, z);
                    for (int e = 0; e < 3; ++e) {
                        const IofVertex* a = f.vertex[e];
                        const IofVertex* bb = f.vertex[(e + 1) % 3];
                        const double d2 = (a->x - p.x) * (a->x - p.x) + (a->y - p.y) * (a->y - p.y);
                        if (d2 <= R * R)
                            best = std::max(best, a->z + std::sqrt(R * R - d2));
                        double lo = 0, hi = 1;
                        auto h = [&](double t) {
                            const double x = a->x + t * (bb->x - a->x) - p.x;
                            const double y = a->y + t * (bb->y - a->y) - p.y;
                            const double dd = x * x + y * y;
                            return dd > R * R ? -1e9 + dd : a->z + t * (bb->z - a->z) + std::sqrt(R * R - dd);
                        };
                        if (std::min(d2, (bb->x - p.x) * (bb->x - p.x) + (bb->y - p.y) * (bb->y - p.y)) > 4 * R * R)
                            continue;
                        for (int it = 0; it < 100; ++it) {
                            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                            if (h(m1) < h(m2))
                                lo = m1;
                            else
                                hi = m2;
                        }
                        best = std::max(best, h((lo + hi) / 2));
                    }
                }
            worst = std::max(worst, std::fabs(best - p.z));
        }
    }
    state.counters["max_error_mm"] = worst;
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
