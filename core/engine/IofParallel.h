// Work of one kernel call shared out to threads: items are handed out a few at a time, so
// threads that finish early take more. Callers keep their results independent of the split.
//
// The threads are the kernel's workers, started once and kept waiting between calls: a block
// takes a few dozen steps, and starting fresh threads for each cost more than the shorter steps.
#pragma once

#include "platform/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

/// Threads for `work` items: `requested`, or every core the process may run on when it is 0
/// or less; at least 1 and at most one per item.
inline int IofThreadCount(int requested, int work)
{
    const int n = requested > 0 ? requested : platform::usableCores();
    return std::clamp(n, 1, std::max(1, work));
}

/// Runs `body(context)` on the calling thread and on `helpers` of the kernel's waiting workers
/// at once, and returns when every one of them has returned from it. False, and nothing run,
/// while the workers serve another call (another thread's, or the one this call is nested in).
[[nodiscard]] bool IofRunOnWorkers(int helpers, void (*body)(void*), void* context);

/// While one lives, the thread that made it is the workers' second caller: its calls (and the
/// calls nested in them) are served beside the first caller's, by the workers that call leaves
/// idle. A worker on a piece of the second call goes over to a call of the first as soon as
/// the piece is done, so the first caller waits for no more than one piece of the second's;
/// the second caller does every piece no worker takes. Its calls start no thread of their own.
class IofSecondCaller {
public:
    IofSecondCaller();
    ~IofSecondCaller();
    IofSecondCaller(const IofSecondCaller&) = delete;
    IofSecondCaller& operator=(const IofSecondCaller&) = delete;

private:
    bool m_was;
};

/// Writes a byte of every page of the `bytes` at `storage` on the kernel's waiting workers, so
/// that a fresh block of memory takes its pages from the system on all cores rather than page
/// by page on the thread that fills it. Nothing for a small block, or while the workers serve
/// another call. What the block holds is not kept: it is storage for objects not yet made.
void IofTouchPages(void* storage, std::size_t bytes);

/// A block of storage whose pages are to be touched.
struct IofPagesToTouch {
    void* storage;
    std::size_t bytes;
};

/// As IofTouchPages for several blocks in one call of the workers, each block whatever its size:
/// blocks of a few megabytes each, that one by one would each be touched on the calling thread
/// or in a call of their own, are touched side by side. `beside(context)`, where given, runs
/// once meanwhile on one of the threads (on the calling thread where the workers serve another
/// call); it must not read or write the blocks, nor throw.
void IofTouchPagesOf(const std::vector<IofPagesToTouch>& blocks, void (*beside)(void*) = nullptr,
                     void* context = nullptr);

/// Items [front, back) of one thread's share still to be worked: that thread takes them from the
/// front a few at a time, and a thread left with nothing to do may take the back half of what is
/// left as a share of its own. Every item is taken exactly once, whichever thread takes it.
class IofSharedRange {
public:
    IofSharedRange() = default;
    IofSharedRange(const IofSharedRange&) = delete;
    IofSharedRange& operator=(const IofSharedRange&) = delete;

    /// Makes [front, back) the items left (0 <= front <= back).
    void reset(int front, int back) noexcept { m_word.store(pack(front, back)); }
    /// Items still left, at once (another thread may take some the next moment).
    [[nodiscard]] int left() const noexcept
    {
        const std::uint64_t w = m_word.load();
        return std::max(0, backOf(w) - frontOf(w));
    }
    /// Up to `most` items from the front, [first, second); empty once none is left.
    [[nodiscard]] std::pair<int, int> takeFront(int most) noexcept
    {
        std::uint64_t w = m_word.load();
        for (;;) {
            const int f = frontOf(w), b = backOf(w);
            if (f >= b)
                return {b, b};
            const int to = f + std::min(most, b - f);
            if (m_word.compare_exchange_weak(w, pack(to, b)))
                return {f, to};
        }
    }
    /// The back half of the items left, [first, second), where at least `least` (2 or more) are
    /// left; empty otherwise. The front half stays.
    [[nodiscard]] std::pair<int, int> takeBackHalf(int least) noexcept
    {
        std::uint64_t w = m_word.load();
        for (;;) {
            const int f = frontOf(w), b = backOf(w);
            if (b - f < std::max(2, least))
                return {b, b};
            const int from = f + (b - f + 1) / 2;
            if (m_word.compare_exchange_weak(w, pack(f, from)))
                return {from, b};
        }
    }

private:
    static std::uint64_t pack(int front, int back) noexcept
    {
        return static_cast<std::uint32_t>(front) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(back)) << 32);
    }
    static int frontOf(std::uint64_t w) noexcept { return static_cast<int>(static_cast<std::uint32_t>(w)); }
    static int backOf(std::uint64_t w) noexcept { return static_cast<int>(static_cast<std::uint32_t>(w >> 32)); }

    std::atomic<std::uint64_t> m_word{0};
};

namespace iof_detail {

/// True on a worker serving the second caller while the first caller's call has seats left: the
/// worker is to take no further piece of the second call. Never inside a call the thread makes
/// itself: its caller does every piece no helper takes.
[[nodiscard]] bool yieldToFirstCall() noexcept;
/// Marks the thread, while it lives, as the caller of a share-out of pieces.
class CallerScope {
public:
    CallerScope() noexcept;
    ~CallerScope();
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
};
/// True on the second caller and on the workers serving it.
[[nodiscard]] bool onSecondCall() noexcept;

/// The pieces handed out to the calling thread and the kernel's workers; where the workers serve
/// another call, to `threads - 1` threads started for this one, or with `startThreads` false (and
/// on the second caller's calls) to the calling thread alone.
template <class F> void runPieces(int threads, int count, int grain, F&& f, bool startThreads)
{
    if (threads <= 1 || count <= grain) {
        f(0, count);
        return;
    }
    const CallerScope caller;
    std::atomic<int> next{0};
    // The first piece to throw ends the handing out; its exception reaches the caller once every
    // thread is out, whichever thread it was thrown on.
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    auto work = [&]() noexcept {
        try {
            for (int b;
                 !failed.load(std::memory_order_relaxed) && !yieldToFirstCall() && (b = next.fetch_add(grain)) < count;)
                f(b, std::min(count, b + grain));
        } catch (...) {
            if (!failed.exchange(true))
                failure = std::current_exception();
        }
    };
    using Work = decltype(work);
    if (!IofRunOnWorkers(
            threads - 1, [](void* w) { (*static_cast<Work*>(w))(); }, &work)) {
        std::vector<std::thread> pool;
        if (startThreads && !onSecondCall()) {
            try {
                pool.reserve(static_cast<std::size_t>(threads - 1));
                for (int t = 1; t < threads; ++t)
                    pool.emplace_back(work);
            } catch (const std::exception&) {
                // The system refused a thread: the threads started and this one do the pieces.
            }
        }
        work();
        for (std::thread& th : pool)
            th.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace iof_detail

/// Runs f(begin, end) over [0, count) in pieces of `grain` items on `threads` threads (one call
/// of the whole range on one thread). The pieces are the same whatever the number of threads.
/// Where a piece throws, no further piece starts, and the first exception thrown is thrown here
/// once the pieces under way are done.
template <class F> void IofParallelFor(int threads, int count, int grain, F&& f)
{
    iof_detail::runPieces(threads, count, grain, f, /*startThreads=*/true);
}

/// As IofParallelFor, but where the kernel's workers serve another call (one this call is nested
/// in, say) every piece runs on the calling thread, and no thread is started for it.
template <class F> void IofParallelForOnIdleWorkers(int threads, int count, int grain, F&& f)
{
    iof_detail::runPieces(threads, count, grain, f, /*startThreads=*/false);
}
