// Named events within one process: manual and auto reset, pulse, time-outs.
#include "platform/NamedEvent.h"

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

class NamedEventTest : public ::testing::Test {
protected:
    void TearDown() override { NamedEvent::remove(name_); }
    const std::string name_ = test::uniqueName("ENABLE-DND");
};

TEST_F(NamedEventTest, ManualResetStaysSignalled)
{
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Manual, /*initiallySignaled=*/true))
        << event.error();
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Signaled);
    EXPECT_EQ(event.wait(1), NamedEvent::Result::Signaled);
    EXPECT_TRUE(event.reset());
    EXPECT_EQ(event.wait(1), NamedEvent::Result::Timeout);
    EXPECT_TRUE(event.set());
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Signaled);
}

TEST_F(NamedEventTest, AutoResetReleasesOneWait)
{
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Auto, /*initiallySignaled=*/false))
        << event.error();
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout);
    EXPECT_TRUE(event.set());
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Signaled);
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout);
}

TEST_F(NamedEventTest, ExistingEventKeepsItsKindAndState)
{
    NamedEvent first;
    ASSERT_TRUE(first.open(name_, NamedEvent::Reset::Manual, /*initiallySignaled=*/false));
    NamedEvent second;
    ASSERT_TRUE(second.open(name_, NamedEvent::Reset::Auto, /*initiallySignaled=*/true));
    EXPECT_FALSE(second.created());
    EXPECT_EQ(second.wait(0), NamedEvent::Result::Timeout);
    first.set();
    EXPECT_EQ(second.wait(0), NamedEvent::Result::Signaled);
    EXPECT_EQ(second.wait(0), NamedEvent::Result::Signaled) << "still manual reset";
}

TEST_F(NamedEventTest, SetWakesEveryWaiterOfAManualEvent)
{
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Manual, false));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            NamedEvent same;
            ASSERT_TRUE(same.openExisting(name_));
            if (same.wait(5000) == NamedEvent::Result::Signaled)
                ++released;
        });
    std::this_thread::sleep_for(50ms);
    event.set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 3);
}

TEST_F(NamedEventTest, SetWakesOneWaiterOfAnAutoEvent)
{
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Auto, false));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            NamedEvent same;
            ASSERT_TRUE(same.openExisting(name_));
            if (same.wait(300) == NamedEvent::Result::Signaled)
                ++released;
        });
    std::this_thread::sleep_for(50ms);
    event.set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout);
}

TEST_F(NamedEventTest, PulseReleasesPresentWaitersAndLeavesItReset)
{
    for (NamedEvent::Reset reset : {NamedEvent::Reset::Manual, NamedEvent::Reset::Auto}) {
        SCOPED_TRACE(reset == NamedEvent::Reset::Manual ? "manual" : "auto");
        NamedEvent::remove(name_);
        NamedEvent event;
        ASSERT_TRUE(event.open(name_, reset, false));
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                NamedEvent same;
                ASSERT_TRUE(same.openExisting(name_));
                if (same.wait(400) == NamedEvent::Result::Signaled)
                    ++released;
            });
        std::this_thread::sleep_for(100ms);
        event.pulse();
        for (std::thread& waiter : waiters)
            waiter.join();
        EXPECT_EQ(released.load(), reset == NamedEvent::Reset::Manual ? 3 : 1);
        EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout) << "a pulse leaves it reset";
    }
}

TEST_F(NamedEventTest, PulseWithNobodyWaitingDoesNothing)
{
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Auto, false));
    event.pulse();
    EXPECT_EQ(event.wait(20), NamedEvent::Result::Timeout);
}

TEST_F(NamedEventTest, ClosedEventFails)
{
    NamedEvent event;
    EXPECT_EQ(event.wait(0), NamedEvent::Result::Failed);
    EXPECT_FALSE(event.set());
    EXPECT_FALSE(event.reset());
    EXPECT_FALSE(event.pulse());
}

} // namespace
} // namespace platform
