// The calculation program end to end: started as the calculation runner starts it, on drilling
// link files, then its YCL file through the QCL post-processor.
#include "core/TAVCAMCommon.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVTriModel.h"
#include "core/sim/TAVSimModel.h"
#include "core/strategy/StrategyRunner.h"
#include "core/strategy/tests/RoughingLinkFile.h"
#include "math/TPMCLPath.h"
#include "math/TPMYCLFile.h"
#include "math/TPMZMap.h"
#include "platform/CNumber.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "platform/SharedName.h"
#include "platform/tests/SlowBuild.h"

#if __has_include("core/post/TAVPostQCL.h")
#include "core/post/TAVPostQCL.h"
#define TAVCAM_TEST_HAS_POST 1
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class Scratch {
public:
    Scratch()
    {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("carvona-tavcam-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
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

// A progress channel of the test's own, named through the environment for the calculations it
// starts, so that calculations running elsewhere on the machine never hold theirs up, nor write
// into it. The names it replaces come back when it ends.
class OwnProgressChannel {
public:
    OwnProgressChannel()
    {
        for (int i = 0; i < 2; ++i) {
            const char* now = std::getenv(kVariables[i]);
            previous[i] = now ? std::optional<std::string>(now) : std::nullopt;
        }
        EXPECT_EQ(setenv(kVariables[0], block.c_str(), 1), 0);
        EXPECT_EQ(setenv(kVariables[1], semaphore.c_str(), 1), 0);
    }
    ~OwnProgressChannel()
    {
        // Calculations started later by this process must not recreate the channel.
        for (int i = 0; i < 2; ++i) {
            if (previous[i])
                setenv(kVariables[i], previous[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
        platform::NamedSemaphore::remove(semaphore);
        platform::SharedMemory::remove(block);
    }
    OwnProgressChannel(const OwnProgressChannel&) = delete;
    OwnProgressChannel& operator=(const OwnProgressChannel&) = delete;

    static constexpr const char* kVariables[2] = {"TAVCAM_PROGRESS_BLOCK", "TAVCAM_PROGRESS_SEMAPHORE"};
    const std::string tag = std::to_string(std::random_device{}());
    const std::string block = "TavcamTest_Mem_" + tag;
    const std::string semaphore = "TavcamTest_Sem_" + tag;
    std::optional<std::string> previous[2];
};

// Every calculation these tests start reports into a channel of this test program's own, never
// into the machine's default one that the main program and other test runs share.
class OwnChannelForTheRun : public ::testing::Environment {
public:
    void SetUp() override { channel_.emplace(); }
    void TearDown() override { channel_.reset(); }

private:
    std::optional<OwnProgressChannel> channel_;
};
[[maybe_unused]] ::testing::Environment* const ownChannelForTheRun =
    ::testing::AddGlobalTestEnvironment(new OwnChannelForTheRun);

// Starts tavcam on `ylk` in `folder` and waits for its exit code.
int runTavcam(const std::string& ylk, const std::filesystem::path& folder, const std::string& precision = "1")
{
    platform::Process process;
    EXPECT_TRUE(process.start(TAVCAM_PROGRAM, {ylk, precision}, folder)) << process.error();
    // A bound for a hang, not a speed check: under the sanitizers a finishing scan of the
    // spider takes over a minute.
    EXPECT_EQ(process.wait(300000), platform::Process::WaitResult::Exited);
    return process.exitCode();
}

// Hole top 0, depth 10, pitch 3, R 2, dwell 0.5, tool 4, from point at z 20. The YCL file is
// named relative to the working folder, as the runner's working folder is the job's.
void writeDrillingLinkFile(const std::string& ylk, double toolDiaMm = 4.0, double cornerRadiusMm = 0.0)
{
    TAVCalcFixedCycleCLCPInfo record(ylk.c_str());
    record.SetYCLFileName("drill.ycl");
    record.SetToolDia(toolDiaMm);
    record.SetToolConerR(cornerRadiusMm);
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
    OwnProgressChannel channel;
    TAVCAMCommon::UseObjectNames(channel.block, channel.semaphore);
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    struct ChannelClose {
        ~ChannelClose() { TAVCAMCommon::CloseCommonShareMem(); }
    } close;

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
        {400, 20}, {401, 3},  {410, 0}, {550, -3},  {451, 2},  {550, -6},
        {451, 2},  {550, -9}, {451, 2}, {550, -10}, {451, 20}, {450, 20},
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
    for (const char* move :
         {"1000,500,-300;", "1000,500,-600;", "1000,500,-900;", "1000,500,-1000;", "1000,500,200;"}) {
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
        record.SetToolDia(4.0);
        record.SetRHeight(2.0);
        TPMHoleInfo hole;
        hole.SetDepth(5.0);
        record.GetHoleList().push_back(hole);
        ASSERT_TRUE(record.WriteYLK());
    }
    ::testing::internal::CaptureStderr();
    const int zeroPitch = runTavcam(scratch.file("zero.ylk"), scratch.path);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(zeroPitch, 0);
    EXPECT_NE(zeroPitch, 2);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));
    // The strategy's reason is named on the last line, the one the main program shows.
    const std::string last = "tavcam: no tool path was made from the link file " + scratch.file("zero.ylk") +
                             ": TAVCLFixedCycleCP: the peck pitch CUT_SHIFT_PITCH must be above 0\n";
    ASSERT_GE(said.size(), last.size()) << said;
    EXPECT_EQ(said.substr(said.size() - last.size()), last) << said;

    EXPECT_NE(runTavcam(scratch.file("missing.ylk"), scratch.path), 0);
    EXPECT_EQ(runTavcam(scratch.file("zero.ylk"), scratch.path, "fine"), 4);
}

TEST(TavcamTest, ToolsNoCalculationCanUseAreRefusedByValue)
{
    struct Case {
        double diameter;
        double cornerRadius;
        const char* named;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {std::numeric_limits<double>::infinity(), 0, "TOOL_DIAM inf"},
        {nan, 0, "TOOL_DIAM nan"},
        {-4, 0, "TOOL_DIAM -4"},
        {1e30, 0, "TOOL_DIAM 1e+30"},
        {4, nan, "TOOL_RADI nan"},
    };
    OwnProgressChannel channel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        Scratch scratch;
        writeDrillingLinkFile(scratch.file("drill.ylk"), c.diameter, c.cornerRadius);
        ::testing::internal::CaptureStderr();
        const int code = runTavcam(scratch.file("drill.ylk"), scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(message.find("tavcam: the link file " + scratch.file("drill.ylk") + " is refused: "),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));
    }
}

TEST(TavcamTest, AnRHeightAtOrBelowTheHoleTopIsRefused)
{
    // Between its pecks the cycle rises to R at rapid speed: an R below the hole's top (0 here)
    // rapids from the first peck's -3 down through material not yet cut, one at the top rubs
    // the rim. The cycle holds R in single precision: 0.00001 above a top at 1000 is the top.
    struct Case {
        double rHeight;
        double holeTop;
        const char* named;
    };
    const Case cases[] = {
        {-5, 0, "CUT_R_HEIGHT -5 puts R at Z -5, at or below the top of hole 1 (HOLE_POS_Z 0)"},
        {0, 0, "CUT_R_HEIGHT 0 puts R at Z 0"},
        {0.00001, 1000, "CUT_R_HEIGHT 1e-05 puts R at Z 1000, at or below the top of hole 1 (HOLE_POS_Z 1000)"},
    };
    OwnProgressChannel channel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rHeight);
        Scratch scratch;
        writeDrillingLinkFile(scratch.file("drill.ylk"));
        {
            TAVCalcFixedCycleCLCPInfo record(scratch.file("drill.ylk").c_str());
            ASSERT_TRUE(record.ReadYLK());
            record.SetRHeight(c.rHeight);
            record.GetHoleList().front().SetPoint(10.0, 5.0, c.holeTop);
            ASSERT_TRUE(record.WriteYLK());
        }
        ::testing::internal::CaptureStderr();
        const int code = runTavcam(scratch.file("drill.ylk"), scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(
            message.find("tavcam: the link file " + scratch.file("drill.ylk") + " is refused: its R height " + c.named),
            std::string::npos)
            << message;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));
    }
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
    struct Case {
        const char* name;
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"empty file", "", "names no cutting mode"},
        {"no CUTTING_MODE", "SECTION CONDITION\r\n   YCLFILE_NAME \"none.ycl\"\r\nENDSECTION\r\n",
         "names no cutting mode"},
        {"mode 5", "SECTION CONDITION\r\n   YCLFILE_NAME \"none.ycl\"\r\n   CUTTING_MODE 5\r\nENDSECTION\r\n",
         "names no cutting mode"},
        {"mode 9", "SECTION CONDITION\r\n   YCLFILE_NAME \"none.ycl\"\r\n   CUTTING_MODE 9\r\nENDSECTION\r\n",
         "cutting mode 9 is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        {
            std::ofstream out(scratch.file("none.ylk"), std::ios::binary);
            out << c.text;
        }
        ::testing::internal::CaptureStderr();
        const int code = runTavcam(scratch.file("none.ylk"), scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("none.ycl")));
    }
}

// A 20 x 20 x 10 box standing on Z 0 at the origin, written as the job's model file.
void writeBoxModel(const std::string& path)
{
    TAVTriSurface surface;
    const TPMVec3D p[8] = {{0, 0, 0},  {20, 0, 0},  {20, 20, 0},  {0, 20, 0},
                           {0, 0, 10}, {20, 0, 10}, {20, 20, 10}, {0, 20, 10}};
    const int faces[10][3] = {{4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                              {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        surface.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
    TAVTriModel model;
    model.AddTriSurface(surface);
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

// A file that a run writes beside `ycl` under a temporary name ("<ycl>.part.<pid>.<n>", the
// Z-level engine's own "<ycl>.engine.<pid>.<n>"), or "" when none is there.
std::string temporaryBeside(const std::string& ycl)
{
    const std::filesystem::path target(ycl);
    const std::string prefix = target.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return entry.path().string();
    }
    return {};
}

TEST(TavcamTest, AnAreaTheLinkFileDoesNotMakeIsRefusedNamingIt)
{
    // CAM_AREA_COUNT 0, yet the lines of area 0 follow.
    Scratch scratch;
    writeBoxModel(scratch.file("part.mdl"));
    ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                      TPMBox3D(TPMVec3D(-10, -10, 0), TPMVec3D(30, 30, 12)), 12, 1));
    std::string text;
    {
        std::ifstream in(scratch.file("rough.ylk"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = text.find("CAM_AREA_COUNT");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('\n', at);
    text.replace(at, end - at, "CAM_AREA_COUNT                 0");
    std::ofstream(scratch.file("rough.ylk"), std::ios::binary) << text;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 3);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tavcam: the link file " + scratch.file("rough.ylk") +
                        " is refused: CAM_MILLINGAREA_MINX names area 0, but CAM_AREA_COUNT makes 0 areas\n"),
              std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("rough.ycl")));
}

TEST(TavcamTest, FailedRunLeavesNoYclFileOfItsOwn)
{
    // Z-level roughing with no plane pitch: the first zone's pocket path fails after the engine
    // has begun its CL file, and closes it with the abort records.
    Scratch scratch;
    writeBoxModel(scratch.file("part.mdl"));
    ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                      TPMBox3D(TPMVec3D(-10, -10, 0), TPMVec3D(30, 30, 12)), 12, 1));
    {
        TAVZLScRoughingCPInfo record(scratch.file("rough.ylk").c_str());
        ASSERT_TRUE(record.ReadYLK());
        record.SetXYPitch(0.0);
        ASSERT_TRUE(record.WriteYLK());
    }
    EXPECT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 3);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("rough.ycl")));
    EXPECT_EQ(temporaryBeside(scratch.file("rough.ycl")), "");

    // A YCL file that a failed run did not touch stays as it was.
    writeDrillingLinkFile(scratch.file("drill.ylk"));
    ASSERT_EQ(runTavcam(scratch.file("drill.ylk"), scratch.path), 0);
    const std::uintmax_t size = std::filesystem::file_size(scratch.file("drill.ycl"));
    {
        TAVCalcFixedCycleCLCPInfo record(scratch.file("drill.ylk").c_str());
        ASSERT_TRUE(record.ReadYLK());
        record.SetShiftPitch(0.0);
        ASSERT_TRUE(record.WriteYLK());
    }
    EXPECT_EQ(runTavcam(scratch.file("drill.ylk"), scratch.path), 3);
    ASSERT_TRUE(std::filesystem::exists(scratch.file("drill.ycl")));
    EXPECT_EQ(std::filesystem::file_size(scratch.file("drill.ycl")), size);
}

// Starts tavcam on `ylk` stopped at `point` (platform::stopHereForTests) and waits until it
// stands there.
void startTavcamStoppedAt(platform::Process& process, const char* point, const std::string& ylk,
                          const std::filesystem::path& folder)
{
    ::setenv("CARVONA_STOP_AT", point, 1);
    const bool started = process.start(TAVCAM_PROGRAM, {ylk, "1"}, folder);
    ::unsetenv("CARVONA_STOP_AT");
    ASSERT_TRUE(started) << process.error();
    ASSERT_TRUE(process.waitUntilStopped(platform::test::slowBuildMs(60000)));
}

TEST(TavcamTest, AKillAtAnyStepLeavesTheEarlierYclFileOrTheNewOne)
{
    Scratch scratch;
    writeBoxModel(scratch.file("part.mdl"));
    ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                      TPMBox3D(TPMVec3D(-10, -10, 0), TPMVec3D(30, 30, 12)), 12, 1));
    const std::string ycl = scratch.file("rough.ycl");
    ASSERT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 0);
    std::string earlier;
    {
        std::ifstream in(ycl, std::ios::binary);
        earlier.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto holds = [&](const std::string& expected) {
        std::ifstream in(ycl, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}) == expected;
    };

    // Killed once the engine's own CL data file is whole, before the YCL file is written from
    // it: that file stood under the YCL name, and a kill there left it in place of the path.
    {
        platform::Process killed;
        startTavcamStoppedAt(killed, "roughing engine done", scratch.file("rough.ylk"), scratch.path);
        ASSERT_TRUE(killed.terminate(-1));
    }
    EXPECT_TRUE(holds(earlier));
    EXPECT_NE(temporaryBeside(ycl), "") << "the killed run's engine file";
    // The next run removes what the killed one left.
    ASSERT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 0);
    EXPECT_EQ(temporaryBeside(ycl), "");

    // Cancelled just after the new YCL file replaced the earlier one: too late, the run ends as
    // made, and the new file stays (it was removed, and the earlier one was gone too).
    {
        platform::Process cancelled;
        startTavcamStoppedAt(cancelled, "renamed rough.ycl", scratch.file("rough.ylk"), scratch.path);
        ASSERT_TRUE(cancelled.sendSignal(platform::Process::Signal::Terminate));
        ASSERT_TRUE(cancelled.sendSignal(platform::Process::Signal::Continue));
        ASSERT_EQ(cancelled.wait(platform::test::slowBuildMs(60000)), platform::Process::WaitResult::Exited);
        EXPECT_EQ(cancelled.exitCode(), 0);
    }
    TPMCLPath path;
    EXPECT_TRUE(TPMYCLFile::Read(path, ycl.c_str(), nullptr));
    EXPECT_GT(path.GetElmNumber(), 0);
    EXPECT_EQ(temporaryBeside(ycl), "");
}

} // namespace

// Rotary jobs on a real model: assimp's spider, ten times its size, its long axis turned onto X
// and centred on the axis. Every CL point is checked against an exact drop of the tool on the
// model turned by the point's angle.
#include "core/engine/tests/CuttingClearance.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/model/TAVTriModel.h"

#include <cmath>
#include <map>

namespace {

const char* const kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";

bool writeSpiderModel(const std::string& path)
{
    TAVTriModel model;
    if (!model.ReadBinarySTLModel(kSpider))
        return false;
    // (x, y, z) -> 10 (y, -x, z): the long Y axis becomes X.
    model.Transform(TPMTrsf(TPMVec3D(0, -10, 0), TPMVec3D(10, 0, 0), TPMVec3D(0, 0, 10), TPMVec3D(0, 0, 0)));
    const TPMVec3D centre = model.GetBox3D().GetCenterPoint();
    model.Transform(
        TPMTrsf(TPMVec3D(1, 0, 0), TPMVec3D(0, 1, 0), TPMVec3D(0, 0, 1), TPMVec3D(-centre.x, -centre.y, -centre.z)));
    return model.WriteModel(path.c_str());
}

struct RotaryJob {
    bool rough = false;
    int scanDir = 0;
    double pitch = 3.0, stock = 0.3;
    double startAngle = 0.0, endAngle = 120.0;
    double xMin = -30.0, xMax = 30.0;
};

void writeRotaryLinkFile(const std::string& ylk, const std::string& model, const RotaryJob& job)
{
    TAVCalc4AxisScanCPInfo record(ylk.c_str());
    if (job.rough)
        record.SetRoughMode();
    record.SetTargetMdlName(model.c_str());
    record.SetYCLFileName("rotary.ycl");
    record.SetToolDia(3.0);
    record.SetToolConerR(1.5);
    record.SetFeed(600.0f, 0);
    record.SetSpindle(10000);
    record.SetMgn(job.stock);
    record.SetXYPitch(job.pitch);
    record.SetZPitch(4.0);
    record.SetCutZRate(200.0);
    record.SetClearanceZ(45.0);
    record.SetStartHeight(40.0);
    record.SetEndHeight(0.0);
    record.SetStartAngle(job.startAngle);
    record.SetEndAngle(job.endAngle);
    record.SetXMinRange(job.xMin);
    record.SetXMaxRange(job.xMax);
    record.SetScanDir(job.scanDir);
    record.SetFromPoint(0.0, 0.0, 50.0);
    ASSERT_TRUE(record.WriteYLK());
}

// The model's triangles turned by `angle` about X, those within `reach` of the plane y = 0.
std::vector<double> turnedStrip(const TAVTriModel& model, double angle, double reach)
{
    std::vector<double> out;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int k = 0; k < model.GetSurfaceNumber(); ++k)
        for (const TPMTriangle& t : model.GetSurface(k).GetTriangles()) {
            double v[9];
            for (int i = 0; i < 3; ++i) {
                const TPMVec3D& p = t.GetVtx(i);
                v[3 * i] = p.x;
                v[3 * i + 1] = p.y * c - p.z * s;
                v[3 * i + 2] = p.y * s + p.z * c;
            }
            if (std::min({v[1], v[4], v[7]}) <= reach && std::max({v[1], v[4], v[7]}) >= -reach)
                out.insert(out.end(), v, v + 9);
        }
    return out;
}

} // namespace

TEST(TavcamTest, RotaryJobsFollowTheExactDropOnAModel)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    Scratch scratch;
    ASSERT_TRUE(writeSpiderModel(scratch.file("CalcModel.mdl")));
    TAVTriModel model;
    ASSERT_TRUE(model.ReadModel(scratch.file("CalcModel.mdl").c_str()));
    const double corner = 1.5, stock = 0.3;

    // Y scan: the X positions -12, 0 and 12 fall on sampling points of the passes (134 steps of
    // 24/134 mm), so their heights are projections, not interpolations between two.
    RotaryJob finishY;
    finishY.scanDir = 1;
    finishY.endAngle = 40.0;
    finishY.xMin = -12.0;
    finishY.xMax = 12.0;
    finishY.pitch = 12.0;
    RotaryJob roughX;
    roughX.rough = true;
    RotaryJob roughY = finishY;
    roughY.rough = true;
    const RotaryJob jobs[] = {RotaryJob{}, finishY, roughX, roughY};
    for (const RotaryJob& job : jobs) {
        SCOPED_TRACE(std::string(job.rough ? "roughing" : "finishing") + (job.scanDir ? ", Y scan" : ", X scan"));
        std::filesystem::remove(scratch.file("rotary.ycl"));
        writeRotaryLinkFile(scratch.file("rotary.ylk"), scratch.file("CalcModel.mdl"), job);
        ASSERT_EQ(runTavcam(scratch.file("rotary.ylk"), scratch.path), 0);
        TPMCLPath path;
        ASSERT_TRUE(path.ReadYCLFormat(scratch.file("rotary.ycl").c_str()));
        std::map<float, std::vector<double>> strips;
        int onSurface = 0, checked = 0;
        for (int i = 0; i < path.GetSize(); ++i) {
            const TPMCLPathElm& e = path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            for (int k = 0; k < e.GetSize(); ++k) {
                const TPMVec3D& p = e[k];
                auto it = strips.find(static_cast<float>(p.z));
                if (it == strips.end())
                    it = strips.emplace(static_cast<float>(p.z), turnedStrip(model, p.z, 2.0)).first;
                // The file holds single-precision values, which can move a point across the edge
                // of a vertical wall: the drops within that rounding of X are all accepted.
                double withStock = 1e300, bare = 1e300, bestGap = 1e300;
                for (const double dx : {-2e-5, 0.0, 2e-5}) {
                    const double w = enginetest::dropOnTriangles(it->second, 0.0, corner + stock, p.x + dx, 0.0);
                    if (std::fabs(w - (p.y + corner)) < bestGap) {
                        bestGap = std::fabs(w - (p.y + corner));
                        withStock = w;
                    }
                    bare = std::min(bare, enginetest::dropOnTriangles(it->second, 0.0, corner, p.x + dx, 0.0));
                }
                ++checked;
                // On the surface: finishing points above the end height (raised by the stock);
                // roughing points off every level and below the start height. Points where a
                // pass leaves the end height or a level are crossings, not contacts.
                bool surface = p.y > stock + 0.01;
                if (job.rough) {
                    surface = p.y < 40.0 - 1e-4 && std::fabs(p.y - stock) > 1e-4;
                    for (double level = 40.0; level > stock; level -= 4.0)
                        surface = surface && std::fabs(p.y - level) > 1e-4;
                }
                if (!surface)
                    continue;
                ++onSurface;
                // Single-precision file values: 1e-5 of slack.
                EXPECT_NEAR(withStock, p.y + corner, 0.001) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
                EXPECT_LE(bare, p.y + corner + 1e-5) << "gouge at (" << p.x << ", " << p.y << ", " << p.z << ")";
            }
        }
        EXPECT_GT(checked, 100);
        EXPECT_GT(onSurface, 50);
    }

    // A pitch of 0 is refused at once; a stock the kernel refuses ends without a path.
    for (const double pitch : {0.0, 3.0}) {
        RotaryJob bad;
        bad.pitch = pitch;
        bad.stock = pitch == 0.0 ? 0.3 : 25.0;
        std::filesystem::remove(scratch.file("rotary.ycl"));
        writeRotaryLinkFile(scratch.file("rotary.ylk"), scratch.file("CalcModel.mdl"), bad);
        EXPECT_EQ(runTavcam(scratch.file("rotary.ylk"), scratch.path), 3);
        EXPECT_FALSE(std::filesystem::exists(scratch.file("rotary.ycl")));
    }
}

namespace {

// A stepped part on a plate: the plate 40 x 30 x 2, a block 16 x 10 x 6 on it. Written with the
// project's model writer.
void writeSteppedModel(const std::string& path)
{
    TAVTriModel model;
    auto box = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        const TPMVec3D c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        const int tri[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        TAVTriSurface surface;
        for (const auto& t : tri)
            surface.AddTriangle(c[t[0]], c[t[1]], c[t[2]]);
        model.AddTriSurface(surface);
    };
    box(0, 0, 0, 40, 30, 2);
    box(12, 10, 2, 28, 20, 8);
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

} // namespace

TEST(TavcamTest, AModelWithACornerThatIsNoNumberIsRefused)
{
    // The stepped part with one more triangle, one of whose corners is no number.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        Scratch scratch;
        writeSteppedModel(scratch.file("part.mdl"));
        TAVTriModel model;
        ASSERT_TRUE(model.ReadModel(scratch.file("part.mdl").c_str()));
        TAVTriSurface extra;
        extra.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(1, 0, bad), TPMVec3D(0, 1, 0));
        model.AddTriSurface(extra);
        ASSERT_TRUE(model.WriteModel(scratch.file("part.mdl").c_str()));
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                          TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 30, 10)), 10.0, 2.0));
        ::testing::internal::CaptureStderr();
        const int code = runTavcam(scratch.file("rough.ylk"), scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(message.find("tavcam: the model file \"part.mdl\" is refused: triangle 25 has a corner at (1, 0, "),
                  std::string::npos)
            << message;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("rough.ycl")));
    }
}

TEST(TavcamTest, ZLevelRoughingLinkFileGivesLevelsClearOfThePart)
{
    for (const double r : {0.0, 1.0}) {
        SCOPED_TRACE(r);
        Scratch scratch;
        writeSteppedModel(scratch.file("part.mdl"));
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", r,
                                          TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 30, 10)), 10.0, 2.0));
        ASSERT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 0)
            << std::ifstream(scratch.file("rough.ylk")).rdbuf();
        EXPECT_FALSE(std::filesystem::exists(scratch.file("rough.log")));
        TPMCLPath path;
        std::vector<std::string> comments;
        ASSERT_TRUE(TPMYCLFile::Read(path, scratch.file("rough.ycl").c_str(), &comments));
        EXPECT_NEAR(path.GetFromPoint().z, 40.0 + r, 1e-6);
        // The engine's total cut length survives the strategy's rewrite of the file.
        const auto cutLength = std::find_if(comments.begin(), comments.end(),
                                            [](const std::string& c) { return c.starts_with("T TOTAL CUT-LENGTH="); });
        ASSERT_NE(cutLength, comments.end());
        double feedLength = 0, lowest = 1e9, highest = -1e9;
        for (int i = 0; i < path.GetSize(); ++i) {
            const TPMCLPathElm& e = path.GetElm(i);
            float feed = 0;
            if (e.GetFeed(feed) && e.GetClMode() != PmCLCuttingMode::Rapid)
                for (int k = 1; k < e.GetSize(); ++k) {
                    feedLength += (e.GetPoint(k) - e.GetPoint(k - 1)).Length();
                    lowest = std::min(lowest, e.GetPoint(k).z);
                    highest = std::max(highest, e.GetPoint(k).z);
                }
        }
        EXPECT_NEAR(std::stod(cutLength->substr(cutLength->find('=') + 1)), feedLength, 1.0) << *cutLength;
        // The rest of the engine's summary follows in the engine's order; its heights are those
        // of the feed moves.
        std::vector<std::string> summary(cutLength, comments.end());
        const char* const order[] = {
            "T TOTAL CUT-LENGTH=", "T TOTAL FEED-LENGTH=", "T LOWEST=", "T LOWEST-BOTTOM=", "T TIME=", "T CHANGE=0"};
        ASSERT_GE(summary.size(), std::size(order));
        for (std::size_t k = 0; k < std::size(order); ++k)
            EXPECT_TRUE(summary[k].starts_with(order[k])) << summary[k];
        double low = 0, high = 0;
        ASSERT_EQ(std::sscanf(summary[2].c_str(), "T LOWEST=%lf,HIGHEST=%lf", &low, &high), 2) << summary[2];
        EXPECT_NEAR(low, lowest, 1e-3);
        EXPECT_NEAR(high, highest, 1e-3);
        std::ifstream in(scratch.file("rough.ycl"), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string ycl = bytes.str();
        EXPECT_NE(ycl.find(r == 0 ? "F CLEAR=20.000" : "F CLEAR=21.000"), std::string::npos);
        if (r == 0) {
            EXPECT_NE(ycl.find("F DIAM=6.0000,FLAT"), std::string::npos);
        }
        int cuts = 0;
        for (int i = 0; i < path.GetSize(); ++i) {
            const TPMCLPathElm& e = path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            ++cuts;
            // The tool tip: beside the block by at least the tool radius, never into the plate.
            const TPMVec3D p = e.GetLast();
            const double tip = p.z - r;
            EXPECT_GE(tip, 2.0 - 1e-3) << p.x << " " << p.y << " " << p.z;
            if (tip < 8.0 - 1e-3) {
                const double dx = std::max({12 - p.x, p.x - 28, 0.0});
                const double dy = std::max({10 - p.y, p.y - 20, 0.0});
                EXPECT_GE(std::hypot(dx, dy), 3.0 - 0.02) << p.x << " " << p.y << " " << p.z;
            }
        }
        EXPECT_GT(cuts, 10);
    }
}

namespace {

// The spider ten times its size, as it stands: about 62 x 80 x 33 mm around the origin. The
// written file is read back into `readBack` when given.
bool writeUprightSpider(const std::string& path, TAVTriModel* readBack = nullptr)
{
    TAVTriModel model;
    if (!model.ReadBinarySTLModel(kSpider))
        return false;
    model.Transform(TPMTrsf(TPMVec3D(10, 0, 0), TPMVec3D(0, 10, 0), TPMVec3D(0, 0, 10), TPMVec3D(0, 0, 0)));
    return model.WriteModel(path.c_str()) && (!readBack || readBack->ReadModel(path.c_str()));
}

/// The corners of every triangle of the model, nine coordinates a triangle.
std::vector<double> modelTriangles(const TAVTriModel& model)
{
    std::vector<double> tris;
    for (int k = 0; k < model.GetSurfaceNumber(); ++k)
        for (const TPMTriangle& t : model.GetSurface(k).GetTriangles())
            for (int i = 0; i < 3; ++i)
                tris.insert(tris.end(), {t.GetVtx(i).x, t.GetVtx(i).y, t.GetVtx(i).z});
    return tris;
}

struct FinishJob {
    int type = 1;
    double cornerRadius = 3.0;
    double divideAngle = 30.0;
    double endZ = -12.0;
};

constexpr double kFinishMinX = -30.0, kFinishMaxX = 30.0, kFinishMinY = -36.0, kFinishMaxY = 36.0;
constexpr double kFinishStartZ = 20.0, kFinishPitch = 0.5, kFinishStock = 0.2;

void writeFinishLinkFile(const std::string& ylk, const FinishJob& job)
{
    TAVCalcFinishCLCPInfo record(ylk.c_str());
    record.SetYCLFileName("finish.ycl");
    record.SetTargetMdlName("CalcModel.mdl");
    record.SetToolDia(6.0);
    record.SetToolConerR(job.cornerRadius);
    record.SetFeed(800.0f, 0);
    record.SetCutZRate(200.0);
    record.SetFromPoint(0.0, 0.0, 50.0);
    record.SetClearanceZ(30.0);
    record.SetMgn(kFinishStock);
    record.SetXYPitch(kFinishPitch);
    record.SetZPitch(kFinishPitch);
    // A reduction tolerance well inside the 0.01 the points are held to.
    record.SetTol(0.001);
    record.SetCalcType(job.type);
    record.SetDirX(1.0);
    record.SetDirY(0.0);
    record.SetDivideAngle(job.divideAngle);
    record.SetAreaType(1);
    record.AddCuttingBox(
        TPMBox3D(TPMVec3D(kFinishMinX, kFinishMinY, job.endZ), TPMVec3D(kFinishMaxX, kFinishMaxY, kFinishStartZ)));
    record.AddStartEndHeight(1, kFinishStartZ, job.endZ);
    ASSERT_TRUE(record.WriteYLK());
}

// Starts tavcam on `ylk` in `folder` with no file of the run allowed beyond `limitBlocks` of the
// shell's blocks (512 bytes for Debian's sh), so that a write beyond it fails as on a full disk.
// With `fileSizeSignal` the limit also sends SIGXFSZ, fatal unless tavcam turns it off (a quota,
// `ulimit -f`); without, it is ignored, as a full disk sends no signal. Returns the exit code.
int runTavcamOnAFullDisk(const std::string& ylk, const std::filesystem::path& folder, int limitBlocks,
                         bool fileSizeSignal)
{
    platform::Process process;
    const std::string script = std::string(fileSizeSignal ? "" : "trap '' XFSZ; ") + "ulimit -f " +
                               std::to_string(limitBlocks) + "; exec \"$0\" \"$@\"";
    EXPECT_TRUE(process.start("/bin/sh", {"-c", script, TAVCAM_PROGRAM, ylk, "1"}, folder)) << process.error();
    EXPECT_EQ(process.wait(platform::test::slowBuildMs(60000)), platform::Process::WaitResult::Exited);
    return process.exitCode();
}

} // namespace

TEST(TavcamTest, PathFileTheDiskRefusesEndsTheRunWithoutAPathSayingWhy)
{
    // The limit lies above the progress block (5176 bytes) and the lines the run says, and far
    // below each job's CL file: the Z-level engine's own file, the finishing's YCL file.
    constexpr int kLimitBlocks = 16;
    struct Case {
        const char* name;
        void (*write)(const Scratch& scratch);
        const char* ylk;
        const char* ycl;
        const char* said;
    };
    const Case cases[] = {
        {"Z-level roughing",
         [](const Scratch& scratch) {
             writeBoxModel(scratch.file("part.mdl"));
             ASSERT_TRUE(writeRoughingLinkFile(scratch.file("job.ylk"), "rough.ycl", "part.mdl", 0.0,
                                               TPMBox3D(TPMVec3D(-10, -10, 0), TPMVec3D(30, 30, 12)), 12, 1));
         },
         "job.ylk", "rough.ycl",
         "TAVCLZLScRoughCP: the CL file rough.ycl cannot be written: cannot write rough.ycl.engine."},
        {"finishing",
         [](const Scratch& scratch) {
             writeBoxModel(scratch.file("CalcModel.mdl"));
             writeFinishLinkFile(scratch.file("job.ylk"), FinishJob{});
         },
         "job.ylk", "finish.ycl", "TAVCLFinishCP: the YCL file finish.ycl cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        c.write(scratch);
        // The same job on a disk with room makes its path.
        ASSERT_EQ(runTavcam(scratch.file(c.ylk), scratch.path), 0);
        const std::filesystem::path ycl = scratch.path / c.ycl;
        EXPECT_GT(std::filesystem::file_size(ycl), 1024u * kLimitBlocks); // either block size
        std::filesystem::remove(ycl);
        for (const bool fileSizeSignal : {false, true}) {
            SCOPED_TRACE(fileSizeSignal ? "a file-size limit" : "a full disk");
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(runTavcamOnAFullDisk(scratch.file(c.ylk), scratch.path, kLimitBlocks, fileSizeSignal), 3);
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_NE(said.find("tavcam: no tool path was made from the link file "), std::string::npos) << said;
            EXPECT_FALSE(std::filesystem::exists(ycl));
            EXPECT_EQ(temporaryBeside(ycl.string()), "");
        }
    }
}

TEST(TavcamTest, FinishingPatternsFollowTheExactDropOnAModel)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    Scratch scratch;
    TAVTriModel model;
    ASSERT_TRUE(writeUprightSpider(scratch.file("CalcModel.mdl"), &model));
    const std::vector<double> tris = modelTriangles(model);
    const enginetest::TriangleCells cells(tris, 3.0 + kFinishStock, 1.0);
    // The link file's tolerance of 0.001 is read as 0.003, as old files meant it; a path
    // keeps within twice that and 0.002 of the surface the stock leaves.
    constexpr double kBand = 2 * 0.003 + 0.002;

    for (const int type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE("FIN_CALC_TYPE " + std::to_string(type));
        FinishJob job;
        job.type = type;
        job.cornerRadius = type == 1 ? 0.0 : 3.0;
        std::filesystem::remove(scratch.file("finish.ycl"));
        writeFinishLinkFile(scratch.file("finish.ylk"), job);
        ASSERT_EQ(runTavcam(scratch.file("finish.ylk"), scratch.path, /*precision=*/"0"), 0);
        TPMCLPath path;
        ASSERT_TRUE(path.ReadYCLFormat(scratch.file("finish.ycl").c_str()));
        ASSERT_GT(path.GetSize(), 2);
        EXPECT_TRUE(path.GetFirst().GetFirst().IsEqual(TPMVec3D(0, 0, 50), 1e-4));

        const double r = job.cornerRadius, rb = 3.0 - r;
        const double endLevel = job.endZ + r;
        // No cutting move comes nearer the model than the stock less the band.
        EXPECT_TRUE(enginetest::keepsClearance(path, cells, rb, r, kFinishStock - kBand));
        // The checks of the points drop the tool on every triangle: about a thousand points
        // spread over the whole path are enough.
        int cutting = 0;
        for (int i = 0; i < path.GetSize(); ++i)
            if (path.GetElm(i).GetElmMode() == 550)
                cutting += path.GetElm(i).GetSize();
        const int stride = std::max(1, cutting / 1000);
        int checked = 0, onSlope = 0, seen = 0;
        for (int i = 0; i < path.GetSize(); ++i) {
            const TPMCLPathElm& e = path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            for (int k = 0; k < e.GetSize(); ++k) {
                if (seen++ % stride != 0)
                    continue;
                const TPMVec3D& p = e[k];
                ++checked;
                if (type == 1 || type == 2) {
                    // Scans along X lie on the lines of the pitch from the start corner.
                    if (type == 1 || std::fabs(e.GetFirst().y - e.GetLast().y) < 1e-6) {
                        const double lines = (p.y - kFinishMinY) / kFinishPitch;
                        EXPECT_NEAR(lines, std::round(lines), 1e-4) << p.y;
                    }
                }
                if (p.z <= endLevel + 1e-3)
                    continue;
                // Where the offset surface is no steeper than 60 degrees around the point (one-sided
                // slopes on every side, so that a crease nearby counts as steep) the point lies on it.
                const auto drop = [&](double x, double y) {
                    return enginetest::dropOnTriangles(tris, rb, r + kFinishStock, x, y);
                };
                const double here = drop(p.x, p.y);
                if (onSlope >= 300)
                    continue;
                double steepest = 0;
                for (const double h : {0.05, 0.25})
                    for (const auto& [dx, dy] : {std::pair{h, 0.0}, {-h, 0.0}, {0.0, h}, {0.0, -h}})
                        steepest = std::max(steepest, std::fabs(drop(p.x + dx, p.y + dy) - here) / h);
                if (steepest >= std::tan(60.0 / 180.0 * M_PI))
                    continue;
                ++onSlope;
                EXPECT_NEAR(here, p.z, kBand) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            }
        }
        EXPECT_GT(checked, 100);
        EXPECT_GT(onSlope, 50);
    }

    // A contour-line run that fails (no Z pitch to step the levels by) fails the job.
    {
        std::filesystem::remove(scratch.file("finish.ycl"));
        FinishJob job;
        job.type = 3;
        writeFinishLinkFile(scratch.file("finish.ylk"), job);
        TAVCalcFinishCLCPInfo record(scratch.file("finish.ylk").c_str());
        ASSERT_TRUE(record.ReadYLK());
        record.SetZPitch(0.0);
        ASSERT_TRUE(record.WriteYLK());
        EXPECT_EQ(runTavcam(scratch.file("finish.ylk"), scratch.path), 3);
        EXPECT_FALSE(std::filesystem::exists(scratch.file("finish.ycl")));
    }

    // A model that cannot be read ends without a path, and without a YCL file.
    std::filesystem::remove(scratch.file("finish.ycl"));
    std::filesystem::remove(scratch.file("CalcModel.mdl"));
    for (const int type : {1, 3}) {
        SCOPED_TRACE("no model, FIN_CALC_TYPE " + std::to_string(type));
        FinishJob job;
        job.type = type;
        writeFinishLinkFile(scratch.file("finish.ylk"), job);
        EXPECT_EQ(runTavcam(scratch.file("finish.ylk"), scratch.path), 3);
        EXPECT_FALSE(std::filesystem::exists(scratch.file("finish.ycl")));
    }
}

TEST(TavcamTest, ContourFinishingMovesTheBarThroughEachOfItsStages)
{
    // Contours and scans over the spider: the contour runs take most of the time, and each fills
    // its share of the bar (coarse 9 to 13, fine 13 to 22) up to its end, rather than stopping
    // short and leaving the rest for a jump when the scans begin.
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    Scratch scratch;
    ASSERT_TRUE(writeUprightSpider(scratch.file("CalcModel.mdl")));
    FinishJob job;
    job.type = 3;
    writeFinishLinkFile(scratch.file("finish.ylk"), job);
    OwnProgressChannel channel;
    TAVCAMCommon::UseObjectNames(channel.block, channel.semaphore);
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    struct ChannelClose {
        ~ChannelClose() { TAVCAMCommon::CloseCommonShareMem(); }
    } close;

    // tavcam runs at a low priority: on a loaded machine this reader, waking every
    // millisecond, would otherwise miss the values of a stage that ends between two of its looks.
    platform::Process process;
    ASSERT_TRUE(
        process.start("/usr/bin/nice", {"-n", "10", TAVCAM_PROGRAM, scratch.file("finish.ylk"), "0"}, scratch.path))
        << process.error();
    // What the channel says, read as often as the values can come.
    std::vector<std::int32_t> said;
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(platform::test::slowBuildMs(120000));
    while (process.exitCode() == platform::Process::kStillActive && std::chrono::steady_clock::now() < limit) {
        (void)process.wait(1);
        std::int32_t value = -1;
        if (TAVCAMCommon::GetProgressRatio(value) && value != -1)
            said.push_back(value);
    }
    ASSERT_EQ(process.wait(5000), platform::Process::WaitResult::Exited);
    ASSERT_EQ(process.exitCode(), 0);
    std::int32_t value = -1;
    if (TAVCAMCommon::GetProgressRatio(value) && value != -1)
        said.push_back(value);
    std::string seen;
    for (const std::int32_t v : said)
        seen += std::to_string(v) + " ";
    SCOPED_TRACE(seen);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), 100);
    EXPECT_TRUE(std::is_sorted(said.begin(), said.end())) << "the bar never goes back";
    const auto within = [&said](int low, int high) {
        return std::set<std::int32_t>(std::lower_bound(said.begin(), said.end(), low),
                                      std::lower_bound(said.begin(), said.end(), high));
    };
    // The contour runs report their levels and contours, the fine one up to the scans' 22.
    EXPECT_GE(within(10, 22).size(), 5u);
    EXPECT_TRUE(within(20, 22).size() > 0) << "the fine contours reach the end of their share";
    EXPECT_GE(within(22, 100).size(), 5u) << "scans, clean-up and linking";
}

TEST(TavcamTest, ContourLevelOnAFlatOfTheToolCentreSurfaceIsCutJustAboveIt)
{
    // Where nothing is under the ball its centre stands on the floor of the model's lowest
    // point; a contour level ending exactly there lies on that flat and cannot be traced. It
    // is cut 0.005 higher, round the spider's feet, instead of being lost.
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    Scratch scratch;
    TAVTriModel model;
    ASSERT_TRUE(writeUprightSpider(scratch.file("CalcModel.mdl"), &model));
    const double floor = model.GetBox3D().GetMin().z;
    FinishJob job;
    job.type = 0;
    job.endZ = floor - job.cornerRadius; // lifted by the corner radius onto the floor
    writeFinishLinkFile(scratch.file("finish.ylk"), job);
    ASSERT_EQ(runTavcam(scratch.file("finish.ylk"), scratch.path, /*precision=*/"0"), 0);
    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(scratch.file("finish.ycl").c_str()));
    int onFloor = 0;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        if (e.GetElmMode() == 550 && std::fabs(e.GetMin(2) - (floor + 0.005)) < 1e-4 &&
            std::fabs(e.GetMax(2) - (floor + 0.005)) < 1e-4)
            ++onFloor;
    }
    EXPECT_GE(onFloor, 6) << "one pass round each foot";
    const std::vector<double> tris = modelTriangles(model);
    EXPECT_TRUE(enginetest::keepsClearance(path, enginetest::TriangleCells(tris, 3.0 + kFinishStock, 1.0), 0.0, 3.0,
                                           kFinishStock - (2 * 0.003 + 0.002)));
}

TEST(TavcamTest, ZLevelRoughingOfAModelKeepsItsAllowance)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    Scratch scratch;
    TAVTriModel model;
    ASSERT_TRUE(writeUprightSpider(scratch.file("part.mdl"), &model));
    const std::vector<double> tris = modelTriangles(model);
    const TPMBox3D box = model.GetBox3D();
    constexpr double kAllowance = 0.3, kKept = kAllowance - 0.02;
    const enginetest::TriangleCells cells(tris, 3.0 + kAllowance, 1.0);

    for (const double r : {0.0, 1.0}) {
        SCOPED_TRACE(r);
        std::filesystem::remove(scratch.file("rough.ycl"));
        const double top = box.GetMax().z + 1, bottom = box.GetMin().z + 2;
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", r,
                                          TPMBox3D(box.GetMin() - TPMVec3D(5, 5, 0), box.GetMax() + TPMVec3D(5, 5, 0)),
                                          top, bottom, kAllowance));
        ASSERT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 0);
        EXPECT_FALSE(std::filesystem::exists(scratch.file("rough.log")));
        TPMCLPath path;
        std::vector<std::string> comments;
        ASSERT_TRUE(TPMYCLFile::Read(path, scratch.file("rough.ycl").c_str(), &comments));
        EXPECT_TRUE(std::any_of(comments.begin(), comments.end(),
                                [](const std::string& c) { return c.starts_with("T TOTAL CUT-LENGTH="); }));
        if (r == 0) {
            std::ifstream in(scratch.file("rough.ycl"), std::ios::binary);
            const std::string ycl{std::istreambuf_iterator<char>(in), {}};
            EXPECT_NE(ycl.find("F DIAM=6.0000,FLAT"), std::string::npos);
        }
        // No cutting move comes nearer the model than the allowance less 0.02; the levels run
        // from the top down to the bottom.
        EXPECT_TRUE(enginetest::keepsClearance(path, cells, 3.0 - r, r, kKept));
        std::set<long> levels;
        std::set<int> segments; // one value record opens each level's zones
        for (int i = 0; i < path.GetSize(); ++i) {
            const TPMCLPathElm& e = path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            segments.insert(e.GetSegmentID());
            for (int k = 1; k < e.GetSize(); ++k)
                if (std::fabs(e.GetPoint(k - 1).z - e.GetPoint(k).z) < 1e-6)
                    levels.insert(std::lround(e.GetPoint(k).z * 100));
        }
        EXPECT_GE(static_cast<int>(levels.size()), static_cast<int>((top - bottom) / 2));
        EXPECT_GE(segments.size(), levels.size());
        if (r != 0)
            continue;
        // Low down the legs stand apart, so a level's material falls into islands and the
        // free space between them into several loops: every one is milled. Wherever the flat
        // tool with its allowance fits at a level (its exact drop lies at or under it), the
        // cut stock ends at the lowest such level (the map's pitch allowed for).
        std::vector<double> heights;
        for (const long l : levels)
            heights.push_back(l / 100.0);
        TAVSimModel sim(3);
        ASSERT_TRUE(
            sim.InitalBase3AxisModel(TPMBox3D(box.GetMin() - TPMVec3D(5, 5, 0), box.GetMax() + TPMVec3D(5, 5, 1))));
        TAVProcess process;
        sim.SetProcessInfo(&process);
        ASSERT_TRUE(sim.CuttingMdl(&path));
        const TPMZMap* map = sim.GetZMap();
        ASSERT_NE(map, nullptr);
        int checked = 0;
        for (int i = 0; i < map->GetNi(); i += 5)
            for (int j = 0; j < map->GetNj(); j += 5) {
                const double x = map->GetX(i), y = map->GetY(j);
                const double fits = cells.dropAbove(3.0, kAllowance, x, y, enginetest::kNoDrop);
                const auto level = std::lower_bound(heights.begin(), heights.end(), fits);
                if (level == heights.end())
                    continue;
                ++checked;
                ASSERT_LE(map->GetZ(i, j), *level + 0.05) << "stock left at (" << x << ", " << y << ")";
            }
        EXPECT_GT(checked, 1000);
    }
}

TEST(TavcamTest, ZLevelRoughingLeavesTheStockWithinOnePitch)
{
    // A hemisphere of radius 12 on a 40 x 40 plate whose top is at 0.
    constexpr double R = 12, stock = 0.3, pitch = 2;
    Scratch scratch;
    TAVTriModel model;
    {
        TAVTriSurface surface;
        const int rings = 24, sectors = 64;
        auto at = [&](int ring, int sector) {
            const double polar = ring * M_PI / 2 / rings, a = sector * 2 * M_PI / sectors;
            return TPMVec3D(R * std::sin(polar) * std::cos(a), R * std::sin(polar) * std::sin(a), R * std::cos(polar));
        };
        for (int i = 0; i < rings; ++i)
            for (int k = 0; k < sectors; ++k) {
                surface.AddTriangle(at(i, k), at(i + 1, k), at(i + 1, k + 1));
                if (i > 0)
                    surface.AddTriangle(at(i, k), at(i + 1, k + 1), at(i, k + 1));
            }
        const TPMVec3D c[4] = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
        surface.AddTriangle(c[0], c[1], c[2]);
        surface.AddTriangle(c[0], c[2], c[3]);
        model.AddTriSurface(surface);
        ASSERT_TRUE(model.WriteModel(scratch.file("part.mdl").c_str()));
    }
    // The model grown by the stock: the height of a ball of that radius dropped on it.
    const std::vector<double> tris = modelTriangles(model);
    const enginetest::TriangleCells cells(tris, stock, 1.0);
    const TPMBox3D stockBox(TPMVec3D(-20, -20, 0), TPMVec3D(20, 20, R + 2));
    ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                      TPMBox3D(TPMVec3D(-25, -25, 0), TPMVec3D(25, 25, R + 2)), R + 2, 1.0, stock));
    ASSERT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 0);
    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(scratch.file("rough.ycl").c_str()));

    TAVSimModel sim(3);
    ASSERT_TRUE(sim.InitalBase3AxisModel(stockBox));
    TAVProcess process;
    sim.SetProcessInfo(&process);
    ASSERT_TRUE(sim.CuttingMdl(&path));
    const TPMZMap* map = sim.GetZMap();
    ASSERT_NE(map, nullptr);
    // Where the grown hemisphere is less steep than 60 degrees the stock ends on it or at most
    // one level above it (less 0.01 and plus 0.05 for the map's pitch).
    const double reach = (R + stock) * std::sin(60.0 / 180 * M_PI);
    int checked = 0;
    for (int i = 0; i < map->GetNi(); i += 7)
        for (int j = 0; j < map->GetNj(); j += 7) {
            const double x = map->GetX(i), y = map->GetY(j), d = std::hypot(x, y);
            if (d > reach)
                continue;
            const double surface = cells.dropAbove(0, stock, x, y, enginetest::kNoDrop);
            const double z = map->GetZ(i, j);
            ++checked;
            ASSERT_GE(z, surface - 0.01) << x << " " << y;
            ASSERT_LE(z, surface + pitch + 0.05) << x << " " << y;
        }
    EXPECT_GT(checked, 1000);
}

#include "core/engine/tests/TerrainModel.h"
#include "core/strategy/tests/CastPartJob.h"

namespace {

/// A triangle model of triangles of nine coordinates each, written as the model file `path`.
bool writeTriangleModel(const std::string& path, const std::vector<double>& tris)
{
    TAVTriSurface surface;
    for (std::size_t k = 0; k + 9 <= tris.size(); k += 9)
        surface.AddTriangle(TPMVec3D(tris[k], tris[k + 1], tris[k + 2]),
                            TPMVec3D(tris[k + 3], tris[k + 4], tris[k + 5]),
                            TPMVec3D(tris[k + 6], tris[k + 7], tris[k + 8]));
    TAVTriModel model;
    model.AddTriSurface(surface);
    return model.WriteModel(path.c_str());
}

/// Runs tavcam on the link file `ylk` in `folder`, pinned to core 0 (taskset) or free to use
/// every core, and returns the YCL file `ycl` it wrote with its date blanked, then removes it.
std::string runTavcamOnCores(bool oneCore, const std::string& ylk, const std::filesystem::path& folder,
                             const std::string& ycl)
{
    platform::Process process;
    const std::vector<std::string> args{ylk, "1"};
    std::vector<std::string> pinnedArgs{"-c", "0", TAVCAM_PROGRAM};
    pinnedArgs.insert(pinnedArgs.end(), args.begin(), args.end());
    const bool started =
        oneCore ? process.start("taskset", pinnedArgs, folder) : process.start(TAVCAM_PROGRAM, args, folder);
    EXPECT_TRUE(started) << process.error();
    if (!started || process.wait(600000) != platform::Process::WaitResult::Exited || process.exitCode() != 0)
        return {};
    std::string bytes = yclWithoutDate(ycl);
    std::filesystem::remove(ycl);
    return bytes;
}

/// The triangles of an STL file (nine coordinates each), empty when it cannot be read.
std::vector<double> stlTriangles(const char* path)
{
    TAVTriModel model;
    return model.ReadSTLModel(path) ? modelTriangles(model) : std::vector<double>();
}

/// The heights of the level moves of a roughing path (cutting moves at one Z), in hundredths.
std::set<long> levelHeights(const TPMCLPath& path)
{
    std::set<long> levels;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        if (e.GetElmMode() != 550)
            continue;
        for (int k = 1; k < e.GetSize(); ++k)
            if (std::fabs(e.GetPoint(k - 1).z - e.GetPoint(k).z) < 1e-6)
                levels.insert(std::lround(e.GetPoint(k).z * 100));
    }
    return levels;
}

} // namespace

namespace {

// Z-level roughing of real models nobody here made, each judged by the exact drop of the tool
// grown by the allowance on every triangle every 0.05 mm of every cutting move: every level
// from the top of the model down is cut, and no move comes nearer the model than the
// allowance less 0.02. The levels are worked on all cores: pinned to one core, the calculation
// writes the same file byte for byte. A model a case, so that each stays well within the
// test's time under load.
void roughsEveryLevelKeepingTheAllowance(const std::vector<double>& tris, const std::vector<double>& cornerRadii)
{
    constexpr double kAllowance = 0.3, kKept = kAllowance - 0.02, kZPitch = 2.0;
    if (tris.empty())
        GTEST_SKIP() << "the model is not installed";
    OwnProgressChannel channel;
    Scratch scratch;
    ASSERT_TRUE(writeTriangleModel(scratch.file("part.mdl"), tris));
    TAVTriModel model;
    ASSERT_TRUE(model.ReadModel(scratch.file("part.mdl").c_str()));
    const TPMBox3D box = model.GetBox3D();
    const enginetest::TriangleCells cells(tris, 3.0 + kAllowance, 2.0);
    for (const double r : cornerRadii) {
        SCOPED_TRACE(r);
        const double top = box.GetMax().z + 1, bottom = box.GetMin().z + 1;
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", r,
                                          TPMBox3D(box.GetMin() - TPMVec3D(5, 5, 0), box.GetMax() + TPMVec3D(5, 5, 0)),
                                          top, bottom, kAllowance));
        const std::string oneCore =
            runTavcamOnCores(true, scratch.file("rough.ylk"), scratch.path, scratch.file("rough.ycl"));
        const std::string all =
            runTavcamOnCores(false, scratch.file("rough.ylk"), scratch.path, scratch.file("rough.ycl"));
        ASSERT_FALSE(all.empty());
        EXPECT_TRUE(oneCore == all) << "the path on one core differs from the path on all cores";
        std::ofstream(scratch.file("rough-all.ycl"), std::ios::binary) << all;
        TPMCLPath path;
        ASSERT_TRUE(path.ReadYCLFormat(scratch.file("rough-all.ycl").c_str()));
        EXPECT_TRUE(enginetest::keepsClearance(path, cells, 3.0 - r, r, kKept));
        // The tool's reference point stands r above its tip.
        const std::set<long> levels = levelHeights(path);
        for (double z = top - kZPitch; z > bottom; z -= kZPitch) {
            const auto at = levels.lower_bound(std::lround((z + r) * 100));
            EXPECT_TRUE(at != levels.end() && *at <= std::lround((z + r) * 100) + 6) << "no level at " << z;
        }
    }
}

// 275,000 triangles, 201 x 171 x 27 mm (840 m of relief at 0.03 mm a metre, 0.5 mm a sample):
// near-level slopes where slicing the mesh of the tool-centre surface folds level contours back
// over themselves, and two islands that touch.
TEST(TavcamTest, ZLevelRoughingOfADenseTerrainKeepsTheAllowanceOnEveryLevel)
{
    roughsEveryLevelKeepingTheAllowance(enginetest::terrainTriangles(0, 0, 344, 403, 0.5, 0.03, 2.0), {0.0, 1.0});
}

// OpenCASCADE's sample parts: a 500 x 120 x 73 mm housing of 9,694 large triangles and a motor,
// 209 x 95 x 189 mm.
TEST(TavcamTest, ZLevelRoughingOfALargeMechanicalPartKeepsTheAllowanceOnEveryLevel)
{
    roughsEveryLevelKeepingTheAllowance(stlTriangles("/usr/share/opencascade/data/stl/video_part.stl"), {0.0, 1.0});
}

TEST(TavcamTest, ZLevelRoughingOfAMotorKeepsTheAllowanceOnEveryLevel)
{
    roughsEveryLevelKeepingTheAllowance(stlTriangles("/usr/share/opencascade/data/stl/motor.stl"), {0.0});
}

// Z-level roughing with conical tools (a flat tip under a cone, as the built-in conical tools
// and one a user makes), judged as the plain tools are: the cone grown by the allowance dropped
// on every triangle every 0.05 mm of every cutting move, and every level cut. A model and a
// tool a case.
struct Conical {
    double bottomDia, topDia, halfAngleDeg;
};
constexpr Conical kBuiltInCone{1.0, 6.0, 0.3 / M_PI * 180};
constexpr Conical kUsersCone{0.2, 6.0, 30.0};

void roughsEveryLevelWithTheCone(const std::vector<double>& tris, const Conical& c)
{
    constexpr double kAllowance = 0.3, kKept = kAllowance - 0.02, kZPitch = 2.0;
    if (tris.empty())
        GTEST_SKIP() << "the model is not installed";
    OwnProgressChannel channel;
    Scratch scratch;
    ASSERT_TRUE(writeTriangleModel(scratch.file("part.mdl"), tris));
    TAVTriModel model;
    ASSERT_TRUE(model.ReadModel(scratch.file("part.mdl").c_str()));
    const TPMBox3D box = model.GetBox3D();
    const double a = c.halfAngleDeg / 180 * M_PI;
    const enginetest::TaperedTool tool(c.bottomDia / 2, 0.0, a, (c.topDia - c.bottomDia) / 2 / std::tan(a));
    const enginetest::TriangleCells cells(tris, tool.reach() + kAllowance, 2.0);
    const double top = box.GetMax().z + 1, bottom = box.GetMin().z + 1;
    PmToolTaper taper;
    taper.Set(c.bottomDia / 2, c.topDia / 2, c.halfAngleDeg, /*valueIsAngle=*/true);
    ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                      TPMBox3D(box.GetMin() - TPMVec3D(5, 5, 0), box.GetMax() + TPMVec3D(5, 5, 0)), top,
                                      bottom, kAllowance, &taper));
    const std::string all = runTavcamOnCores(false, scratch.file("rough.ylk"), scratch.path, scratch.file("rough.ycl"));
    ASSERT_FALSE(all.empty());
    std::ofstream(scratch.file("rough-all.ycl"), std::ios::binary) << all;
    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(scratch.file("rough-all.ycl").c_str()));
    EXPECT_TRUE(enginetest::keepsClearance(path, cells, tool, kKept));
    const std::set<long> levels = levelHeights(path);
    for (double z = top - kZPitch; z > bottom; z -= kZPitch) {
        const auto at = levels.lower_bound(std::lround(z * 100));
        EXPECT_TRUE(at != levels.end() && *at <= std::lround(z * 100) + 6) << "no level at " << z;
    }
}

// OpenCASCADE's bearing housing: bores, bolt holes, a flange; 24,696 triangles.
std::vector<double> bearingHousing()
{
    return stlTriangles("/usr/share/opencascade/data/stl/bearing.stl");
}

// A square prism turned 45 degrees about Z, its corners to +X, -X, +Y and -Y.
std::vector<double> turnedPrism()
{
    std::vector<double> tris;
    for (std::vector<double> t : enginetest::boxTriangles(10, 10, 10, -5, -5, 0)) {
        for (std::size_t k = 0; k < t.size(); k += 3) {
            const double x = t[k], y = t[k + 1];
            t[k] = (x - y) * M_SQRT1_2, t[k + 1] = (x + y) * M_SQRT1_2;
        }
        tris.insert(tris.end(), t.begin(), t.end());
    }
    return tris;
}

TEST(TavcamTest, ZLevelRoughingOfABearingHousingWithTheBuiltInConeKeepsTheAllowance)
{
    roughsEveryLevelWithTheCone(bearingHousing(), kBuiltInCone);
}

TEST(TavcamTest, ZLevelRoughingOfABearingHousingWithAUsersConeKeepsTheAllowance)
{
    roughsEveryLevelWithTheCone(bearingHousing(), kUsersCone);
}

TEST(TavcamTest, ZLevelRoughingOfATurnedPrismWithTheBuiltInConeKeepsTheAllowance)
{
    roughsEveryLevelWithTheCone(turnedPrism(), kBuiltInCone);
}

TEST(TavcamTest, ZLevelRoughingOfATurnedPrismWithAUsersConeKeepsTheAllowance)
{
    roughsEveryLevelWithTheCone(turnedPrism(), kUsersCone);
}

} // namespace

#include "core/strategy/tests/CastPartJob.h"

// The calculation shares its work out to every core it may use; the path must not depend on
// how many that is. Scan finishing of a corner of a real cast part (ports, bosses, fillets and
// walls), once on every core and once pinned to one core, writes the same YCL file.
TEST(TavcamTest, CastPartScanIsTheSameOnOneCoreAsOnAll)
{
    if (!castPartAvailable())
        GTEST_SKIP() << "occt-misc is not installed";
    Scratch scratch;
    TPMBox3D box;
    // The part's triangles that a tool over the area can reach.
    const TPMBox3D crop(TPMVec3D(-45.0, -5.0, 0.0), TPMVec3D(25.0, 55.0, 0.0));
    ASSERT_TRUE(writeCastPartModel(scratch.file("CalcModel.mdl"), &box, &crop));
    const TPMBox3D area(TPMVec3D(-40.0, 0.0, box.min.z - 1.0), TPMVec3D(20.0, 50.0, box.max.z + 1.0));
    ASSERT_TRUE(writeCastPartScanLinkFile(scratch.file("finish.ylk"), "finish.ycl", "CalcModel.mdl", area));

    // A progress channel of the test's own, so that no other calculation on the machine holds it.
    OwnProgressChannel channel;
    std::string paths[2];
    for (int pinned = 0; pinned < 2; ++pinned)
        paths[pinned] =
            runTavcamOnCores(pinned == 1, scratch.file("finish.ylk"), scratch.path, scratch.file("finish.ycl"));
    EXPECT_GT(paths[0].size(), 100000u);
    EXPECT_TRUE(paths[0] == paths[1]) << "the path on one core differs from the path on all cores";
}

namespace {

// Rewrites the pitches of the link file `ylk`, read as a `Record`.
template <class Record> void setPitches(const std::string& ylk, double zPitch, double planePitch)
{
    Record record(ylk.c_str());
    ASSERT_TRUE(record.ReadYLK());
    record.SetZPitch(zPitch);
    record.SetXYPitch(planePitch);
    ASSERT_TRUE(record.WriteYLK());
}

// Z-level roughing of a 40 x 40 area from Z 12 down to 1 at the given pitches.
void writeRoughingWithPitches(const std::string& ylk, double zPitch, double planePitch)
{
    ASSERT_TRUE(writeRoughingLinkFile(ylk, "job.ycl", "part.mdl", 0.0,
                                      TPMBox3D(TPMVec3D(-10, -10, 0), TPMVec3D(30, 30, 12)), 12, 1));
    setPitches<TAVZLScRoughingCPInfo>(ylk, zPitch, planePitch);
}

} // namespace

TEST(TavcamTest, PitchesNoCalculationCanUseAreRefusedByValue)
{
    // Each job's pitch would cut its area into millions of levels or passes. No model is
    // written: what is refused is refused before any model is read.
    struct Case {
        const char* name;
        void (*write)(const std::string& ylk);
        const char* named;
    };
    const Case cases[] = {
        {"roughing levels", [](const std::string& ylk) { writeRoughingWithPitches(ylk, 0.000001, 3); },
         "CUT_Z_PITCH 1e-06"},
        {"roughing passes", [](const std::string& ylk) { writeRoughingWithPitches(ylk, 2, 0.00001); },
         "CUT_PLANE_PITCH 1e-05"},
        // Few enough levels or passes, but finer than a pocket path steps: the engine would fail
        // every zone after making the contours of every level, or crash on 80,000 of them.
        {"roughing levels finer than a pocket path",
         [](const std::string& ylk) { writeRoughingWithPitches(ylk, 0.0001, 3); },
         "CUT_Z_PITCH 0.0001 is finer than the 0.002 mm"},
        {"roughing passes finer than a pocket path",
         [](const std::string& ylk) { writeRoughingWithPitches(ylk, 2, 0.001); },
         "CUT_PLANE_PITCH 0.001 is finer than the 0.002 mm"},
        // Levels the engine nests one in the next: 50,000 of them ran it out of stack.
        {"roughing levels deeper than the engine nests",
         [](const std::string& ylk) {
             ASSERT_TRUE(writeRoughingLinkFile(ylk, "job.ycl", "part.mdl", 0.0,
                                               TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(20, 20, 101)), 101, 1));
             setPitches<TAVZLScRoughingCPInfo>(ylk, 0.002, 3);
         },
         "CUT_Z_PITCH 0.002 would make more than 25000 levels over 100 mm"},
        {"finishing contours deeper than the engine nests",
         [](const std::string& ylk) {
             FinishJob job;
             job.type = 0;
             writeFinishLinkFile(ylk, job);
             setPitches<TAVCalcFinishCLCPInfo>(ylk, 0.001, kFinishPitch);
         },
         "CUT_Z_PITCH 0.001 would make more than 25000 levels over 32 mm"},
        {"finishing contours",
         [](const std::string& ylk) {
             FinishJob job;
             job.type = 3;
             writeFinishLinkFile(ylk, job);
             setPitches<TAVCalcFinishCLCPInfo>(ylk, 0.000001, kFinishPitch);
         },
         "CUT_Z_PITCH 1e-06"},
        {"finishing scans",
         [](const std::string& ylk) {
             writeFinishLinkFile(ylk, FinishJob{});
             setPitches<TAVCalcFinishCLCPInfo>(ylk, kFinishPitch, 0.000001);
         },
         "CUT_PLANE_PITCH 1e-06"},
        {"rotary roughing slices",
         [](const std::string& ylk) {
             RotaryJob job;
             job.rough = true;
             writeRotaryLinkFile(ylk, "CalcModel.mdl", job);
             setPitches<TAVCalc4AxisScanCPInfo>(ylk, 0.000001, job.pitch);
         },
         "CUT_Z_PITCH 1e-06"},
        // Along X the pitch steps over the arc the turn sweeps: 120 degrees at the box's 22 mm
        // from the axis, or at the start height of 40 mm.
        {"rotary finishing passes along X",
         [](const std::string& ylk) {
             writeBoxModel((std::filesystem::path(ylk).parent_path() / "part.mdl").string());
             RotaryJob job;
             job.pitch = 0.000001;
             writeRotaryLinkFile(ylk, "part.mdl", job);
         },
         "CUT_PLANE_PITCH 1e-06 would make more than 1000000 passes over 46.8"},
        {"rotary roughing passes along X",
         [](const std::string& ylk) {
             RotaryJob job;
             job.rough = true;
             job.pitch = 0.00001;
             writeRotaryLinkFile(ylk, "CalcModel.mdl", job);
         },
         "CUT_PLANE_PITCH 1e-05 would make more than 1000000 passes over 83.7"},
        // Not a pitch, but refused the same way: an allowance that eats the whole tool.
        {"rotary allowance past the tool",
         [](const std::string& ylk) {
             RotaryJob job;
             job.stock = -100;
             writeRotaryLinkFile(ylk, "CalcModel.mdl", job);
         },
         "CUT_STOCK -100 leaves less than 0.05 mm of its tool TOOL_DIAM 3"},
    };
    OwnProgressChannel channel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        c.write(scratch.file("job.ylk"));
        ::testing::internal::CaptureStderr();
        const int code = runTavcam(scratch.file("job.ylk"), scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(message.find("tavcam: the link file " + scratch.file("job.ylk") + " is refused: "), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }

    // Real fine pitches over a large part, 20,000 levels and passes down to the finest a pocket
    // path steps by, are taken to the strategy, which here finds no model.
    for (const double pitch : {0.01, 0.002}) {
        SCOPED_TRACE(pitch);
        Scratch scratch;
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("fine.ylk"), "job.ycl", "part.mdl", 0.0,
                                          TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(200, 200, 200)), 200, 0));
        setPitches<TAVZLScRoughingCPInfo>(scratch.file("fine.ylk"), 0.01, pitch);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runTavcam(scratch.file("fine.ylk"), scratch.path), 3);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(message.find("is refused"), std::string::npos) << message;
        EXPECT_NE(message.find("no tool path was made"), std::string::npos) << message;
    }
}

TEST(TavcamTest, ZLevelPitchBeyondTheAreasHeightIsOneLevel)
{
    // A 40 x 40 x 10 block with a 20 x 20 pocket down to Z 4, roughed from Z 11 to 4.5. The
    // ramps into a level descended the whole pitch: at 999999 they ran down kilometres (15.7 s,
    // 1.3 GB and a 271 MB path where the height's own pitch takes 0.06 s and 12 KB).
    std::vector<double> tris;
    const auto quad = [&tris](std::initializer_list<double> corners) {
        const std::vector<double> c(corners);
        for (const int k : {0, 1, 2, 0, 2, 3})
            tris.insert(tris.end(), c.begin() + 3 * k, c.begin() + 3 * k + 3);
    };
    quad({0, 0, 0, 0, 40, 0, 40, 40, 0, 40, 0, 0});
    quad({0, 0, 0, 40, 0, 0, 40, 0, 10, 0, 0, 10});
    quad({40, 0, 0, 40, 40, 0, 40, 40, 10, 40, 0, 10});
    quad({40, 40, 0, 0, 40, 0, 0, 40, 10, 40, 40, 10});
    quad({0, 40, 0, 0, 0, 0, 0, 0, 10, 0, 40, 10});
    quad({0, 0, 10, 40, 0, 10, 40, 10, 10, 0, 10, 10});
    quad({0, 30, 10, 40, 30, 10, 40, 40, 10, 0, 40, 10});
    quad({0, 10, 10, 10, 10, 10, 10, 30, 10, 0, 30, 10});
    quad({30, 10, 10, 40, 10, 10, 40, 30, 10, 30, 30, 10});
    quad({10, 10, 4, 30, 10, 4, 30, 30, 4, 10, 30, 4});
    quad({10, 10, 10, 30, 10, 10, 30, 10, 4, 10, 10, 4});
    quad({30, 10, 10, 30, 30, 10, 30, 30, 4, 30, 10, 4});
    quad({30, 30, 10, 10, 30, 10, 10, 30, 4, 30, 30, 4});
    quad({10, 30, 10, 10, 10, 10, 10, 10, 4, 10, 30, 4});
    OwnProgressChannel channel;
    std::vector<TPMCLPath> paths(2);
    const double pitches[] = {6.5, 999999};
    for (std::size_t i = 0; i < std::size(pitches); ++i) {
        SCOPED_TRACE(pitches[i]);
        Scratch scratch;
        ASSERT_TRUE(writeTriangleModel(scratch.file("part.mdl"), tris));
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                          TPMBox3D(TPMVec3D(-5, -5, 4), TPMVec3D(45, 45, 11)), 11, 4.5));
        setPitches<TAVZLScRoughingCPInfo>(scratch.file("rough.ylk"), pitches[i], 2);
        ASSERT_EQ(runTavcam(scratch.file("rough.ylk"), scratch.path), 0);
        EXPECT_LT(std::filesystem::file_size(scratch.file("rough.ycl")), 1000000u);
        ASSERT_TRUE(paths[i].ReadYCLFormat(scratch.file("rough.ycl").c_str()));
    }
    ASSERT_EQ(paths[0].GetSize(), paths[1].GetSize());
    for (int e = 0; e < paths[0].GetSize(); ++e) {
        const TPMCLPathElm& a = paths[0].GetElm(e);
        const TPMCLPathElm& b = paths[1].GetElm(e);
        ASSERT_EQ(a.GetSize(), b.GetSize()) << e;
        for (int k = 0; k < a.GetSize(); ++k)
            EXPECT_LT((a.GetPoint(k) - b.GetPoint(k)).Length(), 1e-9) << e << " " << k;
    }
}

TEST(TavcamTest, CancelledRunLeavesNoFileOfItsOwn)
{
    // Z-level roughing at a 0.01 mm pitch runs for many seconds; it is cancelled while the
    // engine writes its CL file under the temporary name, by the program that started it
    // (SIGTERM) or at the console (SIGINT). It leaves no file behind, nor its progress channel.
    struct Case {
        const char* signal;
        bool yclBefore; // a YCL file of an earlier run stands under the name, untouched
    };
    const Case cases[] = {{"-TERM", false}, {"-INT", false}, {"-TERM", true}};
    OwnProgressChannel channel;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + (c.yclBefore ? " over an earlier YCL file" : ""));
        Scratch scratch;
        writeSteppedModel(scratch.file("part.mdl"));
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("rough.ylk"), "rough.ycl", "part.mdl", 0.0,
                                          TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 30, 10)), 10.0, 2.0));
        setPitches<TAVZLScRoughingCPInfo>(scratch.file("rough.ylk"), 0.01, 0.01);
        if (c.yclBefore)
            std::ofstream(scratch.file("rough.ycl")) << "earlier";
        platform::Process tavcam;
        ASSERT_TRUE(tavcam.start(TAVCAM_PROGRAM, {scratch.file("rough.ylk"), "1"}, scratch.path)) << tavcam.error();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (temporaryBeside(scratch.file("rough.ycl")).empty() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(temporaryBeside(scratch.file("rough.ycl")), "");
        platform::Process kill;
        ASSERT_TRUE(kill.start("kill", {c.signal, std::to_string(tavcam.pid())}, scratch.path)) << kill.error();
        EXPECT_EQ(kill.wait(10000), platform::Process::WaitResult::Exited);
        ASSERT_EQ(tavcam.wait(10000), platform::Process::WaitResult::Exited);
        EXPECT_EQ(tavcam.exitCode(), 3);
        EXPECT_EQ(temporaryBeside(scratch.file("rough.ycl")), "");
        // Nobody else holds the run's progress block and semaphore: they go with it.
        for (const auto& [kind, name] : {std::pair{"mem", channel.block}, std::pair{"sem", channel.semaphore}})
            EXPECT_FALSE(std::filesystem::exists("/dev/shm" + platform::sharedObjectName(kind, name))) << kind;
        if (c.yclBefore) {
            std::string kept;
            std::getline(std::ifstream(scratch.file("rough.ycl")), kept);
            EXPECT_EQ(kept, "earlier");
        } else {
            EXPECT_FALSE(std::filesystem::exists(scratch.file("rough.ycl")));
        }
    }
}

namespace {

// One link file of each strategy on the 20 x 20 x 10 box, small enough that a run that is let
// through ends in a moment.
struct SweptJob {
    const char* name;
    void (*write)(const std::string& ylk);
};

// Finishing of pattern `kType` at pitches of 2 mm.
template <int kType> void writeSweptFinishing(const std::string& ylk)
{
    FinishJob job;
    job.type = kType;
    writeFinishLinkFile(ylk, job);
    setPitches<TAVCalcFinishCLCPInfo>(ylk, 2, 2);
}

const SweptJob kSweptJobs[] = {
    {"drilling", [](const std::string& ylk) { writeDrillingLinkFile(ylk); }},
    {"Z-level roughing",
     [](const std::string& ylk) {
         ASSERT_TRUE(writeRoughingLinkFile(ylk, "job.ycl", "part.mdl", 0.0,
                                           TPMBox3D(TPMVec3D(-5, -5, 0), TPMVec3D(25, 25, 12)), 12, 1));
     }},
    {"finishing contours", writeSweptFinishing<0>},
    {"finishing scan", writeSweptFinishing<1>},
    {"finishing scan and cross scan", writeSweptFinishing<2>},
    {"finishing contours and scan", writeSweptFinishing<3>},
    {"finishing by slope", writeSweptFinishing<4>},
    {"rotary finishing", [](const std::string& ylk) { writeRotaryLinkFile(ylk, "part.mdl", RotaryJob{}); }},
    {"rotary roughing",
     [](const std::string& ylk) {
         RotaryJob job;
         job.rough = true;
         writeRotaryLinkFile(ylk, "part.mdl", job);
     }},
};

// The lines of `text`, each with the blank-separated words of its own.
std::vector<std::vector<std::string>> wordsOfLines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    return lines;
}

// The value sections of a link file: the items of every other section (ATRIB, FEATURE, the
// header) are no calculation's values.
bool isValueSection(const std::vector<std::string>& head)
{
    static const std::set<std::string> kValueSections = {"TOOL",     "CONDITION",   "APPROAH",  "PRECISION",
                                                         "OPTIMIZE", "FEATUREINFO", "CUTENTITY"};
    return head.size() >= 2 && head[0] == "SECTION" && kValueSections.count(head[1]) != 0;
}

// Writes `ylk` again with the value (the last word) of every item `key` replaced by `value`.
void replaceValue(const std::string& ylk, const std::string& key, const std::string& value)
{
    std::ifstream in(ylk, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::ofstream out(ylk, std::ios::binary);
    for (std::vector<std::string> line : wordsOfLines(text)) {
        if (line.size() >= 2 && line[0] == key)
            line.back() = value;
        for (std::size_t w = 0; w < line.size(); ++w)
            out << (w ? " " : "   ") << line[w];
        out << "\r\n";
    }
}

} // namespace

TEST(TavcamTest, AToolOfNoSizeIsRefusedForEveryProcessKind)
{
    // One rule for every strategy: rotary roughing made 21,623 elements with a tool of
    // diameter 0, the others failed each in a way of its own.
    OwnProgressChannel channel;
    for (const SweptJob& job : kSweptJobs) {
        SCOPED_TRACE(job.name);
        Scratch scratch;
        job.write(scratch.file("job.ylk"));
        replaceValue(scratch.file("job.ylk"), "TOOL_DIAM", "0");
        writeBoxModel(scratch.file("part.mdl"));
        std::filesystem::copy_file(scratch.file("part.mdl"), scratch.file("CalcModel.mdl"));
        ::testing::internal::CaptureStderr();
        const int code = runTavcam(scratch.file("job.ylk"), scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(message.find(" is refused: its value TOOL_DIAM 0 is not a length above 0 up to 1000 mm"),
                  std::string::npos)
            << message;
    }
}

TEST(TavcamTest, ValuesNoPathCanComeFromAreRefusedAndAnEmptyPathIsNoPath)
{
    // Each of these ended 0: with a YCL file without a cutting move ("Calc End" over nothing),
    // or after seconds and gigabytes of work on a range turned over or a size beyond the part.
    struct Case {
        const char* job;
        std::vector<std::pair<const char*, const char*>> values;
        const char* said;
    };
    const Case cases[] = {
        {"rotary roughing",
         {{"CAM_XMIN_RANGE", "999999"}},
         "is refused: its range from CAM_XMIN_RANGE 999999 to CAM_XMAX_RANGE 30 has its minimum above its maximum"},
        {"finishing scan",
         {{"FIN_MINX", "999999"}},
         "is refused: the range of its area 0 from FIN_MINX 999999 to FIN_MAXX 30 has its minimum above its "
         "maximum"},
        {"Z-level roughing", {{"CAM_MILLINGAREA_MINY", "100"}}, "area 0 from CAM_MILLINGAREA_MINY 100 to"},
        {"finishing scan", {{"CUT_PLANE_PITCH", "-1"}}, "is refused: its pitch CUT_PLANE_PITCH -1 is not above 0"},
        {"finishing contours", {{"CUT_Z_PITCH", "0"}}, "is refused: its pitch CUT_Z_PITCH 0 is not above 0"},
        {"finishing scan",
         {{"FIN_DIR_X", "0"}, {"FIN_DIR_Y", "0"}},
         "is refused: its scan direction FIN_DIR_X 0, FIN_DIR_Y 0 has the length 0; a direction of length 1 is "
         "needed"},
        {"finishing scan",
         {{"FIN_DIR_X", "999999"}},
         "is refused: its scan direction FIN_DIR_X 999999, FIN_DIR_Y 0 has the length 999999"},
        {"rotary finishing", {{"CAM_CLEARANCE_Z", "0"}}, "is refused: its clearance CAM_CLEARANCE_Z 0 is not above"},
        {"rotary finishing", {{"CAM_CLEARANCE_Z", "-1"}}, "is refused: its clearance CAM_CLEARANCE_Z -1 is not above"},
        {"finishing scan",
         {{"CUT_RUREZIION", "1e-300"}},
         "is refused: its value CUT_RUREZIION 1e-300 is not a tolerance from 1e-06 to 1000 mm"},
        {"drilling",
         {{"HOLE_DEPTH", "999999"}},
         "is refused: its value HOLE_DEPTH 999999 is not a hole depth above 0 up to 1000 mm"},
        // Values that pass every check and meet no part of the model: no path, said why.
        {"rotary finishing",
         {{"CAM_CLEARANCE_Z", "1e-300"}},
         "no tool path was made from the link file job.ylk: TAVCL4AxisScanCP: the calculation made no cutting move"},
        {"finishing scan",
         {{"FIN_MINX", "500"}, {"FIN_MAXX", "600"}},
         "no tool path was made from the link file job.ylk: TAVCLFinishCP: the calculation made no cutting move"},
    };
    OwnProgressChannel channel;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.job) + ": " + c.values.front().first + " " + c.values.front().second);
        const auto job = std::find_if(std::begin(kSweptJobs), std::end(kSweptJobs),
                                      [&c](const SweptJob& j) { return std::string(j.name) == c.job; });
        ASSERT_NE(job, std::end(kSweptJobs));
        Scratch scratch;
        job->write(scratch.file("job.ylk"));
        for (const auto& [key, value] : c.values)
            replaceValue(scratch.file("job.ylk"), key, value);
        writeBoxModel(scratch.file("part.mdl"));
        std::filesystem::copy_file(scratch.file("part.mdl"), scratch.file("CalcModel.mdl"));
        ::testing::internal::CaptureStderr();
        const int code = runTavcam("job.ylk", scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        for (const char* ycl : {"job.ycl", "drill.ycl", "finish.ycl", "rotary.ycl"})
            EXPECT_FALSE(std::filesystem::exists(scratch.file(ycl))) << ycl;
    }
}

TEST(TavcamTest, AModelThatIsNotWholeOrReachesBeyondAnyMachineIsRefusedByName)
{
    // A model cut short was machined as the smaller part it held: a roughing cut 24 mm into the
    // part where the whole model keeps clear of it. A coordinate turned by one bit (13.11 into
    // 859,419.75) ran past 120 s and 1.5 GB; one beyond two metres is refused before any work.
    struct Damage {
        const char* name;
        void (*apply)(const std::string& model);
        const char* said;
    };
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const Damage damages[] = {
        {"cut to 600 bytes", [](const std::string& m) { std::filesystem::resize_file(m, 600); },
         "its count record gives 10 triangles, more than its 567 bytes after it can hold"},
        {"cut to 100 bytes", [](const std::string& m) { std::filesystem::resize_file(m, 100); },
         "its count record gives 10 triangles, more than its 67 bytes after it can hold"},
        {"cut before its end record",
         [](const std::string& m) { std::filesystem::resize_file(m, std::filesystem::file_size(m) - 16); },
         "it ends after 10 of the 10 triangles its count record gives, without its end record"},
        {"a byte after its end record", [](const std::string& m) { std::ofstream(m, std::ios::app) << 'x'; },
         "the file goes on for 1 bytes after its end record"},
        {"a coordinate turned by one bit",
         [](const std::string& m) {
             TAVTriModel model;
             ASSERT_TRUE(model.ReadModel(m.c_str()));
             TAVTriSurface far;
             far.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(859419.75, 0, 0), TPMVec3D(0, 1, 0));
             model.AddTriSurface(far);
             ASSERT_TRUE(model.WriteModel(m.c_str()));
         },
         "triangle 11 has a corner at (859420, 0, 0), beyond the 2000 mm from the origin that a model may reach"},
    };
    OwnProgressChannel channel;
    for (const char* jobName : {"Z-level roughing", "finishing scan", "rotary finishing"}) {
        const auto job = std::find_if(std::begin(kSweptJobs), std::end(kSweptJobs),
                                      [jobName](const SweptJob& j) { return std::string(j.name) == jobName; });
        ASSERT_NE(job, std::end(kSweptJobs));
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(jobName) + ", the model " + d.name);
            Scratch scratch;
            job->write(scratch.file("job.ylk"));
            writeBoxModel(scratch.file("part.mdl"));
            d.apply(scratch.file("part.mdl"));
            std::filesystem::copy_file(scratch.file("part.mdl"), scratch.file("CalcModel.mdl"));
            const std::string model = bytesOf(scratch.file("part.mdl"));
            ::testing::internal::CaptureStderr();
            const int code = runTavcam("job.ylk", scratch.path);
            const std::string message = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, 3);
            const std::string named = std::string(jobName) == "finishing scan" ? "CalcModel.mdl" : "part.mdl";
            EXPECT_NE(message.find("tavcam: the model file \"" + named + "\" is refused: " + d.said), std::string::npos)
                << message;
            EXPECT_EQ(bytesOf(scratch.file("part.mdl")), model);
        }
    }
}

TEST(TavcamTest, EveryNumericKeyOfEveryStrategySweptThroughHostileValuesEndsCleanly)
{
    // Each numeric value of each job's link file in turn, alone, becomes each of the values
    // below. A value that is no finite number, or far beyond any machine, is refused naming its
    // key and value; -1 and 0 go to the strategy, which makes a path or refuses it. None may
    // crash, hang, or grow without bound.
    struct Hostile {
        const char* text;
        const char* named; // as the refusal prints it; null: not necessarily refused
    };
    // Text, or no value at all, read as 0 and made a path (a feed of 0, a hole drilled to Z 0).
    const Hostile hostiles[] = {{"NaN", "nan"},      {"inf", "inf"},      {"-inf", "-inf"},
                                {"1e308", "1e+308"}, {"-1", nullptr},     {"0", nullptr},
                                {"abc", "\"abc\""},  {"", "\"\" (none)"}, {"2147483647", nullptr}};
    // A bound for a runaway, far above what these small jobs need (some 100 MB under the
    // sanitizers), and one for a hang, far above their few seconds.
    constexpr std::uint64_t kMostMemoryKb = 1'500'000;
    constexpr auto kLongestRun = std::chrono::seconds(120);
    constexpr std::size_t kRunsAtOnce = 6;

    struct Run {
        std::string what;
        const char* named = nullptr;
        std::string key;
        std::string value;
        std::unique_ptr<Scratch> scratch;
        platform::Process process;
        std::chrono::steady_clock::time_point started;
    };
    OwnProgressChannel channel;
    std::vector<std::unique_ptr<Run>> pending;
    std::set<std::string> sweptKeys;
    for (const SweptJob& job : kSweptJobs) {
        Scratch base;
        job.write(base.file("job.ylk"));
        std::ifstream in(base.file("job.ylk"), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto lines = wordsOfLines(text);
        bool inValues = false;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            const std::vector<std::string>& words = lines[at];
            if (!words.empty() && (words[0] == "SECTION" || words[0] == "HEADER"))
                inValues = isValueSection(words);
            double number = 0;
            if (!inValues || (words.size() != 2 && words.size() != 3) || !platform::parseDouble(words.back(), number))
                continue;
            sweptKeys.insert(words[0]);
            for (const Hostile& h : hostiles) {
                auto run = std::make_unique<Run>();
                run->what = std::string(job.name) + ": " + words[0] + " " + h.text;
                run->named = h.named;
                run->key = words[0];
                run->value = h.text;
                run->scratch = std::make_unique<Scratch>();
                std::ofstream out(run->scratch->file("job.ylk"), std::ios::binary);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    std::vector<std::string> line = lines[i];
                    if (i == at)
                        line.back() = h.text;
                    for (std::size_t w = 0; w < line.size(); ++w)
                        out << (w ? " " : "   ") << line[w];
                    out << "\r\n";
                }
                out.close();
                writeBoxModel(run->scratch->file("part.mdl"));
                std::filesystem::copy_file(run->scratch->file("part.mdl"), run->scratch->file("CalcModel.mdl"));
                pending.push_back(std::move(run));
            }
        }
    }
    // The keys of every strategy's own values are among those swept.
    for (const char* key :
         {"CUT_PLANE_PITCH", "CUT_Z_PITCH", "CAM_Z_START", "FIN_MINY", "FIN_STARTZ", "CAM_START_ANGLE",
          "CAM_XMAX_RANGE", "CAM_END_HEIGHT", "CUT_STOCK", "CUT_SLANT_ANG", "HOLE_DEPTH", "TOOL_DIAM"})
        EXPECT_EQ(sweptKeys.count(key), 1u) << key;

    // Each run's standard error goes to a file of its own, read once it has ended.
    std::vector<std::unique_ptr<Run>> running;
    // Per value: refused by the checks, ended without a path saying why, made a path.
    std::map<std::string, std::array<int, 3>> outcomes;
    auto finish = [&](Run& run) {
        const int code = run.process.exitCode();
        std::ifstream errors(run.scratch->file("errors.txt"));
        const std::string message{std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(run.what);
        EXPECT_EQ(run.process.terminatingSignal(), 0) << message;
        // A run that ends 0 has written a path that cuts; any other says why.
        std::array<int, 3>& outcome = outcomes[run.value];
        if (code == 0) {
            ++outcome[2];
            const std::string ycl = StrategyRunner::yclFileName(run.scratch->file("job.ylk").c_str());
            EXPECT_TRUE(!ycl.empty() && StrategyRunner::holdsACut(run.scratch->file(ycl.c_str()))) << ycl;
        } else {
            EXPECT_NE(message.find("tavcam: "), std::string::npos) << code;
            ++outcome[message.find("is refused: ") != std::string::npos ? 0 : 1];
        }
        if (run.named != nullptr) {
            EXPECT_EQ(code, 3) << message;
            EXPECT_NE(message.find("is refused: "), std::string::npos) << message;
            EXPECT_NE(message.find(run.key + " " + run.named), std::string::npos) << message;
        } else {
            // A path, a refusal, or (for the mode itself) no strategy; never out of memory.
            EXPECT_TRUE(code == 0 || code == 3 || (code == 1 && run.key == "CUTTING_MODE")) << code << " " << message;
        }
    };
    std::size_t next = 0;
    while (next < pending.size() || !running.empty()) {
        while (next < pending.size() && running.size() < kRunsAtOnce) {
            std::unique_ptr<Run>& run = pending[next++];
            ASSERT_TRUE(run->process.start(
                "/bin/sh", {"-c", "exec \"$0\" job.ylk 1 2>errors.txt >/dev/null", TAVCAM_PROGRAM}, run->scratch->path))
                << run->process.error();
            run->started = std::chrono::steady_clock::now();
            running.push_back(std::move(run));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto it = running.begin(); it != running.end();) {
            Run& run = **it;
            platform::Process::MemoryUsage memory;
            if (run.process.exitCode() != platform::Process::kStillActive) {
                finish(run);
                it = running.erase(it);
                continue;
            }
            const bool runaway = run.process.memoryUsage(memory) && memory.currentKb > kMostMemoryKb;
            const bool hung = std::chrono::steady_clock::now() - run.started > kLongestRun;
            if (runaway || hung) {
                ADD_FAILURE() << run.what << (runaway ? ": grew past " : ": ran past ")
                              << (runaway ? std::to_string(kMostMemoryKb) + " KB" : "its time bound");
                run.process.terminate(-1);
                it = running.erase(it);
                continue;
            }
            ++it;
        }
    }
    // The round's figures, for the record.
    for (const auto& [value, outcome] : outcomes)
        std::printf("swept \"%s\": %d refused, %d ended without a path saying why, %d made a path\n", value.c_str(),
                    outcome[0], outcome[1], outcome[2]);
    std::printf("swept %zu runs of %zu keys\n", pending.size(), sweptKeys.size());
}

TEST(TavcamTest, YclFileNamedAsItsOwnInputIsRefusedAndTheInputKept)
{
    // The strategy replaces its YCL file at the end: named as the link file or the model, that
    // input was lost under the path and the run ended 0; named as a FIFO, the node was.
    struct Case {
        const char* ycl;
        const char* named;
    };
    const Case cases[] = {
        {"job.ylk", "is its own link file"},
        {"part.mdl", "is its own model file"},
        {"./sub/../part.mdl", "is its own model file"},
        {"pipe.ycl", "is not a regular file (it is a FIFO)"},
    };
    OwnProgressChannel channel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ycl);
        Scratch scratch;
        std::filesystem::create_directory(scratch.path / "sub");
        platform::Process mkfifo;
        ASSERT_TRUE(mkfifo.start("mkfifo", {scratch.file("pipe.ycl")})) << mkfifo.error();
        ASSERT_EQ(mkfifo.wait(10000), platform::Process::WaitResult::Exited);
        writeBoxModel(scratch.file("part.mdl"));
        ASSERT_TRUE(writeRoughingLinkFile(scratch.file("job.ylk"), c.ycl, "part.mdl", 0.0,
                                          TPMBox3D(TPMVec3D(-5, -5, 0), TPMVec3D(25, 25, 12)), 12, 1));
        auto bytes = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        };
        const std::string link = bytes(scratch.file("job.ylk"));
        const std::string model = bytes(scratch.file("part.mdl"));
        ::testing::internal::CaptureStderr();
        const int code = runTavcam("job.ylk", scratch.path);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 3);
        EXPECT_NE(message.find(std::string("YCLFILE_NAME \"") + c.ycl + "\" " + c.named), std::string::npos) << message;
        EXPECT_EQ(bytes(scratch.file("job.ylk")), link);
        EXPECT_EQ(bytes(scratch.file("part.mdl")), model);
        EXPECT_TRUE(std::filesystem::is_fifo(scratch.file("pipe.ycl")));
    }
}
