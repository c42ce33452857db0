// The caller's side: load "CedarPredictAPI.dll" by name, bind GetMillingPredictAPI, run one
// prediction polling as the output driver does, take the annotated copy, unload.
#include "platform/DynamicLibrary.h"
#include "platform/ScratchFile.h"
#include "predict/IMillingPredictAPI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Prediction {
    bool ok = false;
    int seconds = 0;
};

// The output driver's sequence: version once, reset, start with "<file>.PRE", poll until the
// worker has ended and progress is 100, then replace the command file by the copy.
Prediction predictCuttingTime(const std::filesystem::path& file)
{
    Prediction result;
    platform::DynamicLibrary library;
    if (!library.load("CedarPredictAPI.dll")) {
        ADD_FAILURE() << library.error();
        return result;
    }
    auto entry = library.function<GetMillingPredictAPIFunction>("GetMillingPredictAPI");
    if (entry == nullptr) {
        ADD_FAILURE() << library.error();
        return result;
    }
    IMillingPredictAPI* api = entry();
    EXPECT_STREQ(api->GetVersion(), "V100");
    const std::string pre = file.string() + ".PRE";
    if (!api->Reset() || !api->Start(file.string().c_str(), pre.c_str()))
        return result;
    bool failed = false;
    for (;;) {
        failed = api->HasFailed();
        const bool running = api->IsRunning();
        const int progress = api->GetProgress();
        EXPECT_GE(progress, 0);
        EXPECT_LE(progress, 100);
        if (!running && progress == 100)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    failed = api->HasFailed();
    if (!failed) {
        result.seconds = api->GetTotalSeconds();
        std::filesystem::copy_file(pre, file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(pre);
        result.ok = true;
    }
    library.unload();
    return result;
}

class PredictLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named by the test and this process: test programs run side by side must not share it.
        dir_ = std::filesystem::temp_directory_path() /
               ("carvona-predict-load-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(platform::currentProcessId()));
        std::filesystem::remove_all(dir_); // left by an earlier process of the same id
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PredictLoad, PredictsAndAnnotatesAQCLFile)
{
    const auto file = dir_ / "OutPut1.prn";
    std::ofstream(file, std::ios::binary) << "PA;VS 10;PD 10000,0;PU 0,0;\r\n";
    const Prediction p = predictCuttingTime(file);
    ASSERT_TRUE(p.ok);
    EXPECT_GT(p.seconds, 0);
    const std::string annotated = readAll(file);
    EXPECT_EQ(annotated.rfind("(@QCL SET TOTALTIME=", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".PRE"));

    // Loaded afresh, the annotated file keeps its bytes and its total.
    const Prediction again = predictCuttingTime(file);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.seconds, p.seconds);
    EXPECT_EQ(readAll(file), annotated);
}

TEST_F(PredictLoad, FailedRunLeavesTheCommandFileUntouched)
{
    const auto file = dir_ / "OutPut1.prn";
    std::ofstream(file, std::ios::binary) << "1PA;";
    EXPECT_FALSE(predictCuttingTime(file).ok);
    EXPECT_EQ(readAll(file), "1PA;");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".PRE"));
}

TEST_F(PredictLoad, UnloadWhileRunningCancelsTheWorkerFirst)
{
    const auto file = dir_ / "long.prn";
    {
        std::ofstream out(file, std::ios::binary);
        // Idle time costs no real time any more, so the run is kept busy by plain moves:
        // half a million blocks take the worker well past the checks below.
        out << "%\r\nG01 F300.\r\n";
        for (int i = 0; i < 500000; ++i)
            out << "X" << (i % 1000) << ". Y" << (i % 7) << ".\r\n";
    }
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.load("CedarPredictAPI.dll")) << library.error();
    auto entry = library.function<GetMillingPredictAPIFunction>("GetMillingPredictAPI");
    ASSERT_NE(entry, nullptr);
    IMillingPredictAPI* api = entry();
    ASSERT_TRUE(api->Reset());
    ASSERT_TRUE(api->Start(file.string().c_str(), ""));
    EXPECT_TRUE(api->IsRunning());
    const auto t0 = std::chrono::steady_clock::now();
    library.unload();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

} // namespace
