// Sharing out a kernel call: every item is worked exactly once on no more threads than asked
// for, also when calls follow each other quickly, nest, or come from several threads at once, and
// beside a second caller's calls.
#include "core/engine/IofParallel.h"

#include "core/engine/IofFirstTouchAllocator.h"
#include "core/engine/IofMeshModel.h"
#include "platform/tests/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// Runs one call over `count` items; the times each item was worked and the threads that took part.
struct Visit {
    std::vector<int> hits;
    std::set<std::thread::id> threads;

    void run(int threadCount, int count, int grain)
    {
        hits.assign(static_cast<std::size_t>(count), 0);
        threads.clear();
        std::mutex lock;
        IofParallelFor(threadCount, count, grain, [&](int b, int e) {
            {
                std::lock_guard<std::mutex> guard(lock);
                threads.insert(std::this_thread::get_id());
            }
            for (int k = b; k < e; ++k)
                ++hits[static_cast<std::size_t>(k)];
        });
    }

    bool eachOnce() const
    {
        for (int h : hits)
            if (h != 1)
                return false;
        return true;
    }
};

} // namespace

TEST(IofParallelTest, EveryItemOnceOnAtMostTheThreadsAskedFor)
{
    const struct {
        int threads, count, grain;
    } cases[] = {{1, 100, 1}, {4, 1000, 7}, {15, 5000, 16}, {8, 3, 1}, {3, 0, 4}, {30, 20000, 1}, {2, 10, 10}};
    Visit v;
    // Many calls in a row: the workers wait between calls and must be woken for every one.
    for (int round = 0; round < 50; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " items, grain " << c.grain);
            v.run(c.threads, c.count, c.grain);
            ASSERT_TRUE(v.eachOnce());
            ASSERT_LE(static_cast<int>(v.threads.size()), c.threads);
        }
}

TEST(IofParallelTest, NestedAndConcurrentCallsEachFinishTheirItems)
{
    // A call made inside another's items, and calls from several threads at once: the workers
    // serve one call; the others start threads of their own and still finish every item.
    constexpr int kOuter = 40, kInner = 300;
    std::vector<std::vector<int>> inner(kOuter, std::vector<int>(kInner, 0));
    IofParallelFor(6, kOuter, 1, [&](int b, int e) {
        for (int k = b; k < e; ++k)
            IofParallelFor(3, kInner, 8, [&](int i0, int i1) {
                for (int i = i0; i < i1; ++i)
                    ++inner[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
            });
    });
    for (const auto& row : inner)
        for (int h : row)
            ASSERT_EQ(h, 1);

    std::vector<Visit> visits(4);
    std::vector<std::thread> callers;
    for (Visit& v : visits)
        callers.emplace_back([&v] {
            for (int round = 0; round < 30; ++round) {
                v.run(5, 4000, 3);
                if (!v.eachOnce())
                    return;
            }
        });
    for (std::thread& t : callers)
        t.join();
    for (const Visit& v : visits)
        EXPECT_TRUE(v.eachOnce());
}

// The pieces a call hands out are the same on any number of threads, so a caller that keeps one
// result per piece and joins them in order gets the same whatever the machine.
TEST(IofParallelTest, PiecesAreTheSameOnAnyNumberOfThreads)
{
    constexpr int kCount = 1001, kGrain = 7;
    std::vector<std::pair<int, int>> expected;
    for (int b = 0; b < kCount; b += kGrain)
        expected.emplace_back(b, std::min(kCount, b + kGrain));
    for (const int threads : {2, 3, 8, 15, 40}) {
        SCOPED_TRACE(threads);
        std::mutex lock;
        std::vector<std::pair<int, int>> seen;
        IofParallelFor(threads, kCount, kGrain, [&](int b, int e) {
            std::lock_guard<std::mutex> guard(lock);
            seen.emplace_back(b, e);
        });
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected);
    }
}

// A range taken from the front by its owner and halved from the back by others: each take
// gives what it says, a half is refused below the least asked for, and under threads that take
// at once (thieves taking from each other's halves too) every item is taken exactly once.
TEST(IofParallelTest, ASharedRangeGivesEveryItemOnce)
{
    IofSharedRange range;
    range.reset(3, 10);
    EXPECT_EQ(range.takeFront(2), std::make_pair(3, 5));
    EXPECT_EQ(range.takeBackHalf(2), std::make_pair(8, 10)); // 5 left: the front keeps 3
    EXPECT_EQ(range.left(), 3);
    const auto empty = [](std::pair<int, int> r) { return r.first == r.second; };
    EXPECT_TRUE(empty(range.takeBackHalf(4))); // 3 left, 4 asked for
    EXPECT_EQ(range.takeFront(100), std::make_pair(5, 8));
    EXPECT_TRUE(empty(range.takeFront(1)));
    EXPECT_TRUE(empty(range.takeBackHalf(2)));
    EXPECT_EQ(range.left(), 0);

    constexpr int kItems = 200000, kThieves = 6, kRanges = 64;
    std::vector<std::atomic<int>> hits(kItems);
    IofSharedRange ranges[kRanges];
    ranges[0].reset(0, kItems);
    std::atomic<int> used{1};
    const auto drain = [&](IofSharedRange& r) {
        for (std::pair<int, int> some; (some = r.takeFront(3)).first < some.second;)
            for (int i = some.first; i < some.second; ++i)
                hits[static_cast<std::size_t>(i)].fetch_add(1);
    };
    std::vector<std::thread> thieves;
    for (int t = 0; t < kThieves; ++t)
        thieves.emplace_back([&] {
            for (int k; (k = used.fetch_add(1)) < kRanges;) {
                const auto [from, to] = ranges[k % 4].takeBackHalf(2);
                ranges[k].reset(from, to);
                drain(ranges[k]);
            }
        });
    drain(ranges[0]);
    for (std::thread& t : thieves)
        t.join();
    int wrong = 0;
    for (const std::atomic<int>& h : hits)
        wrong += h.load() != 1;
    EXPECT_EQ(wrong, 0);
}

// A piece that throws, on the calling thread or on a worker, reaches the caller with its
// exception once the other threads are out; no piece starts twice, the pieces after it are not
// all started, and the workers serve the next call.
TEST(IofParallelTest, AnExceptionInAPieceReachesTheCaller)
{
    constexpr int kCount = 20000;
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool onCaller : {true, false}) {
        SCOPED_TRACE(onCaller ? "thrown on the calling thread" : "thrown on a worker");
        std::vector<std::atomic<int>> hits(kCount);
        std::atomic<bool> thrown{false};
        std::atomic<int> started{0};
        try {
            IofParallelFor(8, kCount, 1, [&](int b, int e) {
                started.fetch_add(1);
                for (int k = b; k < e; ++k)
                    hits[static_cast<std::size_t>(k)].fetch_add(1);
                if (b >= 100 && (std::this_thread::get_id() == caller) == onCaller && !thrown.exchange(true))
                    throw std::runtime_error("piece failed");
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "piece failed");
        }
        if (!thrown)
            continue; // the workers were all late: nothing to judge
        EXPECT_LT(started.load(), kCount);
        for (const std::atomic<int>& h : hits)
            ASSERT_LE(h.load(), 1);
        Visit v;
        v.run(8, 5000, 3);
        EXPECT_TRUE(v.eachOnce());
    }
}

// Where the system refuses a thread (here: no room left for a thread's stack), the calls still
// work every item once, on the threads there are: the workers' first call, a later call that
// wants more workers than were started, and a call nested inside a piece (the workers are busy,
// so it starts threads of its own). Each case runs in a child process of its own, under the limit.
#if !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define IOF_TEST_ADDRESS_LIMIT 1
#endif
#else
#define IOF_TEST_ADDRESS_LIMIT 1
#endif
#endif

#ifdef IOF_TEST_ADDRESS_LIMIT
/// Exits 0 when `call` worked every item of a call over `count` items once, 1 when not, 2 when
/// the call threw.
template <class Call> [[noreturn]] void exitWithVisit(int count, Call&& call)
{
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count));
    try {
        call([&](int b, int e) {
            for (int k = b; k < e; ++k)
                hits[static_cast<std::size_t>(k)].fetch_add(1);
        });
    } catch (...) {
        std::_Exit(2);
    }
    for (const std::atomic<int>& h : hits)
        if (h.load() != 1)
            std::_Exit(1);
    std::_Exit(0);
}

TEST(IofParallelTest, RefusedThreadsLeaveTheWorkToTheThreadsThereAre)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kCount = 4000;
    const auto plain = [](auto&& f) { IofParallelFor(8, kCount, 7, f); };
    const auto nested = [](auto&& f) {
        IofParallelFor(4, 8, 1, [&](int b, int e) {
            for (int k = b; k < e; ++k)
                IofParallelFor(4, kCount / 8, 5,
                               [&](int b2, int e2) { f(k * (kCount / 8) + b2, k * (kCount / 8) + e2); });
        });
    };
    const struct {
        const char* what;
        int warmThreads; // a call before the limit: its threads less one workers started
        bool nested;
    } cases[] = {{"the workers' first call", 0, false},
                 {"a call that wants more workers than were started", 3, false},
                 {"a call nested inside a piece", 4, true}};
    for (const int roomMb : {1, 12})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << roomMb << " MB left");
            EXPECT_EXIT(
                {
                    if (c.warmThreads > 0) {
                        Visit warm;
                        warm.run(c.warmThreads, kCount, 7);
                    }
                    if (!platform::test::leaveAddressSpace(roomMb))
                        std::_Exit(4);
                    if (c.nested)
                        exitWithVisit(kCount, nested);
                    exitWithVisit(kCount, plain);
                },
                testing::ExitedWithCode(0), "");
        }
}
#endif

namespace {

/// Counts each item's visits from any thread.
struct Hits {
    explicit Hits(int count) : hits(static_cast<std::size_t>(count)) { }
    std::vector<std::atomic<int>> hits;
    void add(int b, int e)
    {
        for (int k = b; k < e; ++k)
            hits[static_cast<std::size_t>(k)].fetch_add(1);
    }
    bool eachOnce() const
    {
        return std::all_of(hits.begin(), hits.end(), [](const std::atomic<int>& h) { return h.load() == 1; });
    }
};

/// Waits up to ten seconds for `ready`.
template <class Ready> bool waitFor(Ready&& ready)
{
    for (int k = 0; k < 10000 && !ready(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ready();
}

} // namespace

// Every worker and the second caller held inside pieces of the second caller's that wait for the
// first caller's call: that call is done by its caller alone and does not wait for them.
TEST(IofParallelTest, ASecondCallerHoldsNoWorkerTheFirstWaitsFor)
{
    constexpr int kThreads = 8, kHeld = kThreads, kSecond = 64, kFirst = 500;
    Visit warm; // the workers are started by a first call
    warm.run(kThreads, kFirst, 1);
    std::atomic<bool> firstDone{false};
    std::atomic<int> held{0};
    Hits second(kSecond), first(kFirst);
    std::thread caller([&] {
        const IofSecondCaller beside;
        IofParallelFor(kThreads, kSecond, 1, [&](int b, int e) {
            for (int k = b; k < e; ++k) {
                if (k < kHeld) {
                    held.fetch_add(1);
                    firstDone.wait(false);
                }
                second.add(k, k + 1);
            }
        });
    });
    const bool allHeld = waitFor([&] { return held.load() == kHeld; });
    IofParallelFor(kThreads, kFirst, 1, [&](int b, int e) { first.add(b, e); });
    firstDone.store(true);
    firstDone.notify_all();
    caller.join();
    EXPECT_TRUE(allHeld) << held.load() << " pieces held";
    EXPECT_TRUE(first.eachOnce());
    EXPECT_TRUE(second.eachOnce());
}

// Calls of both callers at once, the second's with calls nested in its pieces: every piece of
// each once, and the workers go over to the first caller's calls between the second's pieces.
TEST(IofParallelTest, BothCallersCallsFinishEveryPieceOnce)
{
    constexpr int kThreads = 8, kSecond = 3000, kNested = 40, kFirst = 200, kRounds = 20;
    Visit warm;
    warm.run(kThreads, kFirst, 1);
    Hits second(kSecond), nested(kSecond / 100 * kNested);
    std::thread caller([&] {
        const IofSecondCaller beside;
        IofParallelFor(kThreads, kSecond, 1, [&](int b, int e) {
            for (int k = b; k < e; ++k) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                if (k % 100 == 0)
                    IofParallelFor(4, kNested, 3,
                                   [&](int b2, int e2) { nested.add(k / 100 * kNested + b2, k / 100 * kNested + e2); });
                second.add(k, k + 1);
            }
        });
    });
    std::set<std::thread::id> firstThreads;
    std::mutex lock;
    bool eachOnce = true;
    for (int round = 0; round < kRounds; ++round) {
        Hits first(kFirst);
        IofParallelFor(kThreads, kFirst, 1, [&](int b, int e) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                firstThreads.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            first.add(b, e);
        });
        eachOnce = eachOnce && first.eachOnce();
    }
    caller.join();
    EXPECT_TRUE(eachOnce);
    EXPECT_TRUE(second.eachOnce());
    EXPECT_TRUE(nested.eachOnce());
    EXPECT_GT(firstThreads.size(), 1u);
}

// Sharing out with nothing to do, one item, or fewer items than threads.
TEST(IofParallelTest, SmallCallsRunEveryItemOnce)
{
    const struct {
        int threads, count, grain;
    } cases[] = {{15, 0, 1}, {15, 1, 1}, {15, 14, 1}, {15, 16, 8}, {1, 5, 100}};
    Visit v;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " items, grain " << c.grain);
        v.run(c.threads, c.count, c.grain);
        EXPECT_TRUE(v.eachOnce());
    }
}

// Touching the pages of a block writes inside it only, whatever its length and its place
// within a page, and a block touched while the workers serve a call is left alone.
TEST(IofParallelTest, TouchingPagesStaysInsideTheBlock)
{
    constexpr std::size_t kGuard = 4096;
    for (const std::size_t bytes : {std::size_t{100}, std::size_t{5 << 20} + 4093, std::size_t{9 << 20} + 1}) {
        SCOPED_TRACE(bytes);
        std::vector<unsigned char> memory(bytes + 2 * kGuard + 7, 0xAB);
        unsigned char* const block = memory.data() + kGuard + 7;
        IofTouchPages(block, bytes);
        for (std::size_t k = 0; k < kGuard + 7; ++k)
            ASSERT_EQ(memory[k], 0xAB) << k;
        for (std::size_t k = 0; k < kGuard; ++k)
            ASSERT_EQ(block[bytes + k], 0xAB) << k;
        // A touched block has every page written, the first and the last included.
        if (bytes >= std::size_t{4 << 20}) {
            const auto lead = reinterpret_cast<std::uintptr_t>(block) % 4096;
            for (std::size_t page = 0; page * 4096 < bytes + lead; ++page) {
                const std::size_t from = page == 0 ? 0 : page * 4096 - lead;
                const std::size_t to = std::min(bytes, (page + 1) * 4096 - lead);
                ASSERT_TRUE(std::find(block + from, block + to, 0) != block + to) << "page " << page;
            }
        }
    }
    std::vector<unsigned char> inner(std::size_t{8 << 20}, 0xAB);
    IofParallelFor(4, 4, 1, [&](int b, int) {
        if (b == 0)
            IofTouchPages(inner.data(), inner.size());
    });
    EXPECT_EQ(inner[0], 0xAB);
}

// A block's list grown on the workers holds what one resize on one thread makes: the elements
// it had, then new ones as their type makes them; and a later resize still makes its own.
TEST(IofParallelTest, ResizingOnCoresMakesTheElementsResizeMakes)
{
    IofMeshList<IofMeshBox> boxes(3);
    boxes[1].v[0] = 7.0f;
    IofResizeOnCores(boxes, 200000, 8);
    ASSERT_EQ(boxes.size(), 200000u);
    EXPECT_EQ(boxes[1].v[0], 7.0f);
    const IofMeshBox fresh;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (k != 1) {
            ASSERT_TRUE(std::equal(std::begin(boxes[k].v), std::end(boxes[k].v), std::begin(fresh.v))) << k;
        }
    }
    IofMeshList<IofMeshIndex> refs(10, 5);
    IofResizeOnCores(refs, 4, 8);
    EXPECT_EQ(refs, IofMeshList<IofMeshIndex>(4, 5));
    refs.resize(40000);
    EXPECT_EQ(refs[39999], 0u);
}

// Lists given their room together: a list with elements keeps them (its new storage is touched
// before they move in, not with the fresh lists' after), the fresh lists get their room, the
// work beside runs once, and blocks of any size are touched inside themselves only.
TEST(IofParallelTest, RoomGivenTogetherKeepsTheElementsAndRunsTheWorkBesideOnce)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "while the workers serve a call" : "workers waiting");
        const auto attempt = [] {
            constexpr std::size_t kHeld = 3u << 20;
            IofMeshList<IofMeshIndex> held(kHeld);
            for (std::size_t k = 0; k < kHeld; ++k)
                held[k] = static_cast<IofMeshIndex>(0xA5A5A5A5u ^ k);
            IofMeshList<IofMeshIndex> fresh, small;
            IofMeshList<IofMeshBox> boxes;
            int besides = 0;
            {
                IofRoomTogether room;
                room.reserve(fresh, 5u << 20);
                room.reserve(held, 2 * kHeld);
                room.reserve(small, 1000);
                room.reserve(boxes, 300000);
                room.touch([&] {
                    ++besides;
                    IofResizeUnmade(fresh, 5u << 20);
                });
            }
            EXPECT_EQ(besides, 1);
            EXPECT_EQ(fresh.size(), std::size_t(5) << 20);
            EXPECT_GE(held.capacity(), 2 * kHeld);
            EXPECT_GE(small.capacity(), 1000u);
            EXPECT_GE(boxes.capacity(), 300000u);
            for (std::size_t k = 0; k < kHeld; ++k)
                ASSERT_EQ(held[k], static_cast<IofMeshIndex>(0xA5A5A5A5u ^ k)) << k;
            // Later growth makes its elements as before.
            small.resize(10);
            EXPECT_EQ(small, IofMeshList<IofMeshIndex>(10, 0));
        };
        if (busy)
            IofParallelFor(4, 4, 1, [&](int b, int) {
                if (b == 0)
                    attempt();
            });
        else
            attempt();
    }
    // Several blocks, small and large, each at an odd place: only their own bytes are written.
    constexpr std::size_t kGuard = 4096;
    const std::vector<std::size_t> lengths{100, 70000, (std::size_t{5} << 20) + 4093, (std::size_t{2} << 20) + 1};
    std::vector<std::vector<unsigned char>> memory;
    std::vector<IofPagesToTouch> blocks;
    for (const std::size_t bytes : lengths) {
        memory.emplace_back(bytes + 2 * kGuard + 7, 0xAB);
        blocks.push_back({memory.back().data() + kGuard + 7, bytes});
    }
    int besides = 0;
    IofTouchPagesOf(
        blocks, [](void* context) { ++*static_cast<int*>(context); }, &besides);
    EXPECT_EQ(besides, 1);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(lengths[b]);
        const auto* const block = static_cast<const unsigned char*>(blocks[b].storage);
        for (std::size_t k = 0; k < kGuard + 7; ++k)
            ASSERT_EQ(memory[b][k], 0xAB) << k;
        for (std::size_t k = 0; k < kGuard; ++k)
            ASSERT_EQ(block[lengths[b] + k], 0xAB) << k;
        const auto lead = reinterpret_cast<std::uintptr_t>(block) % 4096;
        for (std::size_t page = 0; page * 4096 < lengths[b] + lead; ++page) {
            const std::size_t from = page == 0 ? 0 : page * 4096 - lead;
            const std::size_t to = std::min(lengths[b], (page + 1) * 4096 - lead);
            ASSERT_TRUE(std::find(block + from, block + to, 0) != block + to) << "page " << page;
        }
    }
}

// A list given more room than it has keeps its elements in order, on the workers or on one
// thread, and room it has already leaves it where it is.
TEST(IofParallelTest, RoomMadeOnCoresKeepsTheElements)
{
    for (const int threads : {0, 1, 8})
        for (const std::size_t count : {std::size_t(1000), std::size_t(100000)}) {
            IofMeshList<IofMeshIndex> refs(count);
            for (std::size_t k = 0; k < count; ++k)
                refs[k] = static_cast<IofMeshIndex>(3 * k + 1);
            const IofMeshList<IofMeshIndex> before = refs;
            IofReserveOnCores(refs, 2 * count + 7, threads);
            EXPECT_GE(refs.capacity(), 2 * count + 7);
            EXPECT_TRUE(refs == before) << count << " on " << threads;
            const IofMeshIndex* const storage = refs.data();
            IofReserveOnCores(refs, count + 1, threads);
            EXPECT_EQ(refs.data(), storage) << count << " on " << threads;
        }
}
