// The sending loops of the output worker: how a file is cut into batches and blocks, progress
// pulses per fiftieth, and the three ways a send ends early.
#include "app/machines/OutputEvents.h"
#include "app/machines/OutputWorkers.h"
#include "app/output/tests/OutputTestSupport.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

namespace fs = std::filesystem;
using output::test::ScriptedDriver;
using output::test::writeBytes;

// Runs the sending loops and the worker functions directly on the test's own thread, with a
// scripted driver that records each send and a clock that is moved by hand. A test writes a file,
// points the job at a driver, calls a loop and checks its end code against the recorded sends. The
// cancel event and the send-failed flag live outside the fixture, so the constructor clears both
// before each test. Pulses add up in the job until a test sets them back to zero.
class OutputWorkerTest : public testing::Test {
protected:
    OutputWorkerTest()
    {
        OpenOutputEvent(kOutputCancelEvent).Reset();
        SetSendFailed(false);
        job.path = file.string();
        job.machine = &driver;
        job.clock = &clock;
    }
    // The cancel test leaves the event set, which would end the sends of whatever runs next.
    ~OutputWorkerTest() override { OpenOutputEvent(kOutputCancelEvent).Reset(); }

    platform::test::TempFolder folder;
    // Initialised from the folder, so it must stay declared after it.
    fs::path file = folder.path() / "job.prn";
    ScriptedDriver driver{1};
    platform::ManualClock clock;
    OutputJob job;
};

// Builds both input and expected text: lines(2, "A;", "\n") gives "A;\nB;\n" with A in both
// places, and an empty end gives the joined form the driver receives.
std::string lines(int count, const std::string& line, const char* end)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + end;
    return text;
}

TEST_F(OutputWorkerTest, TextGoesInBatchesOfLinesWithoutTheirLineEnds)
{
    const std::string l401 = lines(401, "PA 1,2;", "\r\n");
    struct Case {
        const char* name;
        std::string text;
        int batch;
        std::vector<std::string> sends;
    };
    // With 400 lines to a batch, 401 lines of 7 characters make one send of 2800 characters and
    // one of 7. The two leading empty lines of the sixth case cause no empty send.
    const Case cases[] = {
        {"CRLF and LF", "PU;\r\nPD 1,1;\nPA 2,2;\r\n", 400, {"PU;PD 1,1;PA 2,2;"}},
        {"no final line end", "PU;\r\nPA 5,5;", 400, {"PU;PA 5,5;"}},
        {"a lone CR stays", "A\rB\r\n", 400, {"A\rB"}},
        {"401 lines", l401, 400, {lines(400, "PA 1,2;", ""), "PA 1,2;"}},
        {"pairs", "A;\nB;\nC;\n", 2, {"A;B;", "C;"}},
        {"only empty lines are not sent", "\r\n\r\nA;\r\n", 2, {"A;"}},
        {"a line longer than the read buffer",
         std::string(200000, 'x') + "\r\nY;",
         400,
         {std::string(200000, 'x') + "Y;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each case keeps the sends of earlier cases out of the comparison.
        ScriptedDriver fresh{1};
        job.machine = &fresh;
        writeBytes(file, c.text);
        EXPECT_EQ(SendTextLines(job, c.batch), kOutputEndOfData);
        EXPECT_EQ(fresh.sends(), c.sends);
    }
}

TEST_F(OutputWorkerTest, ProgressPulsesOncePerFiftiethOfTheFile)
{
    // 50 lines of 99 characters and LF: 5000 bytes, a fiftieth of 100; each line counts 100,
    // and only counts above 100 pulse, so the first line does not.
    writeBytes(file, lines(50, std::string(99, 'a'), "\n"));
    EXPECT_EQ(SendTextLines(job, 400), kOutputEndOfData);
    // The count carries over between lines: the second line brings it to 200, a pulse takes off
    // 100, and so on to the last line.
    EXPECT_EQ(job.pulses, 49);

    // Blocks: 10000 bytes, fiftieth 200: 4096 + 4096 + 1808 bytes.
    job.pulses = 0;
    writeBytes(file, std::string(10000, 'b'));
    EXPECT_EQ(SendBinaryBlocks(job), kOutputEndOfData);
    // Taking off 200 while the count is above 200, the three blocks give 20, 20 and 9 pulses.
    EXPECT_EQ(job.pulses, 49);
    const auto sends = driver.sends();
    ASSERT_EQ(sends.size(), 4u); // the text send above, then three blocks
    EXPECT_EQ(sends[1].size(), 4096u);
    EXPECT_EQ(sends[3].size(), 1808u);

    // Too short for fiftieths: one pulse per block.
    job.pulses = 0;
    writeBytes(file, "PA;");
    // The file has 3 bytes, and 3 / 50 is 0 in whole numbers, so there is no fiftieth to count by.
    EXPECT_EQ(SendBinaryBlocks(job), kOutputEndOfData);
    EXPECT_EQ(job.pulses, 1);
    // The pulses of the three sends are 49 + 49 + 1 = 99, at 10 ms each 990 ms, which pass on the
    // manual clock only.
    EXPECT_GE(clock.steadyNow().time_since_epoch(), std::chrono::milliseconds(10 * 99))
        << "each pulse leaves the interface time to see it";
}

TEST_F(OutputWorkerTest, SendsEndEarlyOnCancelRefusalAndMissingFile)
{
    writeBytes(file, "");
    EXPECT_EQ(SendTextLines(job, 400), kOutputEndOfData) << "an empty file";
    EXPECT_EQ(SendBinaryBlocks(job), kOutputEndOfData);
    EXPECT_TRUE(driver.sends().empty());

    writeBytes(file, std::string(4096, 'c'));
    // The file is exactly one block long, so its end shows only at the next read, which must not
    // cause an empty send.
    EXPECT_EQ(SendBinaryBlocks(job), kOutputEndOfData) << "a full block, then nothing";
    EXPECT_EQ(driver.sends().size(), 1u);

    writeBytes(file, lines(3, "PA;", "\n"));
    ScriptedDriver refusing{1};
    refusing.refuseSend = 2;
    job.machine = &refusing;
    EXPECT_EQ(SendTextLines(job, 1), kOutputSendFailed);
    EXPECT_TRUE(IsSendFailed());
    // One line to a batch would make three sends. The refused second one is recorded too, hence 2.
    EXPECT_EQ(refusing.sends().size(), 2u) << "nothing after the refused batch";

    ScriptedDriver idle{1};
    job.machine = &idle;
    // The event stays set after a loop has seen it, so both loops below stop before their first
    // send.
    OpenOutputEvent(kOutputCancelEvent).Set();
    EXPECT_EQ(SendTextLines(job, 1), kOutputCancelled);
    EXPECT_EQ(SendBinaryBlocks(job), kOutputCancelled);
    EXPECT_TRUE(idle.sends().empty());

    job.path = (folder.path() / "gone.prn").string();
    // The cancel event is still set here, so this also shows that a file that cannot be opened is
    // reported ahead of a cancel.
    EXPECT_EQ(SendTextLines(job, 1), kOutputFileNotOpened);
    EXPECT_EQ(SendBinaryBlocks(job), kOutputFileNotOpened);
}

/// The Birch's driver throws 1 when the job is stopped while it waits for the machine.
class StoppingDriver final : public ScriptedDriver {
public:
    StoppingDriver() : ScriptedDriver(11) { }
    // Throws a plain int, which a handler for std::exception would not catch.
    int SendText(const char*) override { throw 1; }
};

TEST_F(OutputWorkerTest, AStopInsideTheDriverEndsTheSendAsCancelled)
{
    StoppingDriver birch;
    job.machine = &birch;
    writeBytes(file, "A;\nB;\n");
    EXPECT_EQ(SendTextLines(job, 2), kOutputCancelled);
    // A stop is not a failure, so the flag must stay clear.
    EXPECT_FALSE(IsSendFailed());
}

TEST_F(OutputWorkerTest, WorkersSignalTheirEndAndRecordHowTheyEnded)
{
    writeBytes(file, "PA;\r\n");
    OutputEvent& done = OpenOutputEvent(kOutputDoneEvent);
    done.Set(); // left from an earlier job
    const struct {
        int (*worker)(OutputJob*);
        int end;
    } cases[] = {{OutputTextWorker, kOutputEndOfData},
                 {OutputBinaryWorker, kOutputEndOfData},
                 {OutputTextPairWorker, kOutputEndOfData}};
    for (const auto& c : cases) {
        // Reset for each worker, so the code left by the one before cannot pass for its result.
        job.endCode = -1;
        EXPECT_EQ(c.worker(&job), 0);
        EXPECT_EQ(job.endCode, c.end);
        // A wait of zero succeeds only if the event is already set when the worker returns.
        EXPECT_TRUE(done.Wait(std::chrono::milliseconds(0)));
    }
    ScriptedDriver cedar{12};
    cedar.refuseSend = 1;
    job.machine = &cedar;
    // The worker returns 0 even when the send fails; the outcome is found in endCode alone.
    EXPECT_EQ(OutputWholeFileWorker(&job), 0);
    EXPECT_EQ(job.endCode, kOutputSendFailed);
    EXPECT_EQ(cedar.sends(), std::vector<std::string>{file.string()}) << "the Cedar's driver is given the path";
}

} // namespace
