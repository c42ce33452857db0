// Named semaphore within one process: counting, maximum, time-outs and threads.
#include "platform/NamedSemaphore.h"

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

class NamedSemaphoreTest : public ::testing::Test {
protected:
    void TearDown() override { NamedSemaphore::remove(name_); }
    const std::string name_ = test::uniqueName("TAVCommon_SemMem");
};

TEST_F(NamedSemaphoreTest, CountsDownAndTimesOut)
{
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.open(name_, 2, 2)) << semaphore.error();
    EXPECT_TRUE(semaphore.created());
    EXPECT_EQ(semaphore.wait(0), NamedSemaphore::Result::Acquired);
    EXPECT_EQ(semaphore.wait(0), NamedSemaphore::Result::Acquired);
    EXPECT_EQ(semaphore.wait(0), NamedSemaphore::Result::Timeout);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(semaphore.wait(50), NamedSemaphore::Result::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    std::int32_t previous = -1;
    EXPECT_TRUE(semaphore.release(2, &previous));
    EXPECT_EQ(previous, 0);
}

TEST_F(NamedSemaphoreTest, ReleaseBeyondTheMaximumFails)
{
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.open(name_, 1, 1)) << semaphore.error();
    EXPECT_FALSE(semaphore.release());
    EXPECT_EQ(semaphore.wait(0), NamedSemaphore::Result::Acquired);
    EXPECT_TRUE(semaphore.release());
    EXPECT_FALSE(semaphore.release());
}

TEST_F(NamedSemaphoreTest, SecondOpenKeepsTheCount)
{
    NamedSemaphore first;
    ASSERT_TRUE(first.open(name_, 1, 1)) << first.error();
    ASSERT_EQ(first.wait(0), NamedSemaphore::Result::Acquired);
    NamedSemaphore second;
    ASSERT_TRUE(second.open(name_, 1, 1)) << second.error();
    EXPECT_FALSE(second.created());
    EXPECT_EQ(second.wait(0), NamedSemaphore::Result::Timeout);
    EXPECT_TRUE(first.release());
    EXPECT_EQ(second.wait(0), NamedSemaphore::Result::Acquired);
}

TEST_F(NamedSemaphoreTest, ClosedOrAbsentSemaphoreFails)
{
    NamedSemaphore semaphore;
    EXPECT_EQ(semaphore.wait(0), NamedSemaphore::Result::Failed);
    EXPECT_FALSE(semaphore.release());
    EXPECT_FALSE(semaphore.openExisting(name_));
}

TEST_F(NamedSemaphoreTest, GuardsACounterAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    int counter = 0; // guarded by the semaphore alone
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            NamedSemaphore semaphore;
            if (!semaphore.open(name_, 1, 1)) {
                ++failures;
                return;
            }
            for (int i = 0; i < kRounds; ++i) {
                if (semaphore.wait(kInfiniteMs) != NamedSemaphore::Result::Acquired) {
                    ++failures;
                    return;
                }
                const int seen = counter;
                counter = seen + 1;
                semaphore.release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST_F(NamedSemaphoreTest, ReleaseWakesAWaiter)
{
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.open(name_, 0, 1)) << semaphore.error();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        NamedSemaphore other;
        ASSERT_TRUE(other.openExisting(name_));
        other.release();
    });
    EXPECT_EQ(semaphore.wait(5000), NamedSemaphore::Result::Acquired);
    releaser.join();
}

} // namespace
} // namespace platform
