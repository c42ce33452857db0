// The shifted copy of a generated 50 MB QCL file (three-axis moves, pen moves, speeds and
// spindle commands mixed, CRLF line ends) against a plain copy of the same file in the same run:
// the shifted copy is meant to stay within five times the plain copy's time. And one command
// without a separator that fills a whole file, which is meant to cost no more a byte.
#include "panel/COffsetCopy.h"

#include "platform/PrivateTempFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 50u << 20;

/// The generated file, made once per run.
const fs::path& sourceFile()
{
    static platform::PrivateTempFolder folder("carvona-bench-panel");
    static const fs::path path = [] {
        fs::path file = folder.path() / "job.prn";
        std::mt19937 random(25);
        std::string text = ";;^IN;V15.0;!MC1;\r\n";
        text.reserve(kFileBytes + 64);
        while (text.size() < kFileBytes) {
            const int x = static_cast<int>(random() % 8128);
            const int y = static_cast<int>(random() % 6096);
            const int z = -static_cast<int>(random() % 2420);
            switch (random() % 8) {
            case 0:
                text += "V7.0;\r\n";
                break;
            case 1:
                text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(y) + "," +
                        std::to_string(x) + ";\r\n";
                break;
            case 2:
                text += "!PZ" + std::to_string(z) + ",0;\r\n";
                break;
            default:
                text += "Z" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ";\r\n";
                break;
            }
        }
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

void BM_PlainCopy(benchmark::State& state)
{
    const fs::path& source = sourceFile();
    platform::PrivateTempFolder out("carvona-bench-panel-out");
    for (auto _ : state) {
        // Read and written in full, as the shifted copy does.
        std::ifstream in(source, std::ios::binary);
        std::string bytes(fs::file_size(source), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(out.path() / "job_copy.prn", std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(source)));
}

/// The shifted copy of `source`, once per iteration.
void shiftedCopies(benchmark::State& state, const fs::path& source)
{
    platform::PrivateTempFolder out("carvona-bench-panel-out");
    for (auto _ : state) {
        fs::path copy;
        COffsetCopy writer(1200, -300, 250);
        const auto result = writer.write(source, out.path(), copy, [](int, int) {});
        if (result != COffsetCopy::Written)
            state.SkipWithError("the shifted copy failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(source)));
}

void BM_OffsetCopy(benchmark::State& state)
{
    shiftedCopies(state, sourceFile());
}

/// One three-axis command of state.range(0) MB without a separator ("Z12,34,56,12,...", no
/// ";" or line end): it runs over every block read, and must cost what a file of short
/// commands does, not time and memory that grow with its square.
void BM_OffsetCopyOneLongCommand(benchmark::State& state)
{
    static platform::PrivateTempFolder folder("carvona-bench-panel-long");
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const fs::path source = folder.path() / ("long" + std::to_string(state.range(0)) + ".prn");
    if (!fs::exists(source)) {
        std::string text = "Z";
        text.reserve(bytes + 16);
        while (text.size() < bytes)
            text += "12,34,56,";
        text += "0";
        std::ofstream(source, std::ios::binary) << text;
    }
    shiftedCopies(state, source);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OffsetCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OffsetCopyOneLongCommand)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
