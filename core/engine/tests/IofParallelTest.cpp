// Sharing out a kernel call: every item is worked exactly once on no more threads than asked
// for, also when calls follow each other quickly, nest, or come from several threads at once.
#include "core/engine/IofParallel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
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
    }
    std::vector<unsigned char> inner(std::size_t{8 << 20}, 0xAB);
    IofParallelFor(4, 4, 1, [&](int b, int) {
        if (b == 0)
            IofTouchPages(inner.data(), inner.size());
    });
    EXPECT_EQ(inner[0], 0xAB);
}
