// IGES import of a plate with 400 filleted holes at t = 0.01: TAVCADIO's conversion (parse,
// translation, trimming, tessellation, triangle store and model file) against the outside CAD
// library's read, transfer and mesh at the same deflection, in the same run. Both report the
// area of their triangles, which must agree within 1 %. And the translation of subfigures
// nested in a chain, every instance independent: its time must grow with the chain's length,
// not with its square.
#include "bench/cadio/IgesPlate.h"
#include "cadio/CIgesConverter.h"
#include "cadio/CadTempFolder.h"
#include "cadio/iges/tests/IgesImportSupport.h"
#include "iges/tests/IgesFixture.h"
#include "platform/ScratchFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr double kToleranceMm = 0.01;

igestest::TempDir& folder()
{
    static igestest::TempDir dir;
    return dir;
}

const std::string& plate()
{
    return cadiobench::holedPlateFile(folder().path(""));
}

void BM_TavcadioIgesImport(benchmark::State& state)
{
    const std::string& input = plate();
    const std::string output = folder().path("plate.tvm");
    std::filesystem::current_path(folder().path(""));
    for (auto _ : state) {
        CIgesConverter converter(input, output, kToleranceMm);
        benchmark::DoNotOptimize(converter.run(/*retry=*/false));
        CadTempFolder::remove();
    }
    // The area of the same translation's triangles, outside the timing.
    cadiotest::Translation t(input, kToleranceMm, folder().path(""));
    state.counters["surfaces"] = static_cast<double>(t.mesh.surfaces.size());
    state.counters["triangles"] = static_cast<double>(t.mesh.triangles());
    state.counters["area"] = t.mesh.area();
}

void BM_OutsideReadAndMesh(benchmark::State& state)
{
    const std::string& input = plate();
    double area = 0.0, triangles = 0.0;
    for (auto _ : state) {
        cadiotest::OutsideMesh mesh(input, kToleranceMm);
        area = mesh.area;
        triangles = static_cast<double>(mesh.triangles);
    }
    state.counters["triangles"] = triangles;
    state.counters["area"] = area;
}

// N subfigure definitions, each holding the next one's instance, the last a line; all N
// instances are top-level entities, as some writers mark them.
std::string subfigureChain(int levels)
{
    igestest::IgesBuilder b;
    for (int k = 0; k < levels; ++k) {
        const int self = 4 * k + 1;
        const int member = k + 1 < levels ? self + 6 : 4 * levels + 1;
        igestest::Entity definition{308, 0, "308,0,1HA,1," + std::to_string(member) + ";", 0, 1};
        definition.use = 2;
        b.add(definition);
        b.add({408, 0, "408," + std::to_string(self) + ",0.,0.,1.,1.;"});
    }
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 1});
    return folder().write("chain" + std::to_string(levels) + ".igs", b.build());
}

void BM_NestedSubfigureChain(benchmark::State& state)
{
    const std::string input = subfigureChain(static_cast<int>(state.range(0)));
    // The loop's STA and END lines would be most of the time.
    platform::SilencedStdout quiet;
    for (auto _ : state) {
        cadiotest::Translation t(input, kToleranceMm, folder().path(""));
        benchmark::DoNotOptimize(t.result);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_TavcadioIgesImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NestedSubfigureChain)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(3000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutsideReadAndMesh)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
