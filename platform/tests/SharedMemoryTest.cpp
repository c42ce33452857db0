// Named shared memory within one process: create, join, sizes, freshness and removal, and
// the names of every kind of named object leaving /dev/shm with their last handle.
#include "platform/SharedMemory.h"

#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedName.h"

#include "TestSupport.h"

#include "SlowBuild.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// Opens blocks through several handles on one name and checks who created them, what bytes they
// show and when the file in /dev/shm goes away. Where a test needs a file that outlives its owner,
// or a lock held by another process, it forks a child that ends without running destructors or is
// killed. The last handle to close normally removes the name, so handle scopes and the order of
// opens matter in each test. One test puts mutexes, events and semaphores through the same open
// and close sequence as blocks.
class SharedMemoryTest : public ::testing::Test {
protected:
    // Clears the name when a test stopped half-way or left a file without an owner. The result is
    // ignored, since the last handle has often removed the name already and remove then returns
    // false.
    void TearDown() override { SharedMemory::remove(name_); }
    // The test framework builds a new fixture for each test, so each asks for a name of its own;
    // /dev/shm is shared by all processes of the machine.
    const std::string name_ = test::uniqueName("TAVCommon_Mem");
};

TEST_F(SharedMemoryTest, CreateThenJoinSeesTheSameBytes)
{
    SharedMemory first;
    ASSERT_TRUE(first.open(name_, 1036)) << first.error();
    EXPECT_TRUE(first.created());
    // The size is the one asked for, not rounded up to a whole page.
    ASSERT_EQ(first.size(), 1036u);
    const auto* bytes = static_cast<const unsigned char*>(first.data());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "a new block is zero-filled";
    std::memcpy(first.data(), "progress", 8);

    SharedMemory second;
    ASSERT_TRUE(second.open(name_, 1036)) << second.error();
    EXPECT_FALSE(second.created());
    // Each handle has its own mapping, so the equal bytes below come from shared memory and not
    // from one pointer handed out twice.
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(std::memcmp(second.data(), "progress", 8), 0);

    SharedMemory third;
    // No size is passed here: the handle takes the 1036 from the block itself.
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
    // The 16-byte block is still held by small, so it can be neither enlarged nor replaced, and
    // the request for 4096 must fail. Asking for less is fine, but the handle then reports the
    // real size, 16 and not 8.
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
        // A non-zero fill, so that a reused block would show in the check of the first byte at the
        // end.
        std::memset(first.data(), 0x5A, 64);
    }
    // With every handle gone the next open makes a fresh block, as the last CloseHandle would
    // have destroyed it on Windows.
    SharedMemory again;
    // This has to come before open, which would create the block and hide whether the old name was
    // gone.
    EXPECT_FALSE(again.openExisting(name_));
    ASSERT_TRUE(again.open(name_, 64)) << again.error();
    EXPECT_TRUE(again.created());
    EXPECT_EQ(static_cast<const unsigned char*>(again.data())[0], 0);
}

TEST_F(SharedMemoryTest, ALingeringSmallerBlockIsMadeAnewAtTheSizeAsked)
{
    // As left by a program whose layout was smaller, which ended without closing it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SharedMemory old;
        if (!old.open(name_, 16))
            _exit(1);
        std::memset(old.data(), 0x5A, 16);
        _exit(0); // no destructors: the file stays behind
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Confirms the setup: without the leftover file the open below would be an ordinary creation.
    // Unlike a small block that is still held, this one belongs to a process that has ended, so
    // asking for 4096 replaces it instead of failing.
    ASSERT_TRUE(std::filesystem::exists("/dev/shm" + sharedObjectName("mem", name_)));
    SharedMemory again;
    ASSERT_TRUE(again.open(name_, 4096)) << again.error();
    EXPECT_TRUE(again.created());
    ASSERT_EQ(again.size(), 4096u);
    const auto* bytes = static_cast<const unsigned char*>(again.data());
    for (std::size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // The four bytes land at 4090 to 4093, far beyond the old 16, so the new size has to be really
    // backed by the file for the second handle to read them.
    std::memcpy(static_cast<char*>(again.data()) + 4090, "tail", 4);

    SharedMemory joined;
    ASSERT_TRUE(joined.open(name_, 4096)) << joined.error();
    EXPECT_FALSE(joined.created());
    EXPECT_EQ(std::memcmp(static_cast<const char*>(joined.data()) + 4090, "tail", 4), 0);
}

// The file of the block under test in /dev/shm.
std::filesystem::path blockFile(const std::string& name)
{
    // sharedObjectName returns a name that starts with a slash, so joining the strings gives a
    // full path. The kind must be the one SharedMemory itself uses.
    return "/dev/shm" + sharedObjectName("mem", name);
}

TEST_F(SharedMemoryTest, ABlockThatCannotBeOursIsReplacedByItsMaker)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a header of garbage",
         [](const std::string& name) {
             std::ofstream out(blockFile(name), std::ios::binary);
             // A fixed pattern, the same on every run: it starts with 11, 48, 85 and repeats after
             // 256 bytes.
             for (int i = 0; i < 8192; ++i)
                 out.put(static_cast<char>((i * 37 + 11) & 0xff));
         }},
        {"a block cut shorter than its header says",
         [](const std::string& name) {
             const pid_t child = fork();
             if (child == 0) {
                 SharedMemory left;
                 _exit(left.open(name, 64 * 1024) ? 0 : 1); // no destructors: the file stays
             }
             int status = 0;
             waitpid(child, &status, 0);
             // The header still promises 65536 bytes while the file has only 4196. Touching mapped
             // pages beyond the end of the file raises SIGBUS, so an opener has to compare the two
             // sizes before it uses the payload.
             std::filesystem::resize_file(blockFile(name), 4096 + 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that each plant starts without a file.
        SharedMemory::remove(name_);
        c.plant(name_);
        std::filesystem::permissions(blockFile(name_),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // A client that only joins says so at once and leaves the file to its maker.
        const auto started = std::chrono::steady_clock::now();
        SharedMemory client;
        EXPECT_FALSE(client.openExisting(name_));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << client.error();
        EXPECT_TRUE(std::filesystem::exists(blockFile(name_)));
        // The maker, started again, makes the block anew where it failed on every start.
        SharedMemory maker;
        ASSERT_TRUE(maker.open(name_, 1036)) << maker.error();
        EXPECT_TRUE(maker.created());
        const auto* bytes = static_cast<const unsigned char*>(maker.data());
        EXPECT_TRUE(std::all_of(bytes, bytes + maker.size(), [](unsigned char b) { return b == 0; }));
        // Joins while maker is still open, which shows that the rebuilt block has a header other
        // openers accept.
        SharedMemory joined;
        EXPECT_TRUE(joined.openExisting(name_)) << joined.error();
    }
}

TEST_F(SharedMemoryTest, AHeaderLockThatIsNeverLetGoHoldsNoOpenOrCloseForEver)
{
    SharedMemory block;
    ASSERT_TRUE(block.open(name_, 64)) << block.error();
    // A live process takes the header's lock (after the state, pid, version, spare word and
    // payload size) and keeps it, as a hung one would.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open(blockFile(name_).c_str(), O_RDWR);
        // The child maps the file itself and reaches the mutex at byte offset 24, past the fields
        // named above. That offset repeats the header's layout, so a change to those fields must
        // be made here too.
        void* mapping = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapping == MAP_FAILED ||
            pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(mapping) + 24)) != 0)
            _exit(1);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    // The byte is sent only after the lock is taken, so both calls below are sure to meet a held
    // lock.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    SharedMemory second;
    // The open and the close each run on a thread of their own, so that a call that hangs shows as
    // a missed bound instead of stopping the test here.
    auto opened = std::async(std::launch::async, [&] { return second.open(name_, 64); });
    const auto closed = std::async(std::launch::async, [&] { block.close(); });
    // 30 seconds, or 150 in an address sanitizer build, where the factor is 5.
    const auto bound = std::chrono::milliseconds(test::slowBuildMs(30000));
    // Both outcomes are noted before the holder is killed and checked only afterwards. A failed
    // assertion in between would leave the holder alive, and the destructors of these futures wait
    // for their threads.
    const bool openEnded = opened.wait_for(bound) == std::future_status::ready;
    const bool closeEnded = closed.wait_for(bound) == std::future_status::ready;
    // Ended, the holder lets its robust lock go, and a hung wait ends with it.
    kill(holder, SIGKILL);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(openEnded);
    EXPECT_TRUE(closeEnded);
    // get() also waits for the thread to finish, so reading the error of second afterwards is no
    // data race.
    EXPECT_FALSE(opened.get());
    EXPECT_NE(second.error().find("does not let it go"), std::string::npos) << second.error();
}

TEST_F(SharedMemoryTest, MovedHandleKeepsTheBlock)
{
    SharedMemory first;
    ASSERT_TRUE(first.open(name_, 32)) << first.error();
    SharedMemory moved = std::move(first);
    EXPECT_FALSE(first.isOpen()); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    ASSERT_TRUE(moved.isOpen());
    static_cast<char*>(moved.data())[0] = 'x';
    SharedMemory other;
    // Joining by name works only if the move left the block open in moved and did not release it
    // through first.
    ASSERT_TRUE(other.openExisting(name_)) << other.error();
    EXPECT_EQ(static_cast<const char*>(other.data())[0], 'x');
}

TEST_F(SharedMemoryTest, EveryKindOfNamedObjectLeavesWithItsLastHandle)
{
    // Two handles of one name, as two parts of a program (or two programs) hold it: the first
    // close keeps the object, the last one takes its name out of /dev/shm.
    struct Handles {
        std::function<bool()> openFirst;
        std::function<bool()> openSecond;
        std::function<void()> closeFirst;
        std::function<void()> closeSecond;
    };
    struct Case {
        const char* kind;
        std::function<Handles()> make;
    };
    // The functions in Handles refer to these pairs and to name by reference and run after make
    // has returned, so all of them have to be declared outside the cases.
    std::pair<NamedMutex, NamedMutex> mutexes;
    std::pair<NamedEvent, NamedEvent> events;
    std::pair<NamedSemaphore, NamedSemaphore> semaphores;
    std::pair<SharedMemory, SharedMemory> blocks;
    const std::string name = name_;
    const Case cases[] = {
        {"mutex",
         [&] {
             return Handles{[&] { return mutexes.first.open(name); }, [&] { return mutexes.second.open(name); },
                            [&] { mutexes.first.close(); }, [&] { mutexes.second.close(); }};
         }},
        {"event",
         [&] {
             return Handles{[&] { return events.first.open(name, NamedEvent::Reset::Manual, true); },
                            [&] { return events.second.openExisting(name); }, [&] { events.first.close(); },
                            [&] { events.second.close(); }};
         }},
        {"sem",
         [&] {
             return Handles{[&] { return semaphores.first.open(name, 1, 1); },
                            [&] { return semaphores.second.openExisting(name); }, [&] { semaphores.first.close(); },
                            [&] { semaphores.second.close(); }};
         }},
        {"mem",
         [&] {
             return Handles{[&] { return blocks.first.open(name, 64); }, [&] { return blocks.second.open(name, 64); },
                            [&] { blocks.first.close(); }, [&] { blocks.second.close(); }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The kind is a label and also part of the file name, so it must match the word each class
        // passes for its own objects.
        const std::filesystem::path file = "/dev/shm" + sharedObjectName(c.kind, name);
        Handles handles = c.make();
        ASSERT_TRUE(handles.openFirst());
        ASSERT_TRUE(handles.openSecond());
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        handles.closeFirst();
        EXPECT_TRUE(std::filesystem::exists(file)) << "still held";
        handles.closeSecond();
        EXPECT_FALSE(std::filesystem::exists(file)) << "the last handle took the name with it";
        // The name works as before: a new object, made afresh.
        ASSERT_TRUE(handles.openFirst());
        EXPECT_TRUE(std::filesystem::exists(file));
        handles.closeFirst();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(SharedMemoryTest, HostileNameStaysInsideDevShm)
{
    // Put after /dev/shm/ as it stands, this would climb two folders to the root and lead into
    // /tmp.
    const std::string hostile = "../../tmp/" + name_ + "/..";
    SharedMemory memory;
    ASSERT_TRUE(memory.open(hostile, 8)) << memory.error();
    EXPECT_FALSE(std::filesystem::exists("/tmp/" + name_));
    // TearDown removes only name_, so this name is removed here. The first call succeeds although
    // memory is still open; the second finds nothing left.
    EXPECT_TRUE(SharedMemory::remove(hostile));
    EXPECT_FALSE(SharedMemory::remove(hostile));
}

} // namespace
} // namespace platform
