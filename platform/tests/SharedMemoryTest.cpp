// Named shared memory within one process: create, join, sizes, freshness and removal.
#include "platform/SharedMemory.h"

#include "TestSupport.h"

#include <cstring>

namespace platform {
namespace {

class SharedMemoryTest : public ::testing::Test {
protected:
    void TearDown() override { SharedMemory::remove(name_); }
    const std::string name_ = test::uniqueName("TAVCommon_Mem");
};

TEST_F(SharedMemoryTest, CreateThenJoinSeesTheSameBytes)
{
    SharedMemory first;
    ASSERT_TRUE(first.open(name_, 1036)) << first.error();
    EXPECT_TRUE(first.created());
    ASSERT_EQ(first.size(), 1036u);
    const auto* bytes = static_cast<const unsigned char*>(first.data());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "a new block is zero-filled";
    std::memcpy(first.data(), "progress", 8);

    SharedMemory second;
    ASSERT_TRUE(second.open(name_, 1036)) << second.error();
    EXPECT_FALSE(second.created());
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(std::memcmp(second.data(), "progress", 8), 0);

    SharedMemory third;
    ASSERT_TRUE(third.openExisting(name_)) << third.error();
    EXPECT_EQ(third.size(), 1036u);
}

TEST_F(SharedMemoryTest, OpenExistingFailsWhenAbsent)
{
    SharedMemory memory;
    EXPECT_FALSE(memory.openExisting(name_));
    EXPECT_FALSE(memory.isOpen());
    EXPECT_NE(memory.error().find("no such object"), std::string::npos) << memory.error();
}

TEST_F(SharedMemoryTest, AskingForMoreThanExistsFails)
{
    SharedMemory small;
    ASSERT_TRUE(small.open(name_, 16)) << small.error();
    SharedMemory large;
    EXPECT_FALSE(large.open(name_, 4096));
    EXPECT_NE(large.error().find("16 bytes"), std::string::npos) << large.error();
    SharedMemory smaller;
    ASSERT_TRUE(smaller.open(name_, 8)) << smaller.error();
    EXPECT_EQ(smaller.size(), 16u);
}

TEST_F(SharedMemoryTest, ABlockNobodyHasOpenIsFreshAgain)
{
    {
        SharedMemory first;
        ASSERT_TRUE(first.open(name_, 64)) << first.error();
        std::memset(first.data(), 0x5A, 64);
    }
    // The file lingers, but with every handle gone the next open makes a fresh block, as the
    // last CloseHandle would have destroyed it on Windows.
    SharedMemory again;
    EXPECT_FALSE(again.openExisting(name_));
    ASSERT_TRUE(again.open(name_, 64)) << again.error();
    EXPECT_TRUE(again.created());
    EXPECT_EQ(static_cast<const unsigned char*>(again.data())[0], 0);
}

TEST_F(SharedMemoryTest, ALingeringSmallerBlockIsMadeAnewAtTheSizeAsked)
{
    // As left by a program whose layout was smaller, which ended without removing it.
    {
        SharedMemory old;
        ASSERT_TRUE(old.open(name_, 16)) << old.error();
        std::memset(old.data(), 0x5A, 16);
    }
    SharedMemory again;
    ASSERT_TRUE(again.open(name_, 4096)) << again.error();
    EXPECT_TRUE(again.created());
    ASSERT_EQ(again.size(), 4096u);
    const auto* bytes = static_cast<const unsigned char*>(again.data());
    for (std::size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    std::memcpy(static_cast<char*>(again.data()) + 4090, "tail", 4);

    SharedMemory joined;
    ASSERT_TRUE(joined.open(name_, 4096)) << joined.error();
    EXPECT_FALSE(joined.created());
    EXPECT_EQ(std::memcmp(static_cast<const char*>(joined.data()) + 4090, "tail", 4), 0);
}

TEST_F(SharedMemoryTest, MovedHandleKeepsTheBlock)
{
    SharedMemory first;
    ASSERT_TRUE(first.open(name_, 32)) << first.error();
    SharedMemory moved = std::move(first);
    EXPECT_FALSE(first.isOpen());
    ASSERT_TRUE(moved.isOpen());
    static_cast<char*>(moved.data())[0] = 'x';
    SharedMemory other;
    ASSERT_TRUE(other.openExisting(name_)) << other.error();
    EXPECT_EQ(static_cast<const char*>(other.data())[0], 'x');
}

TEST_F(SharedMemoryTest, HostileNameStaysInsideDevShm)
{
    const std::string hostile = "../../tmp/" + name_ + "/..";
    SharedMemory memory;
    ASSERT_TRUE(memory.open(hostile, 8)) << memory.error();
    EXPECT_FALSE(std::filesystem::exists("/tmp/" + name_));
    EXPECT_TRUE(SharedMemory::remove(hostile));
    EXPECT_FALSE(SharedMemory::remove(hostile));
}

} // namespace
} // namespace platform
