// Whole prediction runs: the annotated copy byte for byte, totals that the machine model fixes,
// failures, cancel, and real NC programs written by others.
#include "PredictTestSupport.h"

#include "predict/CAnnotatedCopy.h"
#include "predict/CPredictRecord.h"
#include "predict/SimClock.h"

#include "platform/Process.h"
#include "platform/tests/SlowBuild.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace predict::testing {
namespace {

TEST(PredictRun, EmptyFileGivesHeaderAndOneEmptyProgressLine)
{
    const RunResult r = predictText("");
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.total, 0u);
    ASSERT_TRUE(r.copyExists);
    const std::string expected = "(@QCL SET TOTALTIME=         0,        91)"
                                 "\r\n(@QCL SET PROGRESSTIME=         0,        91)\r\n";
    EXPECT_EQ(r.copy.size(), 91u);
    EXPECT_EQ(r.copy, expected);
}

TEST(PredictRun, AnnotatedCopyPredictsAgainToTheSameBytesAndTotal)
{
    for (const char* text : {"", "PA;PD 1000,0;PU 0,0;\r\n", "%\r\nG01 X100. F300.\r\nG00 X0\r\n"}) {
        SCOPED_TRACE(text);
        const RunResult first = predictText(text);
        ASSERT_FALSE(first.failed);
        const RunResult second = predictText(first.copy);
        ASSERT_FALSE(second.failed);
        EXPECT_EQ(second.total, first.total);
        EXPECT_EQ(second.copy, first.copy);
    }
}

TEST(PredictRun, CopyCarriesTheInputUnchangedBetweenProgressLines)
{
    // 20 cuts of 100 mm at 60 mm/min: about 100 s each, so progress lines appear.
    std::string text = "VS 1;PD;\r\n";
    for (int i = 0; i < 20; ++i)
        text += (i % 2 == 0) ? "PA 10000,0;\r\n" : "PA 0,0;\r\n";
    const RunResult r = predictText(text);
    ASSERT_FALSE(r.failed);
    EXPECT_GT(r.total, 1900u);
    const std::string header = CAnnotatedCopy::FormatHeader(r.total, r.copy.size());
    ASSERT_EQ(r.copy.substr(0, 42), header);
    // Strip the progress lines: what is left is the input. Each line's second value is the
    // output offset just behind its chunk.
    std::string rest;
    std::size_t pos = 42;
    std::uint64_t lastElapsed = 0;
    int lines = 0;
    while (pos < r.copy.size()) {
        ASSERT_EQ(r.copy.compare(pos, 25, "\r\n(@QCL SET PROGRESSTIME="), 0) << pos;
        const std::uint64_t elapsed = std::stoull(r.copy.substr(pos + 25, 10));
        const std::uint64_t behind = std::stoull(r.copy.substr(pos + 36, 10));
        EXPECT_GE(elapsed, lastElapsed);
        lastElapsed = elapsed;
        ASSERT_LE(behind, r.copy.size());
        rest += r.copy.substr(pos + 49, behind - (pos + 49));
        pos = behind;
        ++lines;
    }
    EXPECT_EQ(rest, text);
    EXPECT_GT(lines, 5);
    EXPECT_EQ(lastElapsed, r.total);
}

TEST(PredictRun, ToolChangeAndDwellCostTheirTime)
{
    const RunResult base = predictText("PA;");
    const RunResult toolChange = predictText("J3;");
    ASSERT_FALSE(base.failed);
    ASSERT_FALSE(toolChange.failed);
    EXPECT_EQ(toolChange.total - base.total, 50u);

    const RunResult ncBase = predictText("%\r\nG04 P0\r\n");
    const RunResult dwell = predictText("%\r\nG04 P10000\r\n");
    ASSERT_FALSE(ncBase.failed);
    ASSERT_FALSE(dwell.failed);
    EXPECT_EQ(dwell.total - ncBase.total, 10u);
}

TEST(PredictRun, CommandErrorFailsTheRunAndLeavesNoCopy)
{
    const RunResult r = predictText("1PA;");
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, 1);
    EXPECT_FALSE(r.copyExists);
}

TEST(PredictRun, RefusalsNameTheLineTheWordAndTheReason)
{
    struct Case {
        std::string program;
        std::string failure;
    };
    const Case cases[] = {
        {"PA;\r\nPD 10,10;\r\n1PA;\r\n",
         "line 3 of \"job.prn\": the command \"1PA\" is refused: a number stands where a command letter is expected"},
        {"PA;QQ 1,2;", "line 1 of \"job.prn\": the command \"QQ\" is refused: no such command"},
        // The last number ends the file: the command never ends.
        {"PA;\nPA 10,\r\n10", "line 2 of \"job.prn\": the command \"PA 10, 10\" is refused: it has the wrong number of "
                              "parameters"},
        {"%\r\nG01 X1. F300.\r\nG01 Y2. S1.5 X3.\r\n",
         "line 3 of \"job.prn\": the word \"S1.5\" is refused: D, P and S take no decimal point"},
        {"%\nG01 1. F300.\n", "line 2 of \"job.prn\": the word \"1.\" is refused: a number stands where an address "
                              "letter is expected"},
        {"%\nG01 X\n", "line 2 of \"job.prn\": the word \"X\" is refused: the address has no number"},
        {"%\nM03 M05\n", "line 2 of \"job.prn\": the word \"M05\" is refused: it cannot stand in one block with the M "
                         "code it undoes"},
        {"%\n\nM06\r\n",
         "line 3 of \"job.prn\": the block \"M06\" is refused: M06 needs a T word naming a place of the "
         "tool stocker"},
        {"%\nG00 Z-10.\nG84 Z-15. R-12.\n", "line 3 of \"job.prn\": the block \"G84 Z-15. R-12.\" is refused: the "
                                            "machine cannot carry it out (a canned cycle it does not have, or a move "
                                            "it cannot make)"},
        // A word of a very long line is cut in the message.
        {"%\nX" + std::string(200, '7') + "\n", "line 2 of \"job.prn\": the word \"X" + std::string(59, '7') +
                                                    "...\" is refused: its value has more than eight digits"},
        // What programs written for other machines often hold.
        {"\n%\nG01 X10. F300.\n",
         "line 2 of \"job.prn\": the command \"%\" is refused: no such command (a '%' starts NC "
         "code only as the first character of the file, and after anything else the file "
         "is read as QCL-1)"},
        {"\xEF\xBB\xBF%\nG01 X10. F300.\n",
         "line 1 of \"job.prn\": the command \"%\" is refused: the file begins with a "
         "byte order mark (EF BB BF), which the machine reads as a command"},
        {"%\nG01 X10. F300. ;cut\n", "line 2 of \"job.prn\": the word \"c\" is refused: the address has no number (the "
                                     "machine reads the text after a ';' as NC words: comments go in parentheses)"},
        // The comment swallows the rest of the file: the copy cannot be made.
        {"%\nG01 X10. F300.\n(opened\nG01 X0\n", "line 3 of \"job.prn\": the comment opened here is never closed"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.program);
        const RunResult r = predictText(tc.program);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.failure, tc.failure);
        EXPECT_FALSE(r.copyExists);
    }
    EXPECT_EQ(predictText("PA;PD 100,0;\r\n").failure, "") << "a run that succeeds says nothing";
}

/// Waits up to `ms` for the run to end. A run still going then is a failure of the test; a
/// worker held in the open of the FIFO `fifo` is let go (by opening its other end) so that the
/// test can go on, and the run is cancelled.
bool endsWithin(CPredictMachine& machine, std::uint32_t ms, const std::filesystem::path& fifo = {})
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (machine.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!machine.IsRunning()) {
        machine.Join();
        return true;
    }
    if (!fifo.empty()) {
        std::ofstream release(fifo);
    }
    machine.Cancel();
    return false;
}

TEST(PredictRun, FilesThatCannotBeReadOrWrittenAreNamedAndTheInputIsKept)
{
    const auto dir = tempFolder();
    const auto input = dir / "job.prn";
    const std::string text = "PA;PD 1000,0;\r\n";
    writeFile(input, text);
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(input, dir / "link.prn");
    for (const char* fifo : {"pipe.PRE", "pipe.prn"}) {
        platform::Process mkfifo;
        ASSERT_TRUE(mkfifo.start("mkfifo", {(dir / fifo).string()})) << mkfifo.error();
        ASSERT_EQ(mkfifo.wait(10000), platform::Process::WaitResult::Exited);
    }
    struct Case {
        std::filesystem::path input;
        std::filesystem::path output;
        std::string failure;
    };
    const std::string in = input.string();
    const Case cases[] = {
        {dir / "gone.prn", "",
         "the command file \"" + (dir / "gone.prn").string() + "\" cannot be opened: No such file or directory"},
        {dir / "folder", "", "\"" + (dir / "folder").string() + "\" is a folder, not a command file"},
        // Nobody writes the FIFO: opened as a file, it would hold the run (and a Cancel) for ever.
        {dir / "pipe.prn", dir / "job.PRE",
         "the command file \"" + (dir / "pipe.prn").string() + "\" is not a regular file (it is a FIFO)"},
        {"/dev/zero", dir / "job.PRE", "the command file \"/dev/zero\" is not a regular file (it is a device)"},
        {input, dir / "folder",
         "\"" + (dir / "folder").string() + "\" is a folder, not a file the annotated copy can be written to"},
        {input, dir / "pipe.PRE",
         "the annotated copy \"" + (dir / "pipe.PRE").string() + "\" is not a regular file (it is a FIFO)"},
        {input, input,
         "the annotated copy \"" + in + "\" would be written over the command file \"" + in + "\" it is made from"},
        {input, dir / "link.prn",
         "the annotated copy \"" + (dir / "link.prn").string() + "\" would be written over the command file \"" + in +
             "\" it is made from"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.failure);
        CPredictMachine machine;
        ASSERT_TRUE(machine.Reset());
        ASSERT_TRUE(machine.Start(tc.input.string(), tc.output.string()));
        ASSERT_TRUE(endsWithin(machine, platform::test::slowBuildMs(5000), dir / "pipe.prn"));
        EXPECT_TRUE(machine.HasFailed());
        EXPECT_EQ(machine.FailureText(), tc.failure);
        EXPECT_EQ(readFile(input), text);
        EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
        EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.PRE"));
        EXPECT_FALSE(std::filesystem::exists(dir / "job.PRE"));
    }
    std::filesystem::remove_all(dir);
}

namespace {

struct CopyRun {
    std::filesystem::path input;
    std::filesystem::path output;
};

// The body of a run in a child of its own, where the disk fills after a few kilobytes: 0 when
// the run failed, as it must.
int predictOnAFullDisk(void* context)
{
    const auto* run = static_cast<const CopyRun*>(context);
    CPredictMachine machine;
    if (!machine.Reset() || !machine.Start(run->input.string(), run->output.string()))
        return 2;
    machine.Join();
    return machine.HasFailed() ? 0 : 1;
}

} // namespace

TEST(PredictRun, TheCopyReplacesWhatStandsUnderItsNameOnlyOnceItIsWhole)
{
    // Under the copy's name stand an earlier copy, or a link to a file of someone else's. A run
    // that fails, or that fills the disk, leaves the earlier copy; one that succeeds replaces
    // the link by the copy and leaves the link's target alone. No temporary file is left.
    const auto dir = tempFolder();
    const std::string good = "PA;PD 1000,0;\r\n";
    std::string large;
    for (int i = 0; i < 2000; ++i)
        large += "PA;PD 1000," + std::to_string(i) + ";\r\n";
    writeFile(dir / "good.prn", good);
    writeFile(dir / "bad.prn", "PA;\r\n1PA;\r\n");
    writeFile(dir / "large.prn", large);
    writeFile(dir / "victim.txt", "not the copy's");
    const std::string earlier = "an earlier copy";
    auto leftBeside = [&] {
        std::vector<std::string> extra;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "good.prn" && name != "bad.prn" && name != "large.prn" && name != "victim.txt" &&
                name != "job.PRE" && name != "link.PRE")
                extra.push_back(name);
        }
        return extra;
    };

    for (const char* input : {"bad.prn", "large.prn"}) {
        SCOPED_TRACE(input);
        writeFile(dir / "job.PRE", earlier);
        CopyRun run{dir / input, dir / "job.PRE"};
        if (std::string(input) == "bad.prn")
            EXPECT_EQ(predictOnAFullDisk(&run), 0);
        else
            EXPECT_EQ(platform::runWithFileSizeLimit(predictOnAFullDisk, &run, 4096), 0)
                << "the full disk went unnoticed";
        EXPECT_EQ(readFile(dir / "job.PRE"), earlier);
        EXPECT_EQ(leftBeside(), std::vector<std::string>{});
    }

    std::filesystem::create_symlink(dir / "victim.txt", dir / "link.PRE");
    CPredictMachine machine;
    ASSERT_TRUE(machine.Reset());
    ASSERT_TRUE(machine.Start((dir / "good.prn").string(), (dir / "link.PRE").string()));
    machine.Join();
    ASSERT_FALSE(machine.HasFailed()) << machine.FailureText();
    EXPECT_EQ(readFile(dir / "victim.txt"), "not the copy's");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.PRE"));
    EXPECT_EQ(readFile(dir / "link.PRE").substr(0, 20), "(@QCL SET TOTALTIME=");
    EXPECT_EQ(leftBeside(), std::vector<std::string>{});
    std::filesystem::remove_all(dir);
}

TEST(PredictRun, WithoutOutputPathNoCopyIsWritten)
{
    const RunResult r = predictText("PA 100,100;", /*wantCopy=*/false);
    EXPECT_FALSE(r.failed);
    EXPECT_FALSE(r.copyExists);
}

TEST(PredictRun, MissingInputFails)
{
    CPredictMachine machine;
    ASSERT_TRUE(machine.Reset());
    ASSERT_TRUE(machine.Start("/nonexistent/folder/job.prn", ""));
    machine.Join();
    EXPECT_TRUE(machine.HasFailed());
    EXPECT_EQ(machine.GetProgress(), 100);
}

TEST(PredictRun, ProgressIsHundredOnceTheWorkerHasEnded)
{
    CPredictMachine* machine = nullptr;
    const RunResult r = predictText("PA 100,100;", true, &machine);
    ASSERT_FALSE(r.failed);
    EXPECT_FALSE(machine->IsRunning());
    EXPECT_EQ(machine->GetProgress(), 100);
}

TEST(PredictRun, CancelEndsALongJobWithinThreeSeconds)
{
    const auto dir = tempFolder();
    const auto input = dir / "long.prn";
    // Run pass by pass, each hour-long dwell costs millions of clock steps: far longer than
    // the wait below.
    const bool savedMode = StepByStep;
    StepByStep = true;
    std::string text = "%\r\n";
    for (int i = 0; i < 1000; ++i)
        text += "G04 P3600000\r\n";
    writeFile(input, text);
    CPredictMachine machine;
    ASSERT_TRUE(machine.Reset());
    ASSERT_TRUE(machine.Start(input.string(), (dir / "long.PRE").string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t0 = std::chrono::steady_clock::now();
    machine.Cancel();
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_FALSE(machine.IsRunning());
    EXPECT_TRUE(machine.HasFailed());
    EXPECT_FALSE(std::filesystem::exists(dir / "long.PRE"));
    StepByStep = savedMode;
    std::filesystem::remove_all(dir);
}

TEST(PredictRun, EveryRunStartsOnAnInitialisedMachine)
{
    // The spindle ramps to 10000 rpm and is left on. A run the caller starts without Reset (a
    // fresh library, or again after a run) runs on the machine as Reset leaves it; a run after a
    // run that left the spindle turning ramps it up again from standstill.
    const auto dir = tempFolder();
    const auto input = dir / "spindle.prn";
    writeFile(input, "%\r\nG01 X100. F300.\r\nM03 S10000\r\nG00 X0\r\n");
    const auto total = [&](CPredictMachine& machine, bool reset) -> std::int64_t {
        if (reset && !machine.Reset())
            return -1;
        if (!machine.Start(input.string(), ""))
            return -2;
        if (!endsWithin(machine, platform::test::slowBuildMs(10000)))
            return -3; // still running: it would have gone on for ever
        return machine.HasFailed() ? -4 : static_cast<std::int64_t>(machine.GetTotalSeconds());
    };
    std::int64_t reference = 0;
    {
        CPredictMachine fresh;
        reference = total(fresh, /*reset=*/true);
    }
    ASSERT_GT(reference, 0);
    CPredictMachine machine;
    EXPECT_EQ(total(machine, /*reset=*/false), reference) << "a fresh machine, not reset";
    EXPECT_EQ(total(machine, /*reset=*/true), reference) << "reset after a run that left the spindle on";
    EXPECT_EQ(total(machine, /*reset=*/false), reference) << "started again without a reset";
    std::filesystem::remove_all(dir);
}

TEST(PredictRun, TwoThreadsStartingAtOnceStartOneRun)
{
    const auto dir = tempFolder();
    const auto input = dir / "long.prn";
    const bool savedMode = StepByStep;
    StepByStep = true;
    std::string text = "%\r\n";
    for (int i = 0; i < 100; ++i)
        text += "G04 P3600000\r\n";
    writeFile(input, text);
    CPredictMachine machine;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(machine.Reset());
        std::atomic<bool> go{false};
        std::atomic<int> started{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 8; ++t) {
            callers.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                if (machine.Start(input.string(), ""))
                    ++started;
            });
        }
        go.store(true);
        for (std::thread& caller : callers)
            caller.join();
        EXPECT_EQ(started.load(), 1);
        EXPECT_TRUE(machine.IsRunning());
        machine.Cancel();
        EXPECT_FALSE(machine.IsRunning());
    }
    StepByStep = savedMode;
    std::filesystem::remove_all(dir);
}

TEST(PredictRun, AFileThatChangesWhileItIsReadIsNotPredicted)
{
    // At the first move the file is cut shorter, or more is written to its end: what was
    // simulated is then neither the file that was given nor the one that is there now.
    struct Case {
        const char* what;
        void (*change)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"cut shorter", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 2000); }},
        {"written to",
         [](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::app | std::ios::binary) << std::string(1000, ';');
         }},
    };
    std::string text = "PA;PD 1000,0;\r\n";
    while (text.size() < 4000)
        text += "PA 0,0;\r\n";
    for (const Case& tc : cases) {
        for (const bool wantCopy : {false, true}) {
            SCOPED_TRACE(std::string(tc.what) + (wantCopy ? ", with the copy" : ""));
            const auto dir = tempFolder();
            const auto input = dir / "job.prn";
            writeFile(input, text);
            struct Trigger {
                const Case* tc;
                std::filesystem::path input;
                bool done = false;
            } trigger{&tc, input};
            CPredictMachine machine;
            machine.head().SetMoveObserver(
                [](void* context, const Axis6&, bool) {
                    auto* t = static_cast<Trigger*>(context);
                    if (!t->done)
                        t->tc->change(t->input);
                    t->done = true;
                },
                &trigger);
            ASSERT_TRUE(machine.Reset());
            ASSERT_TRUE(machine.Start(input.string(), wantCopy ? (dir / "job.PRE").string() : std::string()));
            ASSERT_TRUE(endsWithin(machine, platform::test::slowBuildMs(10000)));
            machine.head().SetMoveObserver(nullptr, nullptr);
            EXPECT_TRUE(trigger.done);
            EXPECT_TRUE(machine.HasFailed());
            EXPECT_EQ(machine.FailureText(), "the command file \"" + input.string() +
                                                 "\" changed while it was read (it was cut shorter or written to): "
                                                 "its time is not predicted");
            EXPECT_FALSE(std::filesystem::exists(dir / "job.PRE"));
            std::filesystem::remove_all(dir);
        }
    }
}

TEST(PredictRecord, InterpolatesBetweenRecords)
{
    CPredictRecord records;
    records.Add(0, 0);
    records.Add(0, 2);
    records.Add(100, 12);
    records.Add(100, 12); // a repeat is dropped
    records.Add(300, 52);
    EXPECT_EQ(records.Snapshot().size(), 4u);
    EXPECT_EQ(records.GetRemainingSeconds(0), 50u);  // interpolated from (0, 2)
    EXPECT_EQ(records.GetRemainingSeconds(50), 45u); // 2 + 10 * 50 / 100 = 7
    EXPECT_EQ(records.GetRemainingSeconds(200), 20u);
    EXPECT_EQ(records.GetRemainingSeconds(300), 0u);
    EXPECT_EQ(records.GetRemainingSeconds(5000), 0u);
}

TEST(PredictRecord, OffsetsBeyondFourGigabytesDoNotWrap)
{
    CPredictRecord records;
    records.Add(0, 0);
    records.Add(6'000'000'000ull, 6000);
    EXPECT_EQ(records.GetRemainingSeconds(3'000'000'000ull), 3000u);
}

// Real NC programs written by others. Files that break a rule of the machine's dialect fail with
// that rule's error code; with those words written the dialect's way they run to the end.
class FreeCadPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::is_directory(CARVONA_NGC_FOLDER))
            GTEST_SKIP() << "no NC test programs in " << CARVONA_NGC_FOLDER;
    }
    static std::string load(const char* name) { return readFile(std::filesystem::path(CARVONA_NGC_FOLDER) / name); }
};

TEST_F(FreeCadPrograms, WithoutPercentTheyAreNotNCCode)
{
    for (const char* name : {"test_linuxcnc_00.ngc", "test_centroid_00.ngc"}) {
        SCOPED_TRACE(name);
        const RunResult r = predictText(load(name));
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, 1); // 'G' followed by a digit is no QCL-1 command
    }
}

TEST_F(FreeCadPrograms, DialectErrorsAreReported)
{
    // "M3 S0.00": an S word with a decimal point.
    const RunResult linuxcnc = predictText("%\n" + load("test_linuxcnc_00.ngc"));
    EXPECT_TRUE(linuxcnc.failed);
    EXPECT_EQ(linuxcnc.error, 10);
    // ";Default_Tool": ';' is skipped, then the letter D needs a number.
    const RunResult centroid = predictText("%\n" + load("test_centroid_00.ngc"));
    EXPECT_TRUE(centroid.failed);
    EXPECT_EQ(centroid.error, 9);
}

TEST_F(FreeCadPrograms, RunToTheEndWithPlausibleTimes)
{
    auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
        for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
            s.replace(p, from.size(), to);
        return s;
    };
    // Work Z0 is the top of the travel, so of the ten levels of the 10 mm square only the one
    // at Z0 is inside it: 40 mm at the default 120 mm/min (20 s) after a 50 s tool change.
    const std::string linuxcnc = replaceAll(load("test_linuxcnc_00.ngc"), "S0.00", "S0");
    const RunResult a = predictText("%\n" + linuxcnc);
    EXPECT_FALSE(a.failed) << a.error;
    EXPECT_GE(a.total, 70u);
    EXPECT_LT(a.total, 100u);
    EXPECT_GT(a.moves.size(), 40u);

    std::string centroid = load("test_centroid_00.ngc");
    std::string converted;
    std::size_t start = 0;
    while (start < centroid.size()) {
        std::size_t end = centroid.find('\n', start);
        if (end == std::string::npos)
            end = centroid.size();
        std::string line = centroid.substr(start, end - start);
        if (!line.empty() && line[0] == ';')
            line = "(" + line.substr(1) + ")";
        converted += line + "\n";
        start = end + 1;
    }
    // Inch coordinates: the square is 10 in wide, mostly beyond the travel, yet the run ends.
    const RunResult b = predictText("%\n" + converted);
    EXPECT_FALSE(b.failed) << b.error;
    EXPECT_GT(b.total, 0u);
}

} // namespace
} // namespace predict::testing
