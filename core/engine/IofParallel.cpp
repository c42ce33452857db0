// The kernel's waiting workers: started when a call first asks for them, woken for each call,
// ended when the program ends.
//
// Two callers' calls are served at once: the first caller's (any thread's), and beside it the
// second caller's (see IofSecondCaller), which takes the workers the first leaves idle. A call
// is published without a lock: its body, a new call number, then a count of seats for helpers,
// then a new count of calls that the workers watch. Between calls a worker watches that count
// for a short while before it sleeps: the steps of a block follow each other within
// microseconds, and a sleeping worker costs the caller a wake-up and comes late.
#include "core/engine/IofParallel.h"

#include "platform/LargeMemory.h"

#include <chrono>
#include <cstdint>

namespace {

/// Waits a moment without giving up the core.
inline void pauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

/// Spins on `ready` for up to `spin`, checking the clock every few rounds; true once it holds.
template <class Ready> bool spinFor(std::chrono::microseconds spin, Ready&& ready)
{
    const auto until = std::chrono::steady_clock::now() + spin;
    for (;;) {
        for (int k = 0; k < 32; ++k) {
            if (ready())
                return true;
            pauseBriefly();
        }
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
}

/// The thread is the second caller, or a worker inside one of the second caller's calls.
thread_local bool t_secondCaller = false;
thread_local bool t_secondWorker = false;
/// The worker left a call of the second caller's for one of the first's.
thread_local bool t_yielded = false;
/// The share-outs of pieces the thread is the caller of.
thread_local int t_callerDepth = 0;

class WorkerPool {
public:
    ~WorkerPool()
    {
        m_stop.store(true);
        m_wake.fetch_add(1);
        m_wake.notify_all();
        for (std::thread& t : m_workers)
            t.join();
    }

    bool run(int helpers, void (*body)(void*), void* context)
    {
        const bool second = t_secondCaller || t_secondWorker;
        Call& c = second ? m_second : m_first;
        bool idle = false;
        if (helpers <= 0 || !c.busy.compare_exchange_strong(idle, true, std::memory_order_acquire))
            return false;
        helpers = std::min(helpers, kMostHelpers);
        if (second) {
            // The second caller takes the workers there are: they are started by the first.
            helpers = std::min(helpers, m_workerCount.load(std::memory_order_acquire));
            if (helpers == 0) {
                c.busy.store(false, std::memory_order_release);
                return false;
            }
        } else {
            const std::uint32_t first = m_first.number.load(std::memory_order_relaxed);
            const std::uint32_t other = m_second.number.load(std::memory_order_relaxed);
            try {
                m_workers.reserve(static_cast<std::size_t>(helpers));
                while (static_cast<int>(m_workers.size()) < helpers)
                    m_workers.emplace_back([this, first, other] { serve(first, other); });
            } catch (const std::exception&) {
                // The system refused a thread: the call goes on with the workers there are, or
                // on the calling thread alone.
                helpers = static_cast<int>(m_workers.size());
            }
            m_workerCount.store(static_cast<int>(m_workers.size()), std::memory_order_release);
        }
        c.body = body;
        c.context = context;
        // The number before the seats: a worker that takes a seat reads the number of its call.
        c.number.store(c.number.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        c.seats.store(kOpen | static_cast<std::uint32_t>(helpers) << kSeatShift, std::memory_order_release);
        m_wake.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            m_wake.notify_all();
        try {
            body(context);
        } catch (...) {
            finish(c);
            throw;
        }
        finish(c);
        return true;
    }

    /// See iof_detail::yieldToFirstCall.
    bool firstWantsHelp() const { return (m_first.seats.load(std::memory_order_relaxed) & kSeatMask) != 0; }

private:
    static constexpr int kMostHelpers = 4095;
    static constexpr int kSeatShift = 16;
    static constexpr std::uint32_t kInsideMask = (std::uint32_t(1) << kSeatShift) - 1;
    static constexpr std::uint32_t kOpen = std::uint32_t(1) << 31;
    static constexpr std::uint32_t kSeatMask = ~(kOpen | kInsideMask);
    static constexpr std::uint32_t kSeat = std::uint32_t(1) << kSeatShift;
    /// How long a worker watches for the next call, and the caller for the last worker out,
    /// before they sleep.
    static constexpr std::chrono::microseconds kWorkerSpin{50};
    static constexpr std::chrono::microseconds kCallerSpin{50};

    /// One caller's call: its body, then a count of seats for helpers. A worker takes a seat
    /// and enters in one step on a word that packs the seats left and the workers inside, so the
    /// caller's closing of the seats and its wait for the last one out cannot miss a worker on
    /// its way in.
    struct Call {
        std::atomic<bool> busy{false};
        /// Counts the calls: a worker enters each once.
        std::atomic<std::uint32_t> number{0};
        /// Seats left for helpers (the high bits) and workers inside the call (the low bits).
        std::atomic<std::uint32_t> seats{0};
        void (*body)(void*) = nullptr;
        void* context = nullptr;
    };

    /// Closes the seats and waits for the workers inside: `body` and its context live on the
    /// caller's stack.
    static void finish(Call& c)
    {
        std::uint32_t s = c.seats.fetch_and(kInsideMask, std::memory_order_acq_rel) & kInsideMask;
        if (s != 0 && !spinFor(kCallerSpin, [&] { return (s = c.seats.load(std::memory_order_acquire)) == 0; }))
            while ((s = c.seats.load(std::memory_order_acquire)) != 0)
                c.seats.wait(s, std::memory_order_acquire);
        c.busy.store(false, std::memory_order_release);
    }

    /// A seat in the call, if one is left.
    static bool takeSeat(Call& c)
    {
        std::uint32_t s = c.seats.load(std::memory_order_relaxed);
        while ((s & kSeatMask) != 0)
            if (c.seats.compare_exchange_weak(s, s - kSeat + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
        return false;
    }

    /// Leaves the call; with `giveBack` its seat is left for a worker to take again while the
    /// call is open.
    static void leave(Call& c, bool giveBack)
    {
        std::uint32_t s = c.seats.load(std::memory_order_relaxed);
        while (!c.seats.compare_exchange_weak(s, s - 1 + (giveBack && (s & kOpen) != 0 ? kSeat : 0),
                                              std::memory_order_acq_rel, std::memory_order_relaxed)) { }
        if (s - 1 == 0)
            c.seats.notify_one();
    }

    /// Serves the call when it is one after `seen` and has a seat left; true when it did. A call
    /// of the second caller's left for one of the first's is served again when it has a seat.
    static bool enter(Call& c, std::uint32_t& seen, bool second)
    {
        if (c.number.load(std::memory_order_acquire) == seen || !takeSeat(c))
            return false;
        // Inside, the call cannot end: its number is the one this worker serves.
        const std::uint32_t number = c.number.load(std::memory_order_relaxed);
        t_secondWorker = second;
        t_yielded = false;
        c.body(c.context);
        t_secondWorker = false;
        const bool yielded = t_yielded;
        if (!yielded)
            seen = number;
        leave(c, yielded);
        return true;
    }

    /// Returns once the wake count is no longer `seen`: watched for a while, then slept on.
    void waitWake(std::uint32_t seen)
    {
        if (spinFor(kWorkerSpin, [&] { return m_wake.load(std::memory_order_acquire) != seen; }))
            return;
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        while (m_wake.load(std::memory_order_seq_cst) == seen)
            m_wake.wait(seen, std::memory_order_acquire);
        m_sleepers.fetch_sub(1, std::memory_order_relaxed);
    }

    /// The first caller's calls before the second's; between calls the wake count is watched.
    void serve(std::uint32_t seenFirst, std::uint32_t seenSecond)
    {
        for (;;) {
            const std::uint32_t wake = m_wake.load(std::memory_order_seq_cst);
            if (m_stop.load())
                return;
            if (enter(m_first, seenFirst, false) || enter(m_second, seenSecond, true))
                continue;
            waitWake(wake);
        }
    }

    std::atomic<bool> m_stop{false};
    Call m_first;
    Call m_second;
    /// Counts the calls of both callers, and the workers asleep waiting for the next.
    std::atomic<std::uint32_t> m_wake{0};
    std::atomic<int> m_sleepers{0};
    std::vector<std::thread> m_workers;
    std::atomic<int> m_workerCount{0};
};

WorkerPool& workerPool()
{
    static WorkerPool pool;
    return pool;
}

} // namespace

bool IofRunOnWorkers(int helpers, void (*body)(void*), void* context)
{
    return workerPool().run(helpers, body, context);
}

IofSecondCaller::IofSecondCaller() : m_was(t_secondCaller)
{
    t_secondCaller = true;
}

IofSecondCaller::~IofSecondCaller()
{
    t_secondCaller = m_was;
}

bool iof_detail::yieldToFirstCall() noexcept
{
    if (!t_secondWorker || t_callerDepth != 0 || !workerPool().firstWantsHelp())
        return false;
    t_yielded = true;
    return true;
}

iof_detail::CallerScope::CallerScope() noexcept
{
    ++t_callerDepth;
}

iof_detail::CallerScope::~CallerScope()
{
    --t_callerDepth;
}

bool iof_detail::onSecondCall() noexcept
{
    return t_secondCaller || t_secondWorker;
}

void IofTouchPages(void* storage, std::size_t bytes)
{
    // Worth sharing out from some megabytes on.
    if (bytes < std::size_t(4) << 20)
        return;
    IofTouchPagesOf({{storage, bytes}});
}

void IofTouchPagesOf(const std::vector<IofPagesToTouch>& blocks, void (*beside)(void*), void* context)
{
    // Runs of 2 MB on the 2 MB lines of the address space: each run is one huge page where the
    // system grants them (to blocks of some megabytes), else one page table of small pages, so
    // threads touching side by side do not queue on each other's page-table lock.
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kRun = std::size_t(2) << 20;
    constexpr std::size_t kLeast = 2 * kRun;
    struct Block {
        unsigned char* first;
        std::size_t bytes, runLead, pageLead;
    };
    struct Touch {
        std::vector<Block> blocks;
        /// The runs before each block's.
        std::vector<std::size_t> runsBefore;
        std::atomic<std::size_t> next{0};
        void (*beside)(void*);
        void* context;
        std::atomic<bool> besideTaken{false};
    } touch;
    touch.beside = beside;
    touch.context = context;
    std::size_t runs = 0;
    for (const IofPagesToTouch& b : blocks) {
        if (b.bytes == 0)
            continue;
        if (b.bytes >= kLeast)
            platform::adviseHugePages(b.storage, b.bytes);
        // Offsets from the block's start: run r starts on the r-th 2 MB line at or below it, each
        // page at the first of its bytes inside the block.
        const auto address = reinterpret_cast<std::uintptr_t>(b.storage);
        touch.blocks.push_back(
            {static_cast<unsigned char*>(b.storage), b.bytes, address & (kRun - 1), address & (kPage - 1)});
        touch.runsBefore.push_back(runs);
        runs += (b.bytes + (address & (kRun - 1)) + kRun - 1) / kRun;
    }
    if (runs == 0) {
        if (beside)
            beside(context);
        return;
    }
    touch.runsBefore.push_back(runs);
    const auto body = [](void* context) {
        Touch& t = *static_cast<Touch*>(context);
        if (t.beside && !t.besideTaken.exchange(true))
            t.beside(t.context);
        for (std::size_t run; !iof_detail::yieldToFirstCall() && (run = t.next.fetch_add(1)) < t.runsBefore.back();) {
            const auto at = std::upper_bound(t.runsBefore.begin(), t.runsBefore.end(), run) - t.runsBefore.begin() - 1;
            const Block& b = t.blocks[static_cast<std::size_t>(at)];
            const std::size_t r = run - t.runsBefore[static_cast<std::size_t>(at)];
            const std::size_t end = std::min(b.bytes, (r + 1) * kRun - b.runLead);
            for (std::size_t k = r == 0 ? 0 : r * kRun - b.runLead; k < end;
                 k = ((k + b.pageLead) | (kPage - 1)) + 1 - b.pageLead)
                b.first[k] = 0;
        }
    };
    // One more thread for the work beside.
    const int threads = IofThreadCount(0, static_cast<int>(std::min<std::size_t>(runs, 1 << 20)) + (beside ? 1 : 0));
    if (!IofRunOnWorkers(threads - 1, body, &touch) && beside)
        beside(context);
}
