// The kernel's waiting workers: started when a call first asks for them, woken for each call,
// ended when the program ends.
#include "core/engine/IofParallel.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

class WorkerPool {
public:
    ~WorkerPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers)
            t.join();
    }

    bool run(int helpers, void (*body)(void*), void* context)
    {
        bool idle = false;
        if (helpers <= 0 || !m_busy.compare_exchange_strong(idle, true))
            return false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            while (static_cast<int>(m_workers.size()) < helpers)
                m_workers.emplace_back([this] { serve(); });
            m_body = body;
            m_context = context;
            m_wanted = helpers;
            ++m_generation;
        }
        if (helpers >= static_cast<int>(m_workers.size()))
            m_wake.notify_all();
        else
            for (int k = 0; k < helpers; ++k)
                m_wake.notify_one();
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
    /// Lets no more workers join the call and waits for those in it: `body` and its context
    /// live on the caller's stack.
    void finish()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_wanted = 0;
        m_done.wait(lock, [this] { return m_running == 0; });
        m_busy = false;
    }

    void serve()
    {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && m_wanted > 0); });
            if (m_stop)
                return;
            seen = m_generation;
            --m_wanted;
            ++m_running;
            void (*const body)(void*) = m_body;
            void* const context = m_context;
            lock.unlock();
            body(context);
            lock.lock();
            if (--m_running == 0)
                m_done.notify_one();
        }
    }

    std::atomic<bool> m_busy{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_workers;
    std::uint64_t m_generation = 0;
    /// Workers that may still join the current call, and those inside it.
    int m_wanted = 0;
    int m_running = 0;
    void (*m_body)(void*) = nullptr;
    void* m_context = nullptr;
    bool m_stop = false;
};

} // namespace

bool IofRunOnWorkers(int helpers, void (*body)(void*), void* context)
{
    static WorkerPool pool;
    return pool.run(helpers, body, context);
}

void IofTouchPages(void* storage, std::size_t bytes)
{
    // Runs of pages: a few hundred kilobytes each, and worth sharing out from some megabytes on.
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kRun = 64 * kPage;
    constexpr std::size_t kLeast = 16 * kRun;
    if (bytes < kLeast)
        return;
    struct Touch {
        unsigned char* first;
        std::size_t bytes;
        std::atomic<std::size_t> next{0};
    } touch{static_cast<unsigned char*>(storage), bytes};
    const auto body = [](void* context) {
        Touch& t = *static_cast<Touch*>(context);
        for (std::size_t at; (at = t.next.fetch_add(kRun)) < t.bytes;)
            for (std::size_t k = at; k < std::min(t.bytes, at + kRun); k += kPage)
                t.first[k] = 0;
    };
    const int runs = static_cast<int>(std::min<std::size_t>(bytes / kRun, 1 << 20));
    (void)IofRunOnWorkers(IofThreadCount(0, runs) - 1, body, &touch);
}
