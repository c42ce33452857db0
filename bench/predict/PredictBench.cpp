// Whole predictions of generated 1-million-line command files (QCL-1 and NC code), with the
// annotated copy written; throughput in lines and bytes per second. Programs with tool changes
// and long dwells run both ways: skipping idle passes, and pass by pass as the reference.
#include "predict/CPredictMachine.h"
#include "predict/SimClock.h"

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
    auto path = benchFolder() / "zigzag-1M.prn";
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

// The NC zig-zag; with `toolEvery`, a tool change every so many lines, and with `dwellEvery`
// a dwell of `dwellMs` every so many lines.
std::filesystem::path ncFile(int lines = kLines, int toolEvery = 0, int dwellEvery = 0, int dwellMs = 0)
{
    std::string name = "zigzag-" + std::to_string(lines);
    if (toolEvery != 0)
        name += "-tool" + std::to_string(toolEvery);
    if (dwellEvery != 0)
        name += "-dwell" + std::to_string(dwellEvery) + "x" + std::to_string(dwellMs);
    auto path = benchFolder() / (name + ".nc");
    if (std::filesystem::exists(path))
        return path;
    std::mt19937 random(54321);
    std::uniform_int_distribution<int> step(-3000, 3000);
    std::string text = "%\r\nG90 G17 G21\r\nS10000 M03\r\nG00 Z-5.\r\n";
    int x = 100000;
    int y = 100000;
    char line[96];
    for (int i = 4; i < lines; ++i) {
        if (toolEvery != 0 && i % toolEvery == 0) {
            std::snprintf(line, sizeof line, "M06 T%d\r\n", 1 + (i / toolEvery) % 6);
        } else if (dwellEvery != 0 && i % dwellEvery == 1) {
            std::snprintf(line, sizeof line, "G04 P%d\r\n", dwellMs);
        } else {
            x = std::clamp(x + step(random), 0, 200000);
            y = std::clamp(y + step(random), 0, 200000);
            std::snprintf(line, sizeof line, "G01 X%d.%03d Y%d.%03d Z-5.%03d F1200.\r\n", x / 1000, x % 1000, y / 1000,
                          y % 1000, i % 1000);
        }
        text += line;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

std::filesystem::path smallFile(const char* name, const char* text)
{
    auto path = benchFolder() / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
    return path;
}

void predict(benchmark::State& state, const std::filesystem::path& input, bool stepByStep = false, bool mayFail = false,
             std::int64_t lines = kLines)
{
    predict::CPredictMachine machine;
    const auto output = input.string() + ".PRE";
    const bool savedMode = predict::StepByStep;
    predict::StepByStep = stepByStep;
    std::uint64_t seconds = 0;
    bool failed = false;
    for (auto _ : state) {
        if (!machine.Reset() || !machine.Start(input.string(), output)) {
            state.SkipWithError("start failed");
            break;
        }
        machine.Join();
        failed = machine.HasFailed();
        if (failed && !mayFail) {
            state.SkipWithError("prediction failed");
            break;
        }
        seconds = machine.GetTotalSeconds();
        benchmark::DoNotOptimize(seconds);
    }
    predict::StepByStep = savedMode;
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(input)));
    state.counters["predicted_s"] = static_cast<double>(seconds);
    state.counters["failed"] = failed ? 1 : 0;
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(lines),
                                                   benchmark::Counter::kIsRate);
}

void BM_PredictQCL1(benchmark::State& state)
{
    predict(state, qclFile());
}
void BM_PredictNCCode(benchmark::State& state)
{
    predict(state, ncFile());
}

// 20,000 lines of the NC zig-zag: as they are, with a tool change (50 s) every 100 lines, and
// with a one-hour dwell every 10,000 lines as well; the last two also pass by pass (one
// simulated millisecond per 64 passes), the reference that the short cut must equal.
constexpr int kShortLines = 20'000;
void BM_PredictNCCodeShort(benchmark::State& state)
{
    predict(state, ncFile(kShortLines), false, false, kShortLines);
}
void BM_PredictNCCodeToolChanges(benchmark::State& state)
{
    predict(state, ncFile(kShortLines, 100), state.range(0) != 0, false, kShortLines);
}
void BM_PredictNCCodeToolChangesAndDwells(benchmark::State& state)
{
    predict(state, ncFile(kShortLines, 100, 10'000, 3'600'000), state.range(0) != 0, false, kShortLines);
}
// One command each: an arc of 1e12 degrees; 9999 holes of a million pecks each (too long for
// the copy's header, so the run fails, as it should, after the work).
void BM_PredictHugeArc(benchmark::State& state)
{
    predict(state, smallFile("huge-arc.prn", "PA 1000,0;PD;AA 0,0,1E12;"), false, false, 1);
}
void BM_PredictPeckSeries(benchmark::State& state)
{
    predict(state, smallFile("pecks.nc", "%\nG83 Z-1000. Q0.001 R0 K9999 F600.\n"), false, true, 1);
}

BENCHMARK(BM_PredictQCL1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PredictNCCode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The fast runs side by side first, each over 100 iterations; the slow references after them.
BENCHMARK(BM_PredictNCCodeShort)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();
BENCHMARK(BM_PredictNCCodeToolChanges)
    ->ArgName("stepByStep")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->UseRealTime();
BENCHMARK(BM_PredictNCCodeToolChangesAndDwells)
    ->ArgName("stepByStep")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->UseRealTime();
BENCHMARK(BM_PredictNCCodeToolChanges)
    ->ArgName("stepByStep")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_PredictNCCodeToolChangesAndDwells)
    ->ArgName("stepByStep")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_PredictHugeArc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PredictPeckSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
