// The output side on large command files. Each pair runs in the same process against its plain
// baseline: the job-name header (header line, then the file joined behind it) against a copy in
// 1 MiB blocks, and the text worker feeding a driver that takes everything against a loop that
// only splits the file into lines. The peak resident memory is reported with each run so that it
// can be read against the file size. CARVONA_BENCH_OUTPUT_MB sets the size of the large file
// (1024 by default).
#include "app/machines/CTAVMachine.h"
#include "app/machines/CVLRMachine.h"
#include "app/machines/OutputEvents.h"
#include "app/machines/OutputWorkers.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

fs::path benchFolder()
{
    auto dir = fs::temp_directory_path() / "carvona-bench-output";
    fs::create_directories(dir);
    return dir;
}

std::size_t largeFileMb()
{
    const char* value = std::getenv("CARVONA_BENCH_OUTPUT_MB");
    const long mb = value != nullptr ? std::strtol(value, nullptr, 10) : 1024;
    return mb > 0 ? static_cast<std::size_t>(mb) : 1024;
}

/// A QCL-1 zig-zag of short cutting moves, CR LF line ends, written block by block.
fs::path qclFile(std::size_t megabytes)
{
    fs::path path = benchFolder() / ("zigzag-" + std::to_string(megabytes) + "MB.prn");
    const std::uintmax_t size = static_cast<std::uintmax_t>(megabytes) << 20;
    std::error_code error;
    if (fs::file_size(path, error) >= size && !error)
        return path;
    File out(std::fopen(path.c_str(), "wb"));
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> step(-300, 300);
    std::string text = "IN;VS 20;!PZ -100,500;PD;\r\n";
    std::uintmax_t written = 0;
    int x = 10000;
    int y = 10000;
    char line[64];
    while (written < size) {
        x = std::clamp(x + step(random), 0, 20000);
        y = std::clamp(y + step(random), 0, 20000);
        const int n = std::snprintf(line, sizeof line, "PA %d,%d;\r\n", x, y);
        text.append(line, static_cast<std::size_t>(n));
        if (text.size() >= kBlock) {
            std::fwrite(text.data(), 1, text.size(), out.get());
            written += text.size();
            text.clear();
        }
    }
    return path;
}

/// Peak resident memory of this process in KiB, from /proc/self/status.
long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

void plainCopy(const fs::path& from, const fs::path& to)
{
    File in(std::fopen(from.c_str(), "rb"));
    File out(std::fopen(to.c_str(), "wb"));
    std::vector<char> block(kBlock);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
        if (got > 0)
            std::fwrite(block.data(), 1, got, out.get());
        if (got < block.size())
            break;
    }
}

void BM_PlainBlockCopy(benchmark::State& state)
{
    const fs::path source = qclFile(largeFileMb());
    const fs::path target = benchFolder() / "copy.prn";
    for (auto _ : state)
        plainCopy(source, target);
    fs::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(source)));
    state.counters["peakKb"] = static_cast<double>(peakResidentKb());
}

void BM_JobNameHeader(benchmark::State& state)
{
    const fs::path source = qclFile(largeFileMb());
    const fs::path work = benchFolder() / "job.prn";
    // Renamed, not copied, into place: the copy is what the header costs.
    plainCopy(source, work);
    CVLRMachine::JobCounters counters;
    for (auto _ : state) {
        if (!CVLRMachine::AddJobNameHeader(work.string(), &counters, 0))
            state.SkipWithError("the header could not be written");
    }
    fs::remove(work);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(source)));
    state.counters["peakKb"] = static_cast<double>(peakResidentKb());
}

/// A driver that takes every batch and does nothing with it.
class NullDriver final : public CTAVMachine {
public:
    int SendText(const char* text) override
    {
        benchmark::DoNotOptimize(text);
        return 1;
    }
};

fs::path textFile()
{
    return qclFile(std::min<std::size_t>(largeFileMb(), 256));
}

void BM_PlainLineSplitting(benchmark::State& state)
{
    const fs::path source = textFile();
    std::vector<char> block(kBlock);
    for (auto _ : state) {
        File in(std::fopen(source.c_str(), "rb"));
        std::size_t lines = 0;
        std::size_t characters = 0;
        std::size_t carry = 0;
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
            const char* at = block.data();
            const char* end = at + got;
            while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
                const char* lineEnd = static_cast<const char*>(found);
                characters += carry + static_cast<std::size_t>(lineEnd - at);
                carry = 0;
                ++lines;
                at = lineEnd + 1;
            }
            carry += static_cast<std::size_t>(end - at);
            if (got < block.size())
                break;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(source)));
}

void BM_TextWorkerNullDriver(benchmark::State& state)
{
    const fs::path source = textFile();
    NullDriver driver;
    // Pulses pause on this clock, which does not really sleep: the loop itself is measured.
    platform::ManualClock clock;
    OpenOutputEvent(kOutputCancelEvent).Reset();
    for (auto _ : state) {
        OutputJob job;
        job.path = source.string();
        job.machine = &driver;
        job.clock = &clock;
        if (SendTextLines(job, kTextBatchLines) != kOutputEndOfData)
            state.SkipWithError("the worker did not reach the end of the file");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(source)));
    state.counters["peakKb"] = static_cast<double>(peakResidentKb());
}

BENCHMARK(BM_PlainBlockCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_JobNameHeader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainLineSplitting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextWorkerNullDriver)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
