// IGES import of a plate with 400 filleted holes at t = 0.01: TAVCADIO's conversion (parse,
// translation, trimming, tessellation, triangle store and model file) against the outside CAD
// library's read, transfer and mesh at the same deflection, in the same run. Both report the
// area of their triangles, which must agree within 1 %.
#include "bench/cadio/IgesPlate.h"
#include "cadio/CIgesConverter.h"
#include "cadio/CadTempFolder.h"
#include "cadio/iges/tests/IgesImportSupport.h"
#include "iges/tests/IgesFixture.h"

#include <benchmark/benchmark.h>

#include <filesystem>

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
    const std::string input = plate();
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
    const std::string input = plate();
    double area = 0.0, triangles = 0.0;
    for (auto _ : state) {
        cadiotest::OutsideMesh mesh(input, kToleranceMm);
        area = mesh.area;
        triangles = static_cast<double>(mesh.triangles);
    }
    state.counters["triangles"] = triangles;
    state.counters["area"] = area;
}

BENCHMARK(BM_TavcadioIgesImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OutsideReadAndMesh)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
