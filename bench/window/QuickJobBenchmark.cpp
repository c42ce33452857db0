// The quick job of a new user, timed in the window and in the calculation program alone:
// Carvona is started on OpenCASCADE's cast housing (67,498 triangles) by a user with no settings
// and no print server, with the driver of app/shell/tests/NewcomerDriver.cpp in it, which takes
// the model through the first-run wizard and the five steps as a user would (scaled to 40 mm in
// Y, the quick job: roughing and finishing with a 3 mm ball). The driver logs, in ms, when the
// calculation button was pressed and when the 4th step could be taken, and keeps the link files
// each calculation child was started on. The same link files are then run by `tavcam` alone,
// one after the other as the window runs them. Three rounds, alternating; the medians of the
// window's time and of the program's, their difference in percent, and the load average before
// and after (other work on a shared machine takes cores away).
#include "bench/LoadAverage.h"
#include "platform/ProgramFolder.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kHousing = "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl";
constexpr int kRounds = 3;
constexpr std::uint32_t kRunLimitMs = 300000;
/// How often the driver looks from the button to the 4th step: the window's time is known to
/// within this.
constexpr const char* kDriverTickMs = "5";

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The number after "<key>: " in the driver's log, or -1.
double loggedMs(const std::string& log, const std::string& key)
{
    const std::size_t at = log.find(key + ": ");
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + key.size() + 2);
}

/// The environment of a new user in `root`, set in this process for the children it starts.
void setNewUser(const fs::path& root, const std::string& space)
{
    const fs::path bin = platform::programFolder();
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    setenv("CARVONA_OBJECT_NAMESPACE", space.c_str(), 1);
    setenv("CARVONA_COMMON_DATA", (bin.parent_path() / "share").c_str(), 1);
    setenv("CARVONA_MACHINE_HIVE", (bin.parent_path() / "etc" / "velmor" / "machine.reg").c_str(), 1);
    unsetenv("CARVONA_MENU_EXTENSION");
    // The print server's client library is pointed at a socket nobody listens on.
    setenv("CUPS_SERVER", (root / "no-print-server").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

struct Round {
    double windowS = -1;
    double tavcamS = -1;
};

/// Runs `program` with `args` in `folder` to its end: its wall seconds, negative when it failed.
double timedRun(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder)
{
    platform::Process process;
    const auto started = std::chrono::steady_clock::now();
    if (!process.start(program, args, folder))
        return -1;
    if (process.wait(kRunLimitMs) != platform::Process::WaitResult::Exited) {
        (void)process.terminate(1);
        return -1;
    }
    if (process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

/// The calculation children the driver kept, in the order they ran, each run again by tavcam
/// on the same files in the same folder: the sum of their wall seconds, negative when one failed.
double tavcamOnKeptLinks(const fs::path& kept)
{
    double total = 0;
    int runs = 0;
    for (int n = 1; fs::exists(kept / std::to_string(n) / "args"); ++n) {
        std::ifstream list(kept / std::to_string(n) / "args");
        std::string folder, program;
        std::getline(list, folder);
        std::getline(list, program);
        std::vector<std::string> args;
        for (std::string arg; std::getline(list, arg);)
            args.push_back(arg);
        if (args.empty())
            return -1;
        // The link file and the model as the child found them.
        const fs::path linkFolder = fs::path(args[0]).parent_path();
        for (const fs::directory_entry& file : fs::directory_iterator(kept / std::to_string(n)))
            if (file.path().filename() != "args")
                fs::copy_file(file.path(), linkFolder / file.path().filename(), fs::copy_options::overwrite_existing);
        const double seconds = timedRun(program, args, folder);
        if (seconds < 0)
            return -1;
        total += seconds;
        ++runs;
    }
    return runs >= 2 ? total : -1; // roughing and finishing
}

Round quickJob(const fs::path& root)
{
    const std::string space = "bw" + std::to_string(std::random_device{}());
    setNewUser(root, space);
    const fs::path bin = platform::programFolder();
    const fs::path log = root / "driver.log";
    setenv("LD_PRELOAD", (bin / "libCarvonaTestNewcomerDriver.so").c_str(), 1);
    setenv("CARVONA_DRIVER_LOG", log.c_str(), 1);
    setenv("CARVONA_DRIVER_OUT", (root / "out").c_str(), 1);
    setenv("CARVONA_DRIVER_TICK_MS", kDriverTickMs, 1);
    setenv("CARVONA_DRIVER_KEEP_LINKS", (root / "kept").c_str(), 1);
    // A stock above the model's 25.6 mm.
    setenv("CARVONA_DRIVER_STOCK", "50,50,30", 1);
    const bool ran = timedRun(bin / "Carvona", {kHousing}, root) >= 0;
    for (const char* name : {"LD_PRELOAD", "CARVONA_DRIVER_LOG", "CARVONA_DRIVER_OUT", "CARVONA_DRIVER_TICK_MS",
                             "CARVONA_DRIVER_KEEP_LINKS", "CARVONA_DRIVER_STOCK"})
        unsetenv(name);
    Round round;
    const std::string seen = fileText(log);
    const double pressed = loggedMs(seen, "calculation pressed"), reached = loggedMs(seen, "4th step reached");
    if (!ran || pressed < 0 || reached < pressed) {
        std::fprintf(stderr, "bench-window: the driver did not reach the 4th step:\n%s\n", seen.c_str());
        return round;
    }
    round.windowS = (reached - pressed) / 1000.0;
    round.tavcamS = tavcamOnKeptLinks(root / "kept");
    return round;
}

void BM_QuickJobWindowAgainstTavcam(benchmark::State& state)
{
    if (!fs::exists(kHousing)) {
        state.SkipWithError("the cast housing is not installed (package occt-misc)");
        return;
    }
    const fs::path top = fs::temp_directory_path() / ("carvona-bench-window-" + std::to_string(std::random_device{}()));
    std::vector<double> window, alone;
    const double loadBefore = bench::loadAverage();
    for (auto _ : state)
        for (int k = 0; k < kRounds; ++k) {
            const fs::path root = top / std::to_string(k);
            fs::create_directories(root);
            const Round round = quickJob(root);
            window.push_back(round.windowS);
            alone.push_back(round.tavcamS);
        }
    const double loadAfter = bench::loadAverage();
    fs::remove_all(top);
    const auto failed = [](double s) { return s < 0; };
    if (std::any_of(window.begin(), window.end(), failed) || std::any_of(alone.begin(), alone.end(), failed)) {
        state.SkipWithError("a run did not reach the 4th step or tavcam failed on its link files");
        return;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double windowS = median(window), tavcamS = median(alone);
    state.counters["window_s"] = windowS;
    state.counters["tavcam_s"] = tavcamS;
    state.counters["window_over_tavcam_pct"] = 100.0 * (windowS - tavcamS) / tavcamS;
    char label[200];
    std::snprintf(label, sizeof label, "window %.2f s, tavcam %.2f s (%+.1f %%); load %.1f / %.1f", windowS, tavcamS,
                  100.0 * (windowS - tavcamS) / tavcamS, loadBefore, loadAfter);
    state.SetLabel(label);
}

} // namespace

BENCHMARK(BM_QuickJobWindowAgainstTavcam)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
