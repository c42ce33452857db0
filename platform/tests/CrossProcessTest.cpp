// Named objects between processes: a child killed while it holds the semaphore or the mutex
// does not block its parent, and events set in one process release waiters in another.
#include "platform/NamedBlock.h"
#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SharedMemory.h"
#include "platform/SharedName.h"

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

class CrossProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready_.open(readyName_, NamedEvent::Reset::Manual, false)) << ready_.error(); }
    void TearDown() override
    {
        if (child_.isStarted() && child_.exitCode() == Process::kStillActive)
            child_.terminate(-1);
        NamedEvent::remove(readyName_);
        NamedEvent::remove(name_);
        NamedMutex::remove(name_);
        NamedSemaphore::remove(name_);
        SharedMemory::remove(name_);
    }
    // Starts the helper and waits until it says it is in place.
    void startChild(const std::vector<std::string>& arguments)
    {
        ASSERT_TRUE(child_.start(test::childProgram(), arguments)) << child_.error();
        ASSERT_EQ(ready_.wait(10000), NamedEvent::Result::Signaled)
            << "the child did not get ready; exit code " << child_.exitCode();
    }

    const std::string name_ = test::uniqueName("Global\\Mill_COM");
    const std::string readyName_ = test::uniqueName("ready");
    NamedEvent ready_;
    Process child_;
};

TEST_F(CrossProcessTest, KilledHolderOfTheSemaphoreDoesNotBlockTheParent)
{
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.open(name_, 1, 1)) << semaphore.error();
    startChild({"hold-semaphore", name_, readyName_});
    EXPECT_EQ(semaphore.wait(50), NamedSemaphore::Result::Timeout) << "the child holds it";
    // Killed but not reaped yet: the parent's wait must see the zombie as gone.
    ASSERT_EQ(kill(child_.pid(), SIGKILL), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(semaphore.wait(5000), NamedSemaphore::Result::Acquired);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(child_.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child_.terminatingSignal(), SIGKILL);
    EXPECT_TRUE(semaphore.release());
    EXPECT_FALSE(semaphore.release()) << "the dead holder's unit came back once only";
}

TEST_F(CrossProcessTest, TerminatedHolderOfTheSemaphoreDoesNotBlockTheParent)
{
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.open(name_, 1, 1)) << semaphore.error();
    startChild({"hold-semaphore", name_, readyName_});
    EXPECT_TRUE(child_.terminate(-100));
    EXPECT_EQ(child_.exitCode(), -100);
    EXPECT_EQ(semaphore.wait(5000), NamedSemaphore::Result::Acquired);
}

TEST_F(CrossProcessTest, KilledHolderOfTheMutexLeavesItAbandoned)
{
    NamedMutex mutex;
    ASSERT_TRUE(mutex.open(name_)) << mutex.error();
    startChild({"hold-mutex", name_, readyName_});
    EXPECT_EQ(mutex.lock(50), NamedMutex::Result::Timeout) << "the child holds it";
    ASSERT_EQ(kill(child_.pid(), SIGKILL), 0);
    EXPECT_EQ(mutex.lock(5000), NamedMutex::Result::Abandoned);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(mutex.lock(0), NamedMutex::Result::Acquired);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(child_.wait(10000), Process::WaitResult::Exited);
}

TEST_F(CrossProcessTest, ParentWaitingOnTheMutexGetsItWhenTheHolderDies)
{
    NamedMutex mutex;
    ASSERT_TRUE(mutex.open(name_)) << mutex.error();
    startChild({"hold-mutex", name_, readyName_});
    std::thread killer([&] {
        std::this_thread::sleep_for(100ms);
        kill(child_.pid(), SIGKILL);
    });
    EXPECT_EQ(mutex.lock(10000), NamedMutex::Result::Abandoned);
    killer.join();
    EXPECT_TRUE(mutex.unlock());
}

TEST_F(CrossProcessTest, SetReleasesAWaiterInAnotherProcess)
{
    for (NamedEvent::Reset reset : {NamedEvent::Reset::Manual, NamedEvent::Reset::Auto}) {
        SCOPED_TRACE(reset == NamedEvent::Reset::Manual ? "manual" : "auto");
        NamedEvent::remove(name_);
        ready_.reset();
        NamedEvent event;
        ASSERT_TRUE(event.open(name_, reset, false)) << event.error();
        startChild({"wait-event", name_, "10000", readyName_});
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(child_.exitCode(), Process::kStillActive) << "the child waits";
        ASSERT_TRUE(event.set());
        ASSERT_EQ(child_.wait(10000), Process::WaitResult::Exited);
        EXPECT_EQ(child_.exitCode(), 0) << "released by the event";
        // A manual-reset event stays signalled; an auto-reset one was reset by the child's wait.
        EXPECT_EQ(event.wait(0),
                  reset == NamedEvent::Reset::Manual ? NamedEvent::Result::Signaled : NamedEvent::Result::Timeout);
    }
}

TEST_F(CrossProcessTest, PulseReleasesAWaiterInAnotherProcess)
{
    for (NamedEvent::Reset reset : {NamedEvent::Reset::Manual, NamedEvent::Reset::Auto}) {
        SCOPED_TRACE(reset == NamedEvent::Reset::Manual ? "manual" : "auto");
        NamedEvent::remove(name_);
        ready_.reset();
        NamedEvent event;
        ASSERT_TRUE(event.open(name_, reset, false)) << event.error();
        startChild({"wait-event", name_, "10000", readyName_});
        // The child may not be waiting yet when it says it is ready, and a pulse releases only
        // present waiters: pulse until it has been released.
        for (int i = 0; i < 200 && child_.exitCode() == Process::kStillActive; ++i) {
            ASSERT_TRUE(event.pulse());
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(child_.wait(10000), Process::WaitResult::Exited);
        EXPECT_EQ(child_.exitCode(), 0) << "released by a pulse";
        EXPECT_EQ(event.wait(0), NamedEvent::Result::Timeout) << "a pulse leaves it reset";
    }
}

TEST_F(CrossProcessTest, WaiterInAnotherProcessTimesOut)
{
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Manual, false)) << event.error();
    startChild({"wait-event", name_, "50", readyName_});
    ASSERT_EQ(child_.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child_.exitCode(), 1);
}

TEST_F(CrossProcessTest, AnObjectStaysWhileAnotherProcessHoldsItAndGoesWithTheLastCleanEnd)
{
    const std::filesystem::path file = "/dev/shm" + sharedObjectName("event", name_);
    NamedEvent event;
    ASSERT_TRUE(event.open(name_, NamedEvent::Reset::Manual, false)) << event.error();
    startChild({"wait-event", name_, "300", readyName_});
    event.close();
    EXPECT_TRUE(std::filesystem::exists(file)) << "the child still waits on it";
    ASSERT_EQ(child_.wait(10000), Process::WaitResult::Exited);
    EXPECT_EQ(child_.exitCode(), 1) << "timed out, as nobody set it";
    EXPECT_FALSE(std::filesystem::exists(file)) << "the child's clean end closed the last handle";
}

TEST_F(CrossProcessTest, ObjectsOfADeadProcessAreFreshForTheNextOpen)
{
    // The child makes the event and dies; nobody else had it open, so, as on Windows, the next
    // program to open the name gets a new object rather than the dead one's leftovers.
    NamedMutex mutex;
    ASSERT_TRUE(mutex.open(name_)) << mutex.error();
    mutex.close();
    startChild({"hold-mutex", name_, readyName_});
    ASSERT_EQ(kill(child_.pid(), SIGKILL), 0);
    ASSERT_EQ(child_.wait(10000), Process::WaitResult::Exited);
    NamedMutex again;
    EXPECT_FALSE(again.openExisting(name_));
    ASSERT_TRUE(again.open(name_)) << again.error();
    EXPECT_TRUE(again.created());
    EXPECT_EQ(again.lock(0), NamedMutex::Result::Acquired) << "fresh, not abandoned";
    EXPECT_TRUE(again.unlock());
}

// Runs `body` in a forked copy of this process, which ends there and never returns into the test.
template <typename Body> pid_t forkRunning(Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    return pid;
}

// Reaps `pid`; false, with the process killed, when it has not ended by `deadline`.
bool endsBy(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const pid_t got = waitpid(pid, nullptr, WNOHANG);
        if (got != 0)
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
}

TEST(ProcessStampTest, AnswersForProcessesThatEndWhileItLooks)
{
    // The children end and are reaped while two threads read their /proc entries: a process
    // that is gone between the open and the read is an answer, never an exception (the look
    // happens under the named objects' locks).
    std::atomic<pid_t> target{0};
    std::atomic<bool> stop{false};
    std::atomic<int> thrown{0};
    std::vector<std::thread> lookers;
    for (int i = 0; i < 2; ++i) {
        lookers.emplace_back([&] {
            while (!stop) {
                try {
                    (void)ProcessStamp{target.load(), 0}.isAlive();
                } catch (...) {
                    ++thrown;
                }
            }
        });
    }
    int aliveOnceReaped = 0;
    const auto until = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t child = forkRunning([] {});
        target = child;
        waitpid(child, nullptr, 0);
        aliveOnceReaped += ProcessStamp{child, 0}.isAlive() ? 1 : 0;
    }
    stop = true;
    for (std::thread& looker : lookers)
        looker.join();
    EXPECT_EQ(thrown.load(), 0);
    EXPECT_EQ(aliveOnceReaped, 0);
}

TEST_F(CrossProcessTest, SemaphoreAndBlockSurviveOpenersDyingAroundThem)
{
    // Processes of two threads each take the semaphore and the block behind it over and over,
    // as the progress channel does, while openers end without closing and some of the workers
    // are killed in the middle of whatever they do. Nobody may hang, and the semaphore's one
    // unit must survive them all.
    struct Shared {
        std::atomic<bool> stop{false};
        std::atomic<long> accesses{0};
    };
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared;
    const std::string blockName = name_ + " block";
    // Held open throughout, so that the semaphore is never handed out fresh and its count at
    // the end is the one that went through it all.
    NamedSemaphore kept;
    ASSERT_TRUE(kept.open(name_, 1, 1)) << kept.error();
    const auto worker = [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&] {
                // Catches as a program that reports a failed step and goes on: whatever is
                // thrown inside the named objects must unwind without leaving a lock held.
                while (!shared->stop) {
                    try {
                        NamedSemaphore semaphore;
                        if (!semaphore.openExisting(name_) && !semaphore.open(name_, 1, 1))
                            continue;
                        const bool held = semaphore.wait(2000) == NamedSemaphore::Result::Acquired;
                        SharedMemory block;
                        if (held && block.open(blockName, 64))
                            ++shared->accesses;
                        block.close();
                        if (held)
                            semaphore.release();
                    } catch (const std::exception&) {
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    };
    constexpr int kWorkers = 4;
    std::vector<pid_t> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.push_back(forkRunning(worker));
    bool openerHung = false;
    const auto until = std::chrono::steady_clock::now() + 2s;
    for (int round = 1; std::chrono::steady_clock::now() < until && !openerHung; ++round) {
        const pid_t opener = forkRunning([&] {
            NamedSemaphore semaphore;
            (void)semaphore.open(name_, 1, 1);
            _exit(0); // without closing, as a program that crashes
        });
        openerHung = !endsBy(opener, std::chrono::steady_clock::now() + 10s);
        if (round % 40 == 0) {
            pid_t& victim = workers[(round / 40) % kWorkers];
            kill(victim, SIGKILL);
            waitpid(victim, nullptr, 0);
            victim = forkRunning(worker);
        }
    }
    shared->stop = true;
    int hung = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (pid_t pid : workers)
        hung += endsBy(pid, deadline) ? 0 : 1;
    EXPECT_FALSE(openerHung);
    EXPECT_EQ(hung, 0) << "workers did not end within 10 s of being asked";
    EXPECT_GT(shared->accesses.load(), 0);
    munmap(memory, sizeof(Shared));
    EXPECT_EQ(kept.wait(5000), NamedSemaphore::Result::Acquired) << "the units of the killed holders came back";
    EXPECT_TRUE(kept.release());
    SharedMemory::remove(blockName);
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST(RegistryAcrossProcessesTest, TwoWritersOfOneHiveLoseNothing)
{
    constexpr int kWrites = 300;
    const test::ScopedDataFolders folders; // the children inherit the environment
    Process first;
    Process second;
    ASSERT_TRUE(first.start(test::childProgram(), {"hive-write", "first", std::to_string(kWrites)})) << first.error();
    ASSERT_TRUE(second.start(test::childProgram(), {"hive-write", "second", std::to_string(kWrites)}))
        << second.error();
    ASSERT_EQ(first.wait(120000), Process::WaitResult::Exited);
    ASSERT_EQ(second.wait(120000), Process::WaitResult::Exited);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);

    Registry registry;
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry.values(Hive::CurrentUser, "Software\\Velmor Corporation\\Race", values), RegistryStatus::Ok)
        << registry.lastError();
    EXPECT_EQ(values.size(), 2u * kWrites);
    for (const char* prefix : {"first", "second"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::uint32_t value = 0;
            ASSERT_EQ(registry.getDword(Hive::CurrentUser, "Software\\Velmor Corporation\\Race",
                                        prefix + std::to_string(i), value),
                      RegistryStatus::Ok)
                << prefix << i;
            EXPECT_EQ(value, static_cast<std::uint32_t>(i));
        }
    }
}

} // namespace
} // namespace platform
