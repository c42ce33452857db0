// Reading and writing STL files of a 1.2-million-facet mesh (a wavy height field, fixed seed),
// in MB/s of file bytes. The files are generated once into a private temporary folder.
#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Builds one synthetic mesh, saves it as a binary and a text STL, then times reading each file
// back and writing each format again. The four benchmarks share a single lazily built fixture, so
// the mesh and its input files are made once, before any timing loop starts. The readers load into
// a model of their own and check its facet count, while the writers send the fixture's model to
// separate output files in the same folder. Each benchmark ends by turning its file's size into a
// byte rate.
constexpr int kFacets = 1200000;

/// A 600 x 1000 grid of cells, two facets each, with heights from a fixed-seed wave sum.
TAVTriModel makeWavyMesh()
{
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> phase(0.0, 6.283185307179586);
    const double p1 = phase(rng);
    const double p2 = phase(rng);
    // Neighbouring cells compute a shared corner from the same i and j, so its coordinates match
    // exactly and the height field has no cracks.
    const auto height = [&](int i, int j) {
        return 5.0 * std::sin(i * 0.05 + p1) * std::cos(j * 0.031 + p2) + 0.001 * (i % 7);
    };
    constexpr int kNi = 600;
    // 1200000 / (2 * 600) gives 1000 cells per strip. The division truncates, so kFacets must stay
    // a multiple of 1200, or the mesh falls short of it and the facet checks in both readers fail.
    constexpr int kNj = kFacets / (2 * kNi);
    constexpr double kPitchMm = 0.25;
    TAVTriModel model;
    TAVTriSurface surface;
    surface.Reserve(2 * kNj);
    for (int i = 0; i < kNi; ++i) {
        surface.Clear();
        for (int j = 0; j < kNj; ++j) {
            const TPMVec3D a(i * kPitchMm, j * kPitchMm, height(i, j));
            const TPMVec3D b((i + 1) * kPitchMm, j * kPitchMm, height(i + 1, j));
            const TPMVec3D c((i + 1) * kPitchMm, (j + 1) * kPitchMm, height(i + 1, j + 1));
            const TPMVec3D d(i * kPitchMm, (j + 1) * kPitchMm, height(i, j + 1));
            // Both facets run counter-clockwise seen from above, so their normals point to +Z.
            surface.AddTriangle(a, b, c);
            surface.AddTriangle(a, c, d);
        }
        model.AddTriSurface(surface);
    }
    return model;
}

struct Files {
    std::filesystem::path folder;
    std::string binary;
    std::string text;
    TAVTriModel model;

    Files()
    {
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("carvona-bench-readers-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        binary = (folder / "wavy-1.2M.bin.stl").string();
        text = (folder / "wavy-1.2M.txt.stl").string();
        model = makeWavyMesh();
        if (!model.WriteBinarySTLModel(binary.c_str()) || !model.WriteTxtSTLModel(text.c_str()))
            std::abort();
        // Progress goes to a block of our own, as a calculation program's would.
        block = "CarvonaBenchReadersMem" + std::to_string(rd());
        semaphore = "CarvonaBenchReadersSem" + std::to_string(rd());
        // The names must be set before the block is created, or the block would not get this run's
        // own names.
        TAVCAMCommon::UseObjectNames(block, semaphore);
        (void)TAVCAMCommon::CreateCommonShareMem();
    }
    ~Files()
    {
        (void)TAVCAMCommon::CloseCommonShareMem();
        platform::NamedSemaphore::remove(semaphore);
        platform::SharedMemory::remove(block);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string block;
    std::string semaphore;
};

Files& files()
{
    static Files f;
    return f;
}

void setBytes(benchmark::State& state, const std::string& path)
{
    // Call this after the timing loop, when a written file exists, since file_size throws on a
    // missing path. A binary STL of this mesh has 84 + 50 * 1200000 = 60000084 bytes, so ten
    // iterations count 600000840.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadBinarySTL(benchmark::State& state)
{
    const Files& f = files();
    // Freeing the previous model is not part of reading, so it happens outside the clock.
    TAVTriModel m;
    for (auto _ : state) {
        state.PauseTiming();
        m = TAVTriModel();
        state.ResumeTiming();
        // The facet count also catches a read that reports success but returns only part of the
        // mesh.
        if (!m.ReadBinarySTLModel(f.binary.c_str()) || m.GetTriNumber() != kFacets)
            state.SkipWithError("binary read failed");
        benchmark::DoNotOptimize(m);
    }
    setBytes(state, f.binary);
}

void BM_ReadTextSTL(benchmark::State& state)
{
    const Files& f = files();
    // Freeing the previous model is not part of reading, so it happens outside the clock.
    TAVTriModel m;
    for (auto _ : state) {
        state.PauseTiming();
        m = TAVTriModel();
        state.ResumeTiming();
        if (!m.ReadTxtSTLModel(f.text.c_str()) || m.GetTriNumber() != kFacets)
            state.SkipWithError("text read failed");
        benchmark::DoNotOptimize(m);
    }
    setBytes(state, f.text);
}

void BM_WriteBinarySTL(benchmark::State& state)
{
    const Files& f = files();
    // Every iteration writes to this same path, apart from the input file that the read benchmarks
    // use.
    const std::string out = (f.folder / "out.bin.stl").string();
    for (auto _ : state) {
        if (!f.model.WriteBinarySTLModel(out.c_str()))
            state.SkipWithError("binary write failed");
    }
    setBytes(state, out);
}

void BM_WriteTextSTL(benchmark::State& state)
{
    const Files& f = files();
    const std::string out = (f.folder / "out.txt.stl").string();
    for (auto _ : state) {
        if (!f.model.WriteTxtSTLModel(out.c_str()))
            state.SkipWithError("text write failed");
    }
    setBytes(state, out);
}

} // namespace

// Wall-clock time makes the rates include waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_ReadBinarySTL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTextSTL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBinarySTL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTextSTL)->Unit(benchmark::kMillisecond)->UseRealTime();
