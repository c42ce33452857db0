// A folder claimed by one holder at a time, across processes and within one.
#include "platform/FolderLock.h"

#include "TestSupport.h"
#include "platform/Process.h"

#include <filesystem>

namespace platform {
namespace {

TEST(FolderLockTest, OneHolderAtATimeUntilItLetsGo)
{
    test::ScopedDataFolders folders;
    const std::filesystem::path work = folders.root() / "Work";
    FolderLock first;
    ASSERT_TRUE(first.tryClaim(work)) << first.error();
    FolderLock second;
    EXPECT_FALSE(second.tryClaim(work)) << "claimed twice in one process";
    EXPECT_NE(second.error().find("in use by another program"), std::string::npos) << second.error();
    {
        // Another process finds it taken as well: flock(1) without waiting ends 1.
        Process other;
        ASSERT_TRUE(other.start("/usr/bin/flock", {"-n", work.string() + ".lock", "/bin/true"})) << other.error();
        ASSERT_EQ(other.wait(10000), Process::WaitResult::Exited);
        EXPECT_EQ(other.exitCode(), 1);
    }
    FolderLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(second.tryClaim(work)) << "a moved claim still holds";
    moved.release();
    EXPECT_TRUE(second.tryClaim(work)) << second.error();
    EXPECT_TRUE(second.tryClaim(folders.root() / "Work2")) << "claiming another lets go of the first";
    // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from lock can claim again
    EXPECT_TRUE(first.tryClaim(work)) << first.error();
}

} // namespace
} // namespace platform
