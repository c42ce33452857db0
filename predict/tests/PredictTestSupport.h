// Helpers shared by the predictor's tests: temporary command files, a whole prediction run on
// a text, and a recorder of the head's commanded moves.
#pragma once

#include "platform/ScratchFile.h"
#include "predict/CPredictMachine.h"
#include "predict/SimClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace predict::testing {

/// A fresh folder of this test: named by the test and this process, so that test programs
/// running side by side (other builds of the tree too) never share one.
inline std::filesystem::path tempFolder()
{
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name() : "predict";
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto dir = std::filesystem::temp_directory_path() /
               ("carvona-predict-" + name + "-" + std::to_string(platform::currentProcessId()) + "-" +
                std::to_string(counter++));
    std::filesystem::remove_all(dir); // left by an earlier process of the same id
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Move {
    Axis6 target;
    bool cutting;
};

struct RunResult {
    bool failed = true;
    std::uint64_t total = 0;
    int error = 0;
    std::string failure; ///< the machine's failure text, with the input's path as "job.prn"
    bool copyExists = false;
    std::string copy;
    std::uint64_t clockMs = 0;
    std::vector<Move> moves;
    std::vector<tagRecord> records;
};

inline void recordMove(void* context, const Axis6& target, bool cutting)
{
    // The first million moves are plenty for any check; long runs must not fill the memory.
    auto* moves = static_cast<std::vector<Move>*>(context);
    if (moves->size() < 1'000'000)
        moves->push_back({target, cutting});
}

/// Predicts `text` on a fresh machine and returns what the run left behind.
inline RunResult predictText(const std::string& text, bool wantCopy = true, CPredictMachine** keep = nullptr)
{
    static std::unique_ptr<CPredictMachine> machine;
    machine = std::make_unique<CPredictMachine>();
    const auto dir = tempFolder();
    const auto input = dir / "job.prn";
    const auto output = dir / "job.prn.PRE";
    writeFile(input, text);
    RunResult r;
    machine->head().SetMoveObserver(&recordMove, &r.moves);
    EXPECT_TRUE(machine->Reset());
    r.moves.clear();
    EXPECT_TRUE(machine->Start(input.string(), wantCopy ? output.string() : std::string()));
    machine->Join();
    machine->head().SetMoveObserver(nullptr, nullptr);
    r.failed = machine->HasFailed();
    r.total = machine->GetTotalSeconds();
    r.error = machine->interpreter().GetError();
    r.failure = machine->FailureText();
    for (std::size_t at = r.failure.find(input.string()); at != std::string::npos;
         at = r.failure.find(input.string(), at))
        r.failure.replace(at, input.string().size(), "job.prn");
    r.copyExists = std::filesystem::exists(output);
    if (r.copyExists)
        r.copy = readFile(output);
    r.clockMs = SimClockMs;
    r.records = machine->records().Snapshot();
    if (keep != nullptr)
        *keep = machine.get();
    std::filesystem::remove_all(dir);
    return r;
}

} // namespace predict::testing
