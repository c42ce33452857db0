// The progress channel within one process: the window arithmetic, message limits, reads and
// writes when the block or the semaphore is missing, and the cancel flag.
#include "core/TAVCAMCommon.h"

#include "ProgressChannelNames.h"

#include "platform/NamedSemaphore.h"

#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

namespace {

// Exercises the progress channel from a single process, where the same static functions act as
// both writer and reader. Each test gets fresh block and semaphore names and starts with the full
// 0 to 100 window. Most tests create the block, write, and read back; others leave the block out
// on purpose or hold the semaphore through a handle of their own. The cancel flag is tested apart
// from the fixture because it needs no channel.
class ProgressChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVCAMCommon::UseObjectNames(names.block, names.semaphore);
        // The window is static state that outlives a test, so the 20 to 60 set by one test would
        // otherwise scale the writes of the next.
        TAVCAMCommon::SetProgressMinMax(0, 100);
    }
    void TearDown() override
    {
        // Closes this process's use of the channel first, then removes the names so that nothing
        // stays behind in the system.
        TAVCAMCommon::CloseCommonShareMem();
        platform::NamedSemaphore::remove(names.semaphore);
        platform::SharedMemory::remove(names.block);
    }

    static std::int32_t read()
    {
        // Starts at -2, which differs from the -1 that a read gives when nothing new was written,
        // so an untouched value stands out.
        std::int32_t value = -2;
        EXPECT_TRUE(TAVCAMCommon::GetProgressRatio(value));
        return value;
    }

    coretest::ProgressNames names = coretest::ProgressNames::unique();
};

} // namespace

TEST_F(ProgressChannel, ReadConsumesTheLatestValue)
{
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    EXPECT_TRUE(TAVCAMCommon::WriteProgressRatio(30));
    EXPECT_TRUE(TAVCAMCommon::WriteProgressRatio(40));
    EXPECT_EQ(read(), 40);
    // The first read took 40 and the earlier 30 was overwritten, so nothing is left.
    EXPECT_EQ(read(), -1);
}

TEST_F(ProgressChannel, WindowMapsEachPhaseIntoItsShare)
{
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    TAVCAMCommon::SetProgressMinMax(20, 60);
    EXPECT_EQ(TAVCAMCommon::GetProgressMin(), 20);
    EXPECT_EQ(TAVCAMCommon::GetProgressMax(), 60);

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*write)();
        std::int32_t expected;
    };
    // The window is 40 wide and starts at 20. So 50% gives 20 + 20 = 40, 99.9% gives 59.96 and is
    // cut to 59, and a third gives 33.33 and is cut to 33. An empty range has no width to divide
    // by and gives the minimum.
    const Case cases[] = {
        {"relative 50%", [] { return TAVCAMCommon::WriteProgressRatioRelative(50); }, 40},
        {"5 of 0..10", [] { return TAVCAMCommon::WriteProgressRatio(0.0, 10.0, 5.0); }, 40},
        {"relative 99.9% truncates", [] { return TAVCAMCommon::WriteProgressRatioRelative(99.9); }, 59},
        {"1 of 0..3 truncates", [] { return TAVCAMCommon::WriteProgressRatio(0.0, 3.0, 1.0); }, 33},
        {"empty range writes the minimum", [] { return TAVCAMCommon::WriteProgressRatio(4.0, 4.0, 4.0); }, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.write());
        // Reading in every round also empties the channel, so a case whose write stored nothing
        // would show -1 and not the previous value.
        EXPECT_EQ(read(), c.expected);
    }
}

TEST_F(ProgressChannel, MessagesUpToTheLimitOnly)
{
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    const std::string longest(1022, 'm');
    std::string text = "unchanged";
    // With no message waiting the read still succeeds and leaves the text alone, which is how the
    // checks below tell "none" from "empty".
    EXPECT_TRUE(TAVCAMCommon::GetMessageA(text));
    EXPECT_EQ(text, "unchanged");

    EXPECT_TRUE(TAVCAMCommon::WriteMessage(longest));
    EXPECT_TRUE(TAVCAMCommon::GetMessageA(text));
    EXPECT_EQ(text, longest);

    // One character over the limit: the write still returns true, but no message arrives, not even
    // a shortened one.
    EXPECT_TRUE(TAVCAMCommon::WriteMessage(std::string(1023, 'x')));
    text = "unchanged";
    EXPECT_TRUE(TAVCAMCommon::GetMessageA(text));
    EXPECT_EQ(text, "unchanged");

    // An empty message counts as a message, so the reader's text is replaced by an empty one.
    EXPECT_TRUE(TAVCAMCommon::WriteMessage(""));
    text = "unchanged";
    EXPECT_TRUE(TAVCAMCommon::GetMessageA(text));
    EXPECT_EQ(text, "");
}

TEST_F(ProgressChannel, ReaderCreatesAMissingBlock)
{
    // Nothing has created the block here; the read makes it and reports that no progress is
    // waiting.
    EXPECT_EQ(read(), -1);
}

TEST_F(ProgressChannel, WriteWithoutABlockFailsQuietlyAndLeavesTheSemaphoreAvailable)
{
    platform::NamedSemaphore semaphore;
    // With the semaphore present and free, the missing block is the only reason for the writes to
    // fail.
    ASSERT_TRUE(semaphore.open(names.semaphore, 1, 1));
    // A calculation without a reader writes its progress a hundred times: each says false, none
    // prints.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TAVCAMCommon::WriteProgressRatio(10));
    EXPECT_FALSE(TAVCAMCommon::WriteMessage("none"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A wait of 0 only succeeds if the unit is free, so the failed writes must have given it back.
    EXPECT_EQ(semaphore.wait(0), platform::NamedSemaphore::Result::Acquired);
    semaphore.release();
}

TEST_F(ProgressChannel, CreatingTwiceDoesNotOpenTheLockForTwo)
{
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    platform::NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.openExisting(names.semaphore));
    // Takes the only unit and keeps it while the channel is created a second time.
    ASSERT_EQ(semaphore.wait(0), platform::NamedSemaphore::Result::Acquired);
    // Another reporter joining while the block is in use must not add a second unit.
    TAVCAMCommon::UseObjectNames(names.block, names.semaphore);
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    platform::NamedSemaphore other;
    ASSERT_TRUE(other.openExisting(names.semaphore));
    // If the second creation had added a unit, this wait would succeed and two users could be in
    // the block at once.
    EXPECT_EQ(other.wait(0), platform::NamedSemaphore::Result::Timeout);
    semaphore.release();
}

TEST(ProgressCancel, FlagIsSetClearedAndRead)
{
    TAVCAMCommon::InitalizeExecuteMode();
    EXPECT_FALSE(TAVCAMCommon::CheckExecuteCancelMode());
    TAVCAMCommon::ExecuteCancel();
    EXPECT_TRUE(TAVCAMCommon::CheckExecuteCancelMode());
    // Clears the flag again, which also keeps it from staying set for later tests in the same
    // process.
    TAVCAMCommon::InitalizeExecuteMode();
    EXPECT_FALSE(TAVCAMCommon::CheckExecuteCancelMode());
}
