// The progress channel between two real processes: a child reports, the parent polls; and a
// child that dies or hangs while it holds the channel's semaphore.
#include "core/TAVCAMCommon.h"

#include "ProgressChannelNames.h"

#include "platform/NamedSemaphore.h"
#include "platform/Process.h"

#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

namespace {

class ProgressAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVCAMCommon::UseObjectNames(names.block, names.semaphore);
        ASSERT_TRUE(first.open(firstName, 0, 1));
        ASSERT_TRUE(second.open(secondName, 0, 1));
    }
    void TearDown() override
    {
        if (child.isStarted() && child.exitCode() == platform::Process::kStillActive)
            child.terminate(-1);
        for (const std::string& name : {names.semaphore, firstName, secondName})
            platform::NamedSemaphore::remove(name);
        platform::SharedMemory::remove(names.block);
    }

    bool startChild(const std::vector<std::string>& arguments) { return child.start(PROGRESS_CHILD, arguments); }

    coretest::ProgressNames names = coretest::ProgressNames::unique();
    std::string firstName = names.semaphore + "_first";
    std::string secondName = names.semaphore + "_second";
    platform::NamedSemaphore first;
    platform::NamedSemaphore second;
    platform::Process child;
};

} // namespace

TEST_F(ProgressAcrossProcesses, ParentReadsTheChildsLatestValueOnce)
{
    ASSERT_TRUE(startChild({"write", names.block, names.semaphore, firstName, secondName})) << child.error();
    ASSERT_EQ(first.wait(20000), platform::NamedSemaphore::Result::Acquired) << "exit " << child.exitCode();

    std::int32_t value = -2;
    ASSERT_TRUE(TAVCAMCommon::GetProgressRatio(value));
    EXPECT_EQ(value, 40);
    ASSERT_TRUE(TAVCAMCommon::GetProgressRatio(value));
    EXPECT_EQ(value, -1);
    std::string message;
    ASSERT_TRUE(TAVCAMCommon::GetMessageA(message));
    EXPECT_EQ(message, "工具経路を計算中");

    second.release();
    ASSERT_EQ(child.wait(20000), platform::Process::WaitResult::Exited);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(ProgressAcrossProcesses, ChildKilledWhileHoldingTheLockDoesNotBlockTheParent)
{
    ASSERT_TRUE(startChild({"hold", names.block, names.semaphore, firstName})) << child.error();
    ASSERT_EQ(first.wait(20000), platform::NamedSemaphore::Result::Acquired) << "exit " << child.exitCode();
    // Keep the semaphore alive after the child is gone, as the main program's own handle
    // would, so that the unit the child took must really come back.
    platform::NamedSemaphore keep;
    ASSERT_TRUE(keep.openExisting(names.semaphore));
    ASSERT_EQ(keep.wait(0), platform::NamedSemaphore::Result::Timeout);
    ASSERT_TRUE(child.terminate(-100)); // SIGKILL, as a cancelled calculation is ended

    std::int32_t value = -2;
    EXPECT_TRUE(TAVCAMCommon::GetProgressRatio(value));
    EXPECT_EQ(value, -1);
    // The unit came back: the channel works as before.
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    EXPECT_TRUE(TAVCAMCommon::WriteProgressRatio(55));
    EXPECT_TRUE(TAVCAMCommon::GetProgressRatio(value));
    EXPECT_EQ(value, 55);
    TAVCAMCommon::CloseCommonShareMem();
}

TEST_F(ProgressAcrossProcesses, LiveChildHoldingTheLockMakesTheReadFailNotHang)
{
    ASSERT_TRUE(startChild({"hold", names.block, names.semaphore, firstName})) << child.error();
    ASSERT_EQ(first.wait(20000), platform::NamedSemaphore::Result::Acquired) << "exit " << child.exitCode();
    std::int32_t value = -2;
    EXPECT_FALSE(TAVCAMCommon::GetProgressRatio(value));
    EXPECT_EQ(value, -2);
    EXPECT_FALSE(TAVCAMCommon::WriteProgressRatio(10));
}
