// Ball offset of a 2000 x 2000 height map at 0.05 mm pitch with a 3 mm ball: the fast offset on
// 1 .. N worker threads, beside the plain full-stamp definition (on a smaller crop, since the
// full map would take minutes). Throughput is reported as source cells per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "math/TPMZMap.h"
#include "math/TPMZMapOffset.h"

namespace {

constexpr double kPitchMm = 0.05;
constexpr double kBallRadiusMm = 3.0;

// A smooth relief of hills and valleys (slopes up to about 45 degrees) with a few steep pockets,
// like a machined model surface.
std::unique_ptr<TPMZMap> makeRelief(int n)
{
    auto map = std::make_unique<TPMZMap>();
    map->SetParam(TPMVec2D(0.0, 0.0), kPitchMm, kPitchMm, n, n);
    map->AllocZMap();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double x = i * kPitchMm, y = j * kPitchMm;
            double h = 4.0 * std::sin(x * 0.25) * std::cos(y * 0.2) + 1.5 * std::sin(x * 0.9 + y * 0.6);
            if (std::fmod(x, 25.0) < 5.0 && std::fmod(y, 25.0) < 5.0)
                h -= 6.0; // pockets with vertical walls
            map->SetZ(i, j, static_cast<float>(h));
        }
    }
    return map;
}

const TPMZMap& relief(int n)
{
    static std::unique_ptr<TPMZMap> cache[2];
    auto& slot = cache[n == 2000 ? 0 : 1];
    if (!slot)
        slot = makeRelief(n);
    return *slot;
}

void BM_OffsetBallFast(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const TPMZMap& src = relief(2000);
    TPMZMap out;
    TPMZMapOffset::SetWorkerCount(workers);
    for (auto _ : state) {
        state.PauseTiming();
        out.Copy(src, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(src.OffsetBall(kBallRadiusMm, out));
        benchmark::ClobberMemory();
    }
    TPMZMapOffset::SetWorkerCount(0);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(src.GetNi()) * src.GetNj() * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * src.GetNi() * src.GetNj() * 4);
}

void BM_OffsetBallPlain(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const TPMZMap& src = relief(n);
    TPMZMap out;
    for (auto _ : state) {
        state.PauseTiming();
        out.Copy(src, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TPMZMapOffset::ReferenceBall(src, kBallRadiusMm, out));
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(src.GetNi()) * src.GetNj() * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void BM_OffsetBallFastCrop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const TPMZMap& src = relief(n);
    TPMZMap out;
    TPMZMapOffset::SetWorkerCount(1);
    for (auto _ : state) {
        state.PauseTiming();
        out.Copy(src, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(src.OffsetBall(kBallRadiusMm, out));
    }
    TPMZMapOffset::SetWorkerCount(0);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(src.GetNi()) * src.GetNj() * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void threadArgs(benchmark::internal::Benchmark* b)
{
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 1; t < all; t *= 2)
        b->Arg(t);
    b->Arg(all);
}

} // namespace

BENCHMARK(BM_OffsetBallFast)->Apply(threadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
// The plain stamp and the fast one on the same 500 x 500 crop, one thread each.
BENCHMARK(BM_OffsetBallPlain)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OffsetBallFastCrop)->Arg(500)->Unit(benchmark::kMillisecond);
