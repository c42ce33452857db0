// Whole predictions of generated 1-million-line command files (QCL-1 and NC code), with the
// annotated copy written; throughput in lines and bytes per second.
#include "predict/CPredictMachine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kLines = 1'000'000;

std::filesystem::path benchFolder()
{
    auto dir = std::filesystem::temp_directory_path() / "carvona-bench-predict";
    std::filesystem::create_directories(dir);
    return dir;
}

// A zig-zag of short cutting moves inside a 200 mm square, as a finishing pass writes them.
std::filesystem::path qclFile()
{
    const auto path = benchFolder() / "zigzag-1M.prn";
    if (std::filesystem::exists(path))
        return path;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> step(-300, 300);
    std::string text = "IN;VS 20;!PZ -100,500;PD;\r\n";
    int x = 10000;
    int y = 10000;
    char line[64];
    for (int i = 1; i < kLines; ++i) {
        x = std::clamp(x + step(random), 0, 20000);
        y = std::clamp(y + step(random), 0, 20000);
        std::snprintf(line, sizeof line, "PA %d,%d;\r\n", x, y);
        text += line;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

std::filesystem::path ncFile()
{
    const auto path = benchFolder() / "zigzag-1M.nc";
    if (std::filesystem::exists(path))
        return path;
    std::mt19937 random(54321);
    std::uniform_int_distribution<int> step(-3000, 3000);
    std::string text = "%\r\nG90 G17 G21\r\nS10000 M03\r\nG00 Z-5.\r\n";
    int x = 100000;
    int y = 100000;
    char line[96];
    for (int i = 4; i < kLines; ++i) {
        x = std::clamp(x + step(random), 0, 200000);
        y = std::clamp(y + step(random), 0, 200000);
        std::snprintf(line, sizeof line, "G01 X%d.%03d Y%d.%03d Z-5.%03d F1200.\r\n", x / 1000, x % 1000, y / 1000,
                      y % 1000, i % 1000);
        text += line;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void predict(benchmark::State& state, const std::filesystem::path& input)
{
    predict::CPredictMachine machine;
    const auto output = input.string() + ".PRE";
    std::uint32_t seconds = 0;
    for (auto _ : state) {
        if (!machine.Reset() || !machine.Start(input.string(), output)) {
            state.SkipWithError("start failed");
            break;
        }
        machine.Join();
        if (machine.HasFailed()) {
            state.SkipWithError("prediction failed");
            break;
        }
        seconds = machine.GetTotalSeconds();
        benchmark::DoNotOptimize(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(input)));
    state.counters["predicted_s"] = seconds;
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLines,
                                                  benchmark::Counter::kIsRate);
}

void BM_PredictQCL1(benchmark::State& state) { predict(state, qclFile()); }
void BM_PredictNCCode(benchmark::State& state) { predict(state, ncFile()); }

BENCHMARK(BM_PredictQCL1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PredictNCCode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
