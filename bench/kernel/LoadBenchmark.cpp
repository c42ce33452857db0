// Loading a binary STL file into the target mesh (vertex merging, edges with their faces,
// vertex kinds) against an outside reader that also merges equal nodes, on the same files:
// wavy height fields of 250 000 and 1 000 000 facets, written once into a temporary folder;
// and a job's model file (the cast housing) read on one thread and on all cores.
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <RWStl.hxx>
#include <Poly_Triangulation.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using enginetest::putF32;
using enginetest::putU32;

/// A binary STL of an n x n grid of squares, two facets each, over a wave at pitch 0.0937 mm
/// (coordinates off the 0.1 mm cells of the vertex keys, as a real part's mostly are).
std::string wavyStl(int facets)
{
    const auto path =
        std::filesystem::temp_directory_path() / ("carvona-bench-wavy-0937-" + std::to_string(facets) + ".stl");
    if (std::filesystem::exists(path))
        return path.string();
    const int n = static_cast<int>(std::sqrt(facets / 2.0));
    auto z = [](int i, int j) {
        return 5.0 + 2.0 * std::sin(i * 0.031) * std::cos(j * 0.023) + 0.3 * std::sin((i + j) * 0.09);
    };
    std::string s(80, ' ');
    putU32(s, static_cast<std::uint32_t>(2 * n * n));
    s.reserve(84 + 100ull * n * n);
    auto corner = [&](int i, int j) {
        putF32(s, static_cast<float>(i * 0.0937));
        putF32(s, static_cast<float>(j * 0.0937));
        putF32(s, static_cast<float>(z(i, j)));
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            for (int t = 0; t < 2; ++t) {
                for (int k = 0; k < 3; ++k)
                    putF32(s, 0.0f);
                corner(i, j);
                if (t == 0)
                    corner(i + 1, j), corner(i + 1, j + 1);
                else
                    corner(i + 1, j + 1), corner(i, j + 1);
                s.append(2, '\0');
            }
        }
    const auto tmp = path.string() + ".part";
    std::ofstream(tmp, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
    std::filesystem::rename(tmp, path);
    return path.string();
}

/// Reads the file of `kind` into a target shape on `threads` threads (0 every core) each round.
void loadShape(benchmark::State& state, const std::string& path, int kind, int threads)
{
    int faces = 0;
    for (auto _ : state) {
        IofTargetShape shape;
        shape.m_nBuildThreads = threads;
        if (shape.SetShape(path.c_str(), kind) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        faces = shape.m_nFaceCount;
        benchmark::DoNotOptimize(shape.m_box);
    }
    state.counters["facets"] = faces;
    state.counters["facets/s"] = benchmark::Counter(double(faces) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_LoadTargetShape(benchmark::State& state)
{
    loadShape(state, wavyStl(static_cast<int>(state.range(0))), 2, 0);
}

/// The cast housing's facets (OpenCASCADE's test model) written as a model file in one surface,
/// as a job's model file holds them; empty when the model is not installed.
std::string housingModelFile()
{
    const auto path = std::filesystem::temp_directory_path() / "carvona-bench-housing-model.mdl";
    if (std::filesystem::exists(path))
        return path.string();
    const std::vector<double> corners =
        enginetest::binaryStlCorners("/usr/share/opencascade/data/stl/TR12J_OCC64K.stl");
    if (corners.empty())
        return {};
    const std::string s = enginetest::modelFileOf(corners);
    const auto tmp = path.string() + ".part";
    std::ofstream(tmp, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
    std::filesystem::rename(tmp, path);
    return path.string();
}

/// A job's set-up of its target: the housing's model file read, merged and given its edges, on
/// one thread (the reading one triangle after another) and on every core.
void BM_ReadHousingModelFile(benchmark::State& state)
{
    const std::string path = housingModelFile();
    if (path.empty()) {
        state.SkipWithError("OpenCASCADE's TR12J_OCC64K.stl is not installed");
        return;
    }
    loadShape(state, path, -99, static_cast<int>(state.range(0)));
}

/// The outside reader: facets into a triangulation with equal nodes merged.
void BM_LoadOutsideReader(benchmark::State& state)
{
    const std::string path = wavyStl(static_cast<int>(state.range(0)));
    int faces = 0;
    for (auto _ : state) {
        Handle(Poly_Triangulation) t = RWStl::ReadFile(path.c_str());
        if (t.IsNull()) {
            state.SkipWithError("outside reader failed");
            break;
        }
        faces = t->NbTriangles();
        benchmark::DoNotOptimize(t->NbNodes());
    }
    state.counters["facets"] = faces;
    state.counters["facets/s"] = benchmark::Counter(double(faces) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_LoadTargetShape)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadHousingModelFile)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadOutsideReader)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
