// The optimiser's cut kernels on a 200 x 200 mm stock at 0.1 mm (4 million cells) along a
// generated zig-zag path of 50 000 moves of 1 to 50 mm, for a flat, a ball and a corner-radius
// end of diameter 6, single thread. The baseline stamps the tool's lower surface every half cell
// along each move, the plain way to cut a height grid; it runs on the first 2000 moves of the
// same path (it is far too slow for all of them), and the kernels run on those moves too so the
// two compare directly. Moves and swept cells per second are reported; after the comparison run
// the two results are compared: kernel_above_mm is how far the kernel ever left a cell above
// the stamped result (0: it cut everything the stamps cut), stamps_missed counts the cells the
// kernel cut and the stamps did not (rim cells met only between two stamps).
#include "core/sim/Op5Sol3.h"
#include "diravu/lib/CutMove.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using tavdiravu::ToolBody;

constexpr int kCells = 2000; // 200 mm at 0.1 mm
constexpr float kPitch = 0.1f;
constexpr int kMoves = 50000;
constexpr int kCompareMoves = 2000;

struct Stock : Op5Sol3 {
    Stock()
    {
        header.cols = header.rows = kCells;
        header.pitchX = header.pitchY = kPitch;
        (void)AllocCells(true);
        reset();
    }
    void reset()
    {
        std::fill(top.begin(), top.end(), 10.0f);
        std::fill(bottom.begin(), bottom.end(), 0.0f);
        std::fill(code.begin(), code.end(), std::uint8_t{2});
        header.maxZ = 10.0f;
    }
};

Stock& stock()
{
    static Stock s;
    return s;
}

struct Move {
    float a[3], b[3];
};

// Zig-zag: moves of 1 to 50 mm along X bouncing between 5 and 195, each followed by a step in Y
// (1 to 3 mm); every 1000 moves the level goes 0.1 mm deeper.
const std::vector<Move>& path()
{
    static const std::vector<Move> moves = [] {
        std::vector<Move> out;
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> along(1.0f, 50.0f), step(1.0f, 3.0f);
        float x = 5, y = 5;
        int dir = 1;
        for (int i = 0; static_cast<int>(out.size()) < kMoves; ++i) {
            const float z = 9.5f - 0.1f * static_cast<float>(out.size() / 1000);
            Move m{{x, y, z}, {x, y, z}};
            if (i % 2 == 0) {
                float nx = x + dir * along(random);
                if (nx > 195 || nx < 5) {
                    nx = std::clamp(nx, 5.0f, 195.0f);
                    dir = -dir;
                }
                if (std::fabs(nx - x) < 1.0f)
                    nx = x + dir * 1.0f;
                x = nx;
            } else {
                y += step(random);
                if (y > 195)
                    y = 5;
            }
            m.b[0] = x;
            m.b[1] = y;
            if (std::hypot(m.b[0] - m.a[0], m.b[1] - m.a[1]) >= 1.0f)
                out.push_back(m);
        }
        return out;
    }();
    return moves;
}

ToolBody body(int shape)
{
    ToolBody b;
    b.shape = shape;
    b.radius = b.outerRadius = 3.0;
    b.radiusSquared = 9.0;
    b.cornerRadius = shape == ToolBody::kBall ? 3.0 : shape == ToolBody::kCornerRadius ? 1.0 : 0.0;
    b.length = 1000;
    return b;
}

// The body's lower surface rho from its axis, relative to its point.
double surface(const ToolBody& b, double rho)
{
    const double R = b.radius, r = b.cornerRadius;
    if (rho > R)
        return INFINITY;
    if (b.shape == ToolBody::kFlat)
        return 0;
    if (rho <= R - r)
        return -r;
    const double q = rho - (R - r);
    return -std::sqrt(std::max(0.0, r * r - q * q));
}

// The plain way: stamp the surface every half cell along the move.
void stampMove(Op5Sol3& s, const ToolBody& b, const Move& m)
{
    const double len = std::hypot(m.b[0] - m.a[0], m.b[1] - m.a[1]);
    const int n = std::max(1, static_cast<int>(std::ceil(len / (kPitch * 0.5))));
    const double R = b.radius;
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const double px = m.a[0] + (m.b[0] - m.a[0]) * t, py = m.a[1] + (m.b[1] - m.a[1]) * t;
        const double pz = m.a[2] + (m.b[2] - m.a[2]) * t;
        const int i0 = std::max(0, static_cast<int>((px - R) / kPitch)),
                  i1 = std::min(kCells - 1, static_cast<int>((px + R) / kPitch) + 1);
        const int j0 = std::max(0, static_cast<int>((py - R) / kPitch)),
                  j1 = std::min(kCells - 1, static_cast<int>((py + R) / kPitch) + 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double rho = std::hypot(s.cellX(i) - px, s.cellY(j) - py);
                const double z = pz + surface(b, rho);
                float& top = s.top[static_cast<std::size_t>(s.index(i, j))];
                if (z < top)
                    top = static_cast<float>(z);
            }
    }
}

double sweptCells(const std::vector<Move>& moves, int count)
{
    double cells = 0;
    for (int i = 0; i < count; ++i) {
        const Move& m = moves[static_cast<std::size_t>(i)];
        const double len = std::hypot(m.b[0] - m.a[0], m.b[1] - m.a[1]);
        cells += (len * 6.0 + 3.14159265 * 9.0) / (kPitch * kPitch);
    }
    return cells;
}

void runKernel(benchmark::State& state, int shape, int count)
{
    const std::vector<Move>& moves = path();
    Stock& s = stock();
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        ToolBody b = body(shape);
        tavdiravu::CutState cut;
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            const Move& m = moves[static_cast<std::size_t>(i)];
            double volume = 0, length = 0, engagement[2];
            benchmark::DoNotOptimize(
                tavdiravu::CutMove(tavdiravu::kFlagStartCut, s, m.a, m.b, b, 2, 0.0, volume, length, engagement, cut));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["cells_per_s"] =
        benchmark::Counter(sweptCells(moves, count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void runBaseline(benchmark::State& state, int shape)
{
    const std::vector<Move>& moves = path();
    Stock& s = stock();
    const ToolBody b = body(shape);
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        for (int i = 0; i < kCompareMoves; ++i)
            stampMove(s, b, moves[static_cast<std::size_t>(i)]);
    }
    state.SetItemsProcessed(state.iterations() * kCompareMoves);
    state.counters["cells_per_s"] =
        benchmark::Counter(sweptCells(moves, kCompareMoves) * double(state.iterations()), benchmark::Counter::kIsRate);
    // How far the kernel's result lies from the stamped one.
    std::vector<float> stamped = s.top;
    s.reset();
    ToolBody kb = body(shape);
    tavdiravu::CutState cut;
    for (int i = 0; i < kCompareMoves; ++i) {
        const Move& m = moves[static_cast<std::size_t>(i)];
        double volume = 0, length = 0, engagement[2];
        (void)tavdiravu::CutMove(0, s, m.a, m.b, kb, 2, 0.0, volume, length, engagement, cut);
    }
    double worst = 0;
    double missed = 0;
    for (std::size_t k = 0; k < stamped.size(); ++k)
        if (s.top[k] > stamped[k] + 1e-5)
            worst = std::max(worst, double(s.top[k] - stamped[k]));
        else if (stamped[k] > s.top[k] + 1e-5)
            ++missed;
    state.counters["kernel_above_mm"] = worst;
    state.counters["stamps_missed"] = missed;
}

void BM_KernelFlat(benchmark::State& state)
{
    runKernel(state, ToolBody::kFlat, static_cast<int>(state.range(0)));
}
void BM_KernelBall(benchmark::State& state)
{
    runKernel(state, ToolBody::kBall, static_cast<int>(state.range(0)));
}
void BM_KernelCorner(benchmark::State& state)
{
    runKernel(state, ToolBody::kCornerRadius, static_cast<int>(state.range(0)));
}
void BM_BaselineFlat(benchmark::State& state)
{
    runBaseline(state, ToolBody::kFlat);
}
void BM_BaselineBall(benchmark::State& state)
{
    runBaseline(state, ToolBody::kBall);
}
void BM_BaselineCorner(benchmark::State& state)
{
    runBaseline(state, ToolBody::kCornerRadius);
}

BENCHMARK(BM_KernelFlat)->Arg(kCompareMoves)->Arg(kMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelBall)->Arg(kCompareMoves)->Arg(kMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelCorner)->Arg(kCompareMoves)->Arg(kMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFlat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineBall)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineCorner)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
