// Child processes: start, exit codes, waits, terminate with a chosen code, and clear failures.
#include "platform/Process.h"

#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(ProcessTest, ReportsTheExitCode)
{
    const std::int32_t kCodes[] = {0, 1, 42, 255};
    for (std::int32_t code : kCodes) {
        SCOPED_TRACE(code);
        Process child;
        ASSERT_TRUE(child.start(test::childProgram(), {"exit", std::to_string(code)})) << child.error();
        EXPECT_GT(child.pid(), 0);
        EXPECT_EQ(child.wait(10000), Process::WaitResult::Exited);
        EXPECT_EQ(child.exitCode(), code);
        EXPECT_EQ(child.terminatingSignal(), 0);
    }
}

TEST(ProcessTest, StillActiveWhileRunning)
{
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"sleep", "300"})) << child.error();
    EXPECT_EQ(child.exitCode(), Process::kStillActive);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.wait(20), Process::WaitResult::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_EQ(child.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(ProcessTest, TerminateReportsTheRequestedCode)
{
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"sleep", "60000"})) << child.error();
    EXPECT_EQ(child.exitCode(), Process::kStillActive);
    EXPECT_TRUE(child.terminate(-100));
    EXPECT_EQ(child.exitCode(), -100);
    EXPECT_EQ(child.wait(0), Process::WaitResult::Exited);
    EXPECT_EQ(child.terminatingSignal(), 0);
    EXPECT_FALSE(child.terminate(-5)) << "already ended";
    EXPECT_EQ(child.exitCode(), -100);
}

TEST(ProcessTest, GracefulTerminateLetsTheChildTidyUpThenReportsTheRequestedCode)
{
    test::TempFolder dir;
    const std::string file = (dir.path() / "temporary").string();
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"tidy-on-term", file})) << child.error();
    for (int i = 0; i < 2000 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(child.terminateGracefully(-100, 2000));
    EXPECT_FALSE(std::filesystem::exists(file)) << "the child removed its file before it ended";
    EXPECT_EQ(child.exitCode(), -100);
    EXPECT_EQ(child.terminatingSignal(), 0);

    Process deaf;
    ASSERT_TRUE(deaf.start(test::childProgram(), {"sleep", "60000"})) << deaf.error();
    EXPECT_TRUE(deaf.terminateGracefully(-100, 50));
    EXPECT_EQ(deaf.exitCode(), -100);
}

TEST(ProcessTest, ProgramThatIgnoresItsCancelIsEndedWithItsFolderAndChild)
{
    test::TempFolder dir;
    const std::filesystem::path folder = dir.path() / "run";
    std::filesystem::create_directory(folder);
    const std::string pidFile = (dir.path() / "sleeper.pid").string();
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"stuck-after-term", folder.string(), pidFile})) << child.error();
    ASSERT_EQ(child.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child.exitCode(), 77);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(pidFile + ".~writing"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".model.~writing"), std::string::npos) << entry.path();
    int sleeper = 0;
    std::ifstream(pidFile) >> sleeper;
    ASSERT_GT(sleeper, 0);
    // Killed, then reaped by whoever inherited it.
    bool gone = false;
    for (int i = 0; i < 2000 && !gone; ++i) {
        gone = kill(sleeper, 0) != 0;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(gone);
}

TEST(ProcessTest, MemoryUsageOnlyWhileTheChildRuns)
{
    Process child;
    Process::MemoryUsage usage;
    EXPECT_FALSE(child.memoryUsage(usage)) << "nothing started";
    ASSERT_TRUE(child.start(test::childProgram(), {"sleep", "60000"})) << child.error();
    ASSERT_TRUE(child.memoryUsage(usage));
    EXPECT_GT(usage.currentKb, 0u);
    EXPECT_GE(usage.peakKb, 1u);
    EXPECT_TRUE(child.terminate(-100));
    EXPECT_FALSE(child.memoryUsage(usage));
}

TEST(ProcessTest, TerminateAfterANaturalEndKeepsItsCode)
{
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"exit", "7"})) << child.error();
    ASSERT_EQ(child.wait(10000), Process::WaitResult::Exited);
    EXPECT_FALSE(child.terminate(-100));
    EXPECT_EQ(child.exitCode(), 7);
}

TEST(ProcessTest, ASignalFromElsewhereShowsAsItsNumber)
{
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"sleep", "60000"})) << child.error();
    ASSERT_EQ(kill(child.pid(), SIGTERM), 0);
    EXPECT_EQ(child.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child.terminatingSignal(), SIGTERM);
    EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
}

TEST(ProcessTest, ArgumentsArePassedAsIsWithoutAShell)
{
    test::TempFolder folder;
    const auto file = folder.path() / "out; touch injected";
    Process child;
    ASSERT_TRUE(child.start(test::childProgram(), {"write-cwd", file.string()}, folder.path())) << child.error();
    ASSERT_EQ(child.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child.exitCode(), 0);
    std::ifstream in(file);
    std::string written;
    std::getline(in, written);
    EXPECT_EQ(std::filesystem::canonical(written), std::filesystem::canonical(folder.path()))
        << "the working folder was given to the child";
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "injected"));
}

TEST(ProcessTest, StandardErrorGoesToTheFileGivenAndNeverThroughALink)
{
    test::TempFolder folder;
    const auto file = folder.path() / "err.txt";
    std::ofstream(file) << "an older run's text, longer than the new one\n";
    Process child;
    ASSERT_TRUE(child.start("sh", {"-c", "echo to-standard-error >&2"}, {}, file)) << child.error();
    ASSERT_EQ(child.wait(10000), Process::WaitResult::Exited);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "to-standard-error\n") << "the file is emptied first";

    const auto target = folder.path() / "target.txt";
    std::ofstream(target) << "kept\n";
    const auto link = folder.path() / "link.txt";
    std::filesystem::create_symlink(target, link);
    Process linked;
    EXPECT_FALSE(linked.start("sh", {"-c", "echo written >&2"}, {}, link));
    std::ifstream kept(target);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "kept");
}

TEST(ProcessTest, SearchesPathForABareName)
{
    Process child;
    ASSERT_TRUE(child.start("true", {})) << child.error();
    EXPECT_EQ(child.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(ProcessTest, MissingProgramIsAClearError)
{
    struct Case {
        const char* name;
        std::filesystem::path program;
        std::filesystem::path folder;
        const char* expected;
    };
    test::TempFolder folder;
    const Case kCases[] = {
        {"absent path", folder.path() / "tavcam", {}, "No such file or directory"},
        {"absent in PATH", "carvona-no-such-program", {}, "No such file or directory"},
        {"a folder", folder.path(), {}, "not an executable file"},
        {"absent working folder", test::childProgram(), folder.path() / "gone", "does not exist"},
        {"empty", "", {}, "no program named"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Process child;
        EXPECT_FALSE(child.start(c.program, {"exit", "0"}, c.folder));
        EXPECT_FALSE(child.isStarted());
        EXPECT_NE(child.error().find(c.expected), std::string::npos) << child.error();
        if (!c.program.empty()) {
            EXPECT_NE(child.error().find(c.program.filename().string()), std::string::npos) << child.error();
        }
        EXPECT_EQ(child.exitCode(), Process::kStillActive);
        EXPECT_EQ(child.wait(0), Process::WaitResult::Failed);
        EXPECT_FALSE(child.terminate(-100));
    }
}

TEST(ProcessTest, ResultPutInPlaceOnlyWhenNoStopCameFirst)
{
    // A run that reports a cancel leaves the file that stood there; one whose result was put
    // in place before the stop came ends as done.
    struct Case {
        const char* order;
        int exitCode;
        const char* left;
    };
    for (const Case c : {Case{"stop-first", 10, "old"}, Case{"commit-first", 20, "new"}}) {
        SCOPED_TRACE(c.order);
        test::TempFolder dir;
        const std::string target = (dir.path() / "model.mdl").string();
        std::ofstream(target) << "old";
        Process child;
        ASSERT_TRUE(child.start(test::childProgram(), {"result-around-stop", target, c.order})) << child.error();
        ASSERT_EQ(child.wait(10000), Process::WaitResult::Exited);
        EXPECT_EQ(child.exitCode(), c.exitCode);
        std::string left;
        std::ifstream(target) >> left;
        EXPECT_EQ(left, c.left);
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 1);
    }
}

} // namespace
} // namespace platform
