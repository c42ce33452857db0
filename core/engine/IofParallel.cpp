// The kernel's waiting workers: started when a call first asks for them, woken for each call,
// ended when the program ends.
//
// A call is published without a lock: its body, then a count of seats for helpers, then a new
// call number that the workers watch. A worker takes a seat and enters in one step on a word
// that packs the seats left and the workers inside, so the caller's closing of the seats and
// its wait for the last one out cannot miss a worker on its way in. Between calls a worker
// watches the call number for a short while before it sleeps: the steps of a block follow each
// other within microseconds, and a sleeping worker costs the caller a wake-up and comes late.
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

class WorkerPool {
public:
    ~WorkerPool()
    {
        m_stop.store(true);
        m_call.fetch_add(1);
        m_call.notify_all();
        for (std::thread& t : m_workers)
            t.join();
    }

    bool run(int helpers, void (*body)(void*), void* context)
    {
        bool idle = false;
        if (helpers <= 0 || !m_busy.compare_exchange_strong(idle, true, std::memory_order_acquire))
            return false;
        helpers = std::min(helpers, kMostHelpers);
        const std::uint32_t call = m_call.load(std::memory_order_relaxed);
        try {
            m_workers.reserve(static_cast<std::size_t>(helpers));
            while (static_cast<int>(m_workers.size()) < helpers)
                m_workers.emplace_back([this, call] { serve(call); });
        } catch (const std::exception&) {
            // The system refused a thread: the call goes on with the workers there are, or
            // on the calling thread alone.
            helpers = static_cast<int>(m_workers.size());
        }
        m_body = body;
        m_context = context;
        m_seats.store(static_cast<std::uint32_t>(helpers) << kSeatShift, std::memory_order_release);
        m_call.store(call + 1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            m_call.notify_all();
        try {
            body(context);
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return true;
    }

private:
    static constexpr int kMostHelpers = 4095;
    static constexpr int kSeatShift = 16;
    static constexpr std::uint32_t kInsideMask = (std::uint32_t(1) << kSeatShift) - 1;
    /// How long a worker watches for the next call, and the caller for the last worker out,
    /// before they sleep.
    static constexpr std::chrono::microseconds kWorkerSpin{50};
    static constexpr std::chrono::microseconds kCallerSpin{50};

    /// Closes the seats and waits for the workers inside: `body` and its context live on the
    /// caller's stack.
    void finish()
    {
        std::uint32_t s = m_seats.fetch_and(kInsideMask, std::memory_order_acq_rel) & kInsideMask;
        if (s != 0 && !spinFor(kCallerSpin, [&] { return (s = m_seats.load(std::memory_order_acquire)) == 0; }))
            while ((s = m_seats.load(std::memory_order_acquire)) != 0)
                m_seats.wait(s, std::memory_order_acquire);
        m_busy.store(false, std::memory_order_release);
    }

    /// A seat in the current call, if one is left.
    bool takeSeat()
    {
        std::uint32_t s = m_seats.load(std::memory_order_relaxed);
        while ((s >> kSeatShift) != 0)
            if (m_seats.compare_exchange_weak(s, s - (std::uint32_t(1) << kSeatShift) + 1, std::memory_order_acquire,
                                              std::memory_order_relaxed))
                return true;
        return false;
    }

    void leave()
    {
        if (m_seats.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_seats.notify_one();
    }

    /// The number of a call after `seen`: watched for a while, then slept on.
    std::uint32_t nextCall(std::uint32_t seen)
    {
        std::uint32_t call = seen;
        if (spinFor(kWorkerSpin, [&] { return (call = m_call.load(std::memory_order_acquire)) != seen; }))
            return call;
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        while ((call = m_call.load(std::memory_order_seq_cst)) == seen)
            m_call.wait(seen, std::memory_order_acquire);
        m_sleepers.fetch_sub(1, std::memory_order_relaxed);
        return call;
    }

    void serve(std::uint32_t seen)
    {
        for (;;) {
            seen = nextCall(seen);
            if (m_stop.load())
                return;
            if (!takeSeat())
                continue;
            // Inside, the call cannot end: its number is the one this worker serves, once.
            seen = m_call.load(std::memory_order_relaxed);
            m_body(m_context);
            leave();
        }
    }

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stop{false};
    /// The number of the latest call, and the workers asleep waiting for the next.
    std::atomic<std::uint32_t> m_call{0};
    std::atomic<int> m_sleepers{0};
    /// Seats left for helpers (the high bits) and workers inside the call (the low bits).
    std::atomic<std::uint32_t> m_seats{0};
    std::vector<std::thread> m_workers;
    void (*m_body)(void*) = nullptr;
    void* m_context = nullptr;
};

} // namespace

bool IofRunOnWorkers(int helpers, void (*body)(void*), void* context)
{
    static WorkerPool pool;
    return pool.run(helpers, body, context);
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
        for (std::size_t run; (run = t.next.fetch_add(1)) < t.runsBefore.back();) {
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
