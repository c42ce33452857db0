// What happens to a command file before it is sent: the job-name line, joining, and the
// predicted machining time written into the file by the real predictor.
#include "app/machines/CPredictLibrary.h"
#include "app/machines/CVLRMachine.h"
#include "app/document/TraceLog.h"

#include "app/document/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

class CommandFileTest : public ::testing::Test {
protected:
    platform::test::TempFolder folder;
    fs::path file = folder.path() / "rough.prn";
};

TEST_F(CommandFileTest, JobNameHeaderCountsTheJobsOfEachKind)
{
    struct Case {
        int kind;
        const char* header;
        CVLRMachine::JobCounters after;
    };
    const Case cases[] = {
        {0, "(@QCL SET JOBNAME=ROUGH3)\r\n", {3, 0, 5}}, {1, "(@QCL SET JOBNAME=FINISH1)\r\n", {2, 1, 5}},
        {2, "(@QCL SET JOBNAME=DRILL6)\r\n", {2, 0, 6}}, {3, "(@QCL SET JOBNAME=SURFACE)\r\n", {2, 0, 5}},
        {4, "(@QCL SET JOBNAME=HOLE)\r\n", {2, 0, 5}},   {7, "(@QCL SET JOBNAME=)\r\n", {2, 0, 5}},
    };
    const std::string body = "PA;PD 1000,0;\r\nPU 0,0;\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        writeBytes(file, body);
        CVLRMachine::JobCounters counters{2, 0, 5};
        ASSERT_TRUE(CVLRMachine::AddJobNameHeader(file.string(), &counters, c.kind));
        EXPECT_EQ(readBytes(file), c.header + body);
        EXPECT_EQ(counters.rough, c.after.rough);
        EXPECT_EQ(counters.finish, c.after.finish);
        EXPECT_EQ(counters.drill, c.after.drill);
        EXPECT_FALSE(fs::exists(file.string() + ".JOB"));
    }
    writeBytes(file, body);
    EXPECT_TRUE(CVLRMachine::AddJobNameHeader(file.string(), nullptr, 4)) << "the quick operations pass no counters";
}

TEST_F(CommandFileTest, JobNameHeaderOnAMissingFileFailsAndLeavesNothing)
{
    CVLRMachine::JobCounters counters;
    EXPECT_FALSE(CVLRMachine::AddJobNameHeader(file.string(), &counters, 0));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".JOB"));
    EXPECT_FALSE(CVLRMachine::AddJobNameHeader((folder.path() / "no" / "a.prn").string(), &counters, 0));
}

TEST_F(CommandFileTest, AppendingJoinsFilesLargerThanOneBlock)
{
    const fs::path joined = folder.path() / "OutPut.prn";
    std::string first(3 << 20, 'a');
    for (std::size_t i = 0; i < first.size(); i += 997)
        first[i] = static_cast<char>('0' + i % 10);
    writeBytes(file, first);
    const fs::path second = folder.path() / "finish.prn";
    writeBytes(second, "PU 0,0;\r\n");
    ASSERT_TRUE(CVLRMachine::AppendFileContents(joined.string(), file.string())) << "target created";
    ASSERT_TRUE(CVLRMachine::AppendFileContents(joined.string(), second.string()));
    EXPECT_TRUE(readBytes(joined) == first + "PU 0,0;\r\n");
    EXPECT_FALSE(CVLRMachine::AppendFileContents(joined.string(), (folder.path() / "gone.prn").string()));
    EXPECT_FALSE(CVLRMachine::AppendFileContents((folder.path() / "no" / "x").string(), second.string()));
}

TEST_F(CommandFileTest, PredictionReplacesTheFileByItsAnnotatedCopyAndTracesTheSeconds)
{
    // 1000 steps of 0.01 mm and back: a few seconds of machining.
    const std::string body = "PA;PD 1000,0;\r\nPU 0,0;\r\n";
    writeBytes(file, body);
    const fs::path log = folder.path() / "tracelog.txt";
    SetTraceLog(true, log.string());
    int seconds = -1;
    const bool predicted = CVLRMachine::PredictCuttingTime(file.string(), seconds);
    EndTraceLog();
    SetTraceLog(false, "");
    ASSERT_TRUE(predicted);
    EXPECT_GT(seconds, 0);
    const std::string copy = readBytes(file);
    EXPECT_EQ(copy.rfind("(@QCL SET TOTALTIME=", 0), 0u) << copy;
    EXPECT_NE(copy.find(body), std::string::npos) << "the commands are carried over";
    EXPECT_FALSE(fs::exists(file.string() + ".PRE"));
    const std::string trace = app::test::fileText(log);
    EXPECT_NE(
        trace.find("COutputWizardPP4::OnWizardNext : CedarPredictAPI 加工予測計算 " + std::to_string(seconds) + "\n"),
        std::string::npos)
        << trace;
}

TEST_F(CommandFileTest, AFailedPredictionLeavesTheFileUntouched)
{
    const std::string broken = "1PA;\r\n";
    writeBytes(file, broken);
    int seconds = -1;
    EXPECT_FALSE(CVLRMachine::PredictCuttingTime(file.string(), seconds));
    EXPECT_EQ(readBytes(file), broken);
    EXPECT_EQ(seconds, -1);
    EXPECT_FALSE(fs::exists(file.string() + ".PRE"));
    EXPECT_FALSE(CVLRMachine::PredictCuttingTime((folder.path() / "gone.prn").string(), seconds));
}

TEST_F(CommandFileTest, ARefusedFileIsNamedWithItsLineWordAndReason)
{
    const std::string program = "%\r\nG01 X10. F300.\r\nS1.5\r\n";
    writeBytes(file, program);
    const fs::path log = folder.path() / "tracelog.txt";
    SetTraceLog(true, log.string());
    int seconds = -1;
    std::string error;
    const bool predicted = CVLRMachine::PredictCuttingTime(file.string(), seconds, &error);
    EndTraceLog();
    SetTraceLog(false, "");
    EXPECT_FALSE(predicted);
    const std::string expected =
        "line 3 of \"" + file.string() + "\": the word \"S1.5\" is refused: D, P and S take no decimal point";
    EXPECT_EQ(error, expected);
    EXPECT_NE(app::test::fileText(log).find("CedarPredictAPI " + expected), std::string::npos);
    EXPECT_EQ(readBytes(file), program);
    EXPECT_EQ(seconds, -1);
}

TEST_F(CommandFileTest, FoldersAndCopiesOverThemselvesAreRefusedAndLoseNothing)
{
    const std::string body = "PA;PD 1000,0;\r\nPU 0,0;\r\n";
    writeBytes(file, body);
    const fs::path dir = folder.path() / "jobs";
    fs::create_directory(dir);
    const fs::path link = folder.path() / "link.prn";
    fs::create_symlink(file, link);
    const fs::path hard = folder.path() / "hard.prn";
    fs::create_hard_link(file, hard);
    const std::string f = file.string();
    const std::string d = dir.string();
    const std::string isFolder = "\"" + d + "\" is a folder, not a command file";
    struct Case {
        const char* what;
        std::function<bool(std::string*)> step;
        std::string error;
    };
    CVLRMachine::JobCounters counters;
    int seconds = 0;
    const Case cases[] = {
        {"append to itself", [&](std::string* e) { return CVLRMachine::AppendFileContents(f, f, e); },
         "\"" + f + "\" cannot be appended to itself (\"" + f + "\")"},
        {"append through a link", [&](std::string* e) { return CVLRMachine::AppendFileContents(link.string(), f, e); },
         "\"" + f + "\" cannot be appended to itself (\"" + link.string() + "\")"},
        {"append through a hard link",
         [&](std::string* e) { return CVLRMachine::AppendFileContents(f, hard.string(), e); },
         "\"" + hard.string() + "\" cannot be appended to itself (\"" + f + "\")"},
        {"append to a folder", [&](std::string* e) { return CVLRMachine::AppendFileContents(d, f, e); }, isFolder},
        {"append a folder", [&](std::string* e) { return CVLRMachine::AppendFileContents(f, d, e); }, isFolder},
        {"header on a folder", [&](std::string* e) { return CVLRMachine::AddJobNameHeader(d, &counters, 0, e); },
         isFolder},
        {"predict a folder", [&](std::string* e) { return CVLRMachine::PredictCuttingTime(d, seconds, e); }, isFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(c.step(&error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(readBytes(file) == body);
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_TRUE(fs::is_empty(dir));
    }

    // The header file and the annotated copy are written beside the command file: under a
    // link to it, writing them would empty the command file first.
    for (const char* suffix : {".JOB", ".PRE"}) {
        SCOPED_TRACE(suffix);
        const fs::path beside = f + suffix;
        fs::create_symlink(file, beside);
        std::string error;
        const bool done = std::string(suffix) == ".JOB" ? CVLRMachine::AddJobNameHeader(f, &counters, 0, &error)
                                                        : CVLRMachine::PredictCuttingTime(f, seconds, &error);
        EXPECT_FALSE(done);
        EXPECT_NE(error.find(beside.string()), std::string::npos) << error;
        EXPECT_TRUE(readBytes(file) == body);
        fs::remove(beside);
    }
}

TEST_F(CommandFileTest, AMissingPredictorFailsEveryCall)
{
    CPredictLibrary predictor("NoSuchPredictAPI.dll");
    EXPECT_FALSE(predictor.IsLoaded());
    EXPECT_FALSE(predictor.Reset());
    EXPECT_FALSE(predictor.Start(file.c_str(), ""));
    EXPECT_EQ(predictor.GetProgress(), 0);
    EXPECT_EQ(predictor.Unload(), 0);
}

TEST_F(CommandFileTest, UnloadingDuringARunStopsTheRunFirst)
{
    std::string body = "PA;PD;\r\n";
    for (int i = 0; i < 200000; ++i)
        body += (i % 2 == 0) ? "PA 10000,10000;\r\n" : "PA 0,0;\r\n";
    writeBytes(file, body);
    CPredictLibrary predictor;
    ASSERT_TRUE(predictor.IsLoaded()) << predictor.Error();
    ASSERT_TRUE(predictor.Reset());
    ASSERT_TRUE(predictor.Start(file.c_str(), (file.string() + ".PRE").c_str()));
    EXPECT_EQ(predictor.Unload(), 1);
    EXPECT_FALSE(predictor.IsLoaded());
    EXPECT_FALSE(predictor.IsRunning()) << "no library, no run";
    EXPECT_FALSE(fs::exists(file.string() + ".PRE")) << "a cancelled run leaves no copy";
}

} // namespace
