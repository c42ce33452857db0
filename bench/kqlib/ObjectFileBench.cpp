// Saving and loading kernel object files: one list of N objects written as a gzip object file
// (registration, the list's record, every item's record) and read back (inflate, record loop,
// fix-up). Reported in objects per second; the per-object time at 100 000 objects must stay
// within 1.5 times that at 10 000 (no growth with the table's size).
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/values/SpCoord3.h"

#include "platform/PrivateTempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

double coordinate(std::mt19937& rng)
{
    return std::uniform_real_distribution<double>(-500.0, 500.0)(rng);
}

// A line of random ends in a 1 m cube: its box chunk and its line chunk.
PmObject* randomLine(std::mt19937& rng)
{
    const SpCoord3 a(coordinate(rng), coordinate(rng), coordinate(rng));
    const SpCoord3 b(coordinate(rng), coordinate(rng), coordinate(rng));
    return new PmLine(a, b);
}

// A one-segment cubic curve of random control points in the same cube: its box chunk and its
// curve chunk of 120 bytes.
PmObject* randomCubic(std::mt19937& rng)
{
    const double knots[2] = {0.0, 1.0};
    double points[12];
    for (double& v : points)
        v = coordinate(rng);
    return new PmBezier(4, 1, knots, points, 0);
}

using Maker = PmObject* (*)(std::mt19937&);

PmList* makeList(int count, Maker make)
{
    std::mt19937 rng(5101);
    auto* list = new PmList;
    list->ref();
    for (int i = 0; i < count; ++i)
        list->append(make(rng));
    return list;
}

// The save the document root runs: the root's record first, then every pending one.
bool save(const std::string& path, PmObject* root)
{
    PrFile file(path.c_str());
    if (file.open(false) != 1)
        return false;
    auto* table = new PrHash(PrHash::kDocumentBuckets);
    table->ref();
    PmObject::hash_entity = table;
    root->registerSave();
    const bool written = table->saveObject(&file, root) == 1 && table->saveAll(&file) == 1;
    PmObject::hash_entity = nullptr;
    table->unref();
    return file.close() == 1 && written;
}

// The load the document root runs; returns the first record's object, referenced.
PmObject* load(const std::string& path)
{
    PrFile file(path.c_str());
    std::int32_t typeId = 0, identity = 0;
    if (file.open(true) != 1 || !file.readInt(typeId) || !file.readInt(identity))
        return nullptr;
    file.seek(0, 0);
    auto* table = new PrHash(PrHash::kDocumentBuckets);
    table->ref();
    PmObject::hash_entity = table;
    PmObject* root = table->resolve(static_cast<std::uint32_t>(identity), typeId);
    if (root)
        root->ref();
    table->loadRecords(&file);
    table->registerLoadAll();
    table->releaseUnreferenced();
    PmObject::hash_entity = nullptr;
    table->unref();
    return root;
}

void saveList(benchmark::State& state, Maker make)
{
    const int count = static_cast<int>(state.range(0));
    PmList* list = makeList(count, make);
    platform::PrivateTempFolder folder("kqbench");
    const std::string path = (folder.path() / "list.kq").string();
    for (auto _ : state) {
        if (!save(path, list))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
    list->unref();
}

void loadList(benchmark::State& state, Maker make)
{
    const int count = static_cast<int>(state.range(0));
    PmList* list = makeList(count, make);
    platform::PrivateTempFolder folder("kqbench");
    const std::string path = (folder.path() / "list.kq").string();
    if (!save(path, list))
        state.SkipWithError("save failed");
    list->unref();
    for (auto _ : state) {
        PmObject* back = load(path);
        if (!back || static_cast<PmList*>(back)->itemCount() != count)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back);
        state.PauseTiming(); // closing the document is not part of loading it
        if (back)
            back->unref();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SaveLines(benchmark::State& state)
{
    saveList(state, randomLine);
}
void BM_LoadLines(benchmark::State& state)
{
    loadList(state, randomLine);
}

BENCHMARK(BM_SaveLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveCubics(benchmark::State& state)
{
    saveList(state, randomCubic);
}
void BM_LoadCubics(benchmark::State& state)
{
    loadList(state, randomCubic);
}

BENCHMARK(BM_SaveCubics)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCubics)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
