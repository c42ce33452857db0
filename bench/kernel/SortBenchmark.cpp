// Ordering a block's shapes by their place across the rows, as the software Z-map's rows
// drawing does: one stable sort on the calling thread (the baseline) against the sort on the
// kernel's workers, over lists of a terrain's size and of a housing's, with many equal keys.
#include "core/engine/IofZmapSort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Item {
    double low, high;
    const void* item;
};

std::vector<Item> items(std::size_t n)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> y(0.0, 500.0);
    std::vector<Item> list(n);
    for (Item& it : list) {
        // Rounded to the pitch: rows of a mesh share their places.
        it.low = std::round(y(random) * 2) / 2;
        it.high = it.low + std::round(y(random) / 50 * 2) / 2;
        it.item = &it;
    }
    return list;
}

/// range(0) items; range(1) threads (0 the baseline: std::stable_sort).
void BM_ShapeOrder(benchmark::State& state)
{
    const std::vector<Item> list = items(static_cast<std::size_t>(state.range(0)));
    const auto less = [](const Item& a, const Item& b) { return a.low + a.high < b.low + b.high; };
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        std::vector<Item> work = list;
        if (threads == 0)
            std::stable_sort(work.begin(), work.end(), less);
        else
            IofStableSortOnCores(work, threads, less);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ShapeOrder)
    ->ArgsProduct({{70000, 280000}, {0, 1, 15}})
    ->ArgNames({"items", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
