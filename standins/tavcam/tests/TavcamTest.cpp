// The calculation program end to end: started as the calculation runner starts it, on drilling
// link files, then its YCL file through the QCL post-processor.
#include "core/TAVCAMCommon.h"
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"
#include "math/TPMCLPath.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

#if __has_include("core/post/TAVPostQCL.h")
#include "core/post/TAVPostQCL.h"
#define TAVCAM_TEST_HAS_POST 1
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Scratch {
public:
    Scratch()
    {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("carvona-tavcam-" + std::to_string(std::random_device{}()) + "-" +
                std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// Starts tavcam on `ylk` in `folder` and waits for its exit code.
int runTavcam(const std::string& ylk, const std::filesystem::path& folder,
              const std::string& precision = "1")
{
    platform::Process process;
    EXPECT_TRUE(process.start(TAVCAM_PROGRAM, {ylk, precision}, folder)) << process.error();
    EXPECT_EQ(process.wait(60000), platform::Process::WaitResult::Exited);
    return process.exitCode();
}

// Hole top 0, depth 10, pitch 3, R 2, dwell 0.5, tool 4, from point at z 20. The YCL file is
// named relative to the working folder, as the runner's working folder is the job's.
void writeDrillingLinkFile(const std::string& ylk)
{
    TAVCalcFixedCycleCLCPInfo record(ylk.c_str());
    record.SetYCLFileName("drill.ycl");
    record.SetToolDia(4.0);
    record.SetFeed(240.0f, 0);
    record.SetAppFeed(120.0f);
    record.SetSpindle(8000);
    record.SetFromPoint(0.0, 0.0, 20.0);
    record.SetShiftPitch(3.0);
    record.SetRHeight(2.0);
    record.SetDowelTime(0.5);
    TPMHoleInfo hole;
    hole.SetPoint(10.0, 5.0, 0.0);
    hole.SetDia(4.0);
    hole.SetDepth(10.0);
    record.GetHoleList().push_back(hole);
    ASSERT_TRUE(record.WriteYLK());
}

TEST(TavcamTest, DrillingLinkFileGivesTheCycleAndItsCommandFile)
{
    Scratch scratch;
    writeDrillingLinkFile(scratch.file("process001.ylk"));
    // The main program owns the progress channel while its children run; this test's channel
    // is its own, so that the other calculations of the test run do not write into it.
    const std::string tag = std::to_string(std::random_device{}());
    const std::string block = "TavcamTest_Mem_" + tag, semaphore = "TavcamTest_Sem_" + tag;
    TAVCAMCommon::UseObjectNames(block, semaphore);
    ASSERT_EQ(setenv("TAVCAM_PROGRESS_BLOCK", block.c_str(), 1), 0);
    ASSERT_EQ(setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore.c_str(), 1), 0);
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    struct ChannelRemoval {
        std::string block, semaphore;
        ~ChannelRemoval()
        {
            // Calculations started later by this process must not recreate the channel.
            unsetenv("TAVCAM_PROGRESS_BLOCK");
            unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
            TAVCAMCommon::CloseCommonShareMem();
            platform::NamedSemaphore::remove(semaphore);
            platform::SharedMemory::remove(block);
        }
    } removal{block, semaphore};

    ASSERT_EQ(runTavcam(scratch.file("process001.ylk"), scratch.path), 0);
    std::int32_t progress = -1;
    ASSERT_TRUE(TAVCAMCommon::GetProgressRatio(progress));
    EXPECT_EQ(progress, 100);

    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(scratch.file("drill.ycl").c_str()));
    // In a YCL file each move starts where the previous one ended: the ends tell the cycle.
    struct Move {
        int code;
        double z;
    };
    const Move expected[] = {
        {400, 20}, {401, 3},  {410, 0},   {550, -3}, {451, 2},   {550, -6},
        {451, 2},  {550, -9}, {451, 2},   {550, -10}, {451, 20}, {450, 20},
    };
    ASSERT_EQ(path.GetSize(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < path.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const TPMCLPathElm& e = path.GetElm(i);
        EXPECT_EQ(e.GetElmMode(), expected[i].code);
        EXPECT_NEAR(e.GetLast().z, expected[i].z, 1e-6);
        EXPECT_DOUBLE_EQ(e.GetLast().x, i == path.GetSize() - 1 ? 0.0 : 10.0);
    }
    EXPECT_DOUBLE_EQ(path.GetElm(9).GetDwellTime(), 0.5);

#ifdef TAVCAM_TEST_HAS_POST
    const std::string prn = scratch.file("OutPut1.prn");
    TAVPostQCL post(&path, prn.c_str(), 0.01);
    bool startFlag = false;
    post.SetMachineParameter(/*endFlag=*/true, 200.0f / 0.01f, 152.5f / 0.01f, 1000.0f / 60.0f,
                             /*spindleRangeFlag=*/false, 0, 0, startFlag);
    int toolSlot = 0;
    bool returnTool = false;
    TPMVec3D offset(0.0, 0.0, 0.0);
    bool rotaryUnit = false;
    ASSERT_TRUE(post.Execute(toolSlot, returnTool, offset, rotaryUnit));
    std::ifstream in(prn, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string qcl = text.str();
    const std::string firstLine = qcl.substr(0, qcl.find('\n'));
    EXPECT_EQ(firstLine.rfind(";;^IN;!MC0;V", 0), 0u) << firstLine;
    // The pecks reach -3, -6 and -9 mm and the bottom -10 mm at hole (10, 5): in steps of
    // 0.01 mm that is x 1000, y 500.
    for (const char* move : {"1000,500,-300;", "1000,500,-600;", "1000,500,-900;",
                             "1000,500,-1000;", "1000,500,200;"}) {
        EXPECT_NE(qcl.find(move), std::string::npos) << move << "\n" << qcl;
    }
#endif
}

TEST(TavcamTest, FailuresExitWithoutAPath)
{
    Scratch scratch;
    // A malformed link file: a line longer than any link-file line.
    {
        std::ofstream out(scratch.file("bad.ylk"), std::ios::binary);
        out << "SECTION CONDITION\r\n   YCLFILE_NAME \"drill.ycl\"\r\n   CUTTING_MODE 4\r\n"
               "ENDSECTION\r\nSECTION FEATUREINFO\r\n   HOLE_DEPTH 1\r\n"
            << std::string(300, '7') << "\r\nENDSECTION\r\n";
    }
    EXPECT_NE(runTavcam(scratch.file("bad.ylk"), scratch.path), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));

    // A pitch of 0 is refused.
    {
        TAVCalcFixedCycleCLCPInfo record(scratch.file("zero.ylk").c_str());
        record.SetYCLFileName("drill.ycl");
        TPMHoleInfo hole;
        hole.SetDepth(5.0);
        record.GetHoleList().push_back(hole);
        ASSERT_TRUE(record.WriteYLK());
    }
    const int zeroPitch = runTavcam(scratch.file("zero.ylk"), scratch.path);
    EXPECT_NE(zeroPitch, 0);
    EXPECT_NE(zeroPitch, 2);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));

    EXPECT_NE(runTavcam(scratch.file("missing.ylk"), scratch.path), 0);
    EXPECT_EQ(runTavcam(scratch.file("zero.ylk"), scratch.path, "fine"), 4);
}

TEST(TavcamTest, HolesNeedingTooManyPecksAreRefused)
{
    // A hole 1e12 mm deep at a pitch of 3, and one 10 mm deep at a pitch of 1e-9 mm: both ask
    // for more pecks than memory could hold.
    for (const char* name : {"deep-hole.ylk", "fine-pitch.ylk"}) {
        SCOPED_TRACE(name);
        Scratch scratch;
        std::filesystem::copy_file(std::filesystem::path(TAVCAM_TESTDATA) / name, scratch.file("drill.ylk"));
        EXPECT_EQ(runTavcam(scratch.file("drill.ylk"), scratch.path), 3);
        EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));
    }
}

TEST(TavcamTest, ModeWithoutAStrategyIsReported)
{
    Scratch scratch;
    TAVZLScRoughingCPInfo record(scratch.file("rough.ylk").c_str());
    ASSERT_TRUE(record.WriteYLK());
    EXPECT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 1);
}

} // namespace
