// Named events within one process: manual and auto reset, pulse, time-outs.
#include "platform/NamedEvent.h"

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <memory>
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
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Manual, /*initiallySignaled=*/true)) << event.error();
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
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Auto, /*initiallySignaled=*/false)) << event.error();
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

// Waits until `done` holds; false when it never does.
template <typename Condition> bool eventually(Condition done)
{
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(NamedEventTest, PulseReleasesPresentWaitersAndLeavesItReset)
{
    for (NamedEvent::Reset reset : {NamedEvent::Reset::Manual, NamedEvent::Reset::Auto}) {
        SCOPED_TRACE(reset == NamedEvent::Reset::Manual ? "manual" : "auto");
        NamedEvent::remove(name_);
        NamedEvent event;
        ASSERT_TRUE(event.open(name_, reset, false));
        std::atomic<int> released{0};
        std::vector<std::jthread> waiters;
        // A failed check below must not leave them waiting.
        const auto releaseAll = [&](void*) {
            for (int i = 0; i < 3; ++i)
                event.set();
        };
        const std::unique_ptr<void, decltype(releaseAll)> onExit(&released, releaseAll);
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                NamedEvent same;
                ASSERT_TRUE(same.openExisting(name_));
                if (same.wait(60000) == NamedEvent::Result::Signaled)
                    ++released;
            });
        // The pulse must find all three waiting.
        ASSERT_TRUE(eventually([&] { return event.waiters() == 3; }));
        event.pulse();
        if (reset == NamedEvent::Reset::Manual) {
            for (std::jthread& waiter : waiters)
                waiter.join();
            EXPECT_EQ(released.load(), 3);
            EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout) << "a pulse leaves it reset";
        } else {
            // One goes; the other two keep waiting, each for a set of its own. Had the pulse
            // released more than one, a set would find nobody and stay signalled.
            ASSERT_TRUE(eventually([&] { return released == 1 && event.waiters() == 2; }));
            EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout) << "a pulse leaves it reset";
            event.set();
            ASSERT_TRUE(eventually([&] { return released == 2 && event.waiters() == 1; }));
            event.set();
            for (std::jthread& waiter : waiters)
                waiter.join();
            EXPECT_EQ(released.load(), 3);
            EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout);
        }
        EXPECT_EQ(event.waiters(), 0u);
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
