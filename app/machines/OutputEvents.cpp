// The output job's events and send-failed flag.
#include "app/machines/OutputEvents.h"

#include "platform/Check.h"

#include <atomic>

// Carries signals between the sending worker and the interface thread. Events and failure flag are
// shared by the whole process and keep their state, so each job has to clear what the last one
// left.
void OutputEvent::Set()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_signaled = true;
    }
    m_changed.notify_all();
}

void OutputEvent::Reset()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_signaled = false;
}

bool OutputEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (timeout <= std::chrono::milliseconds(0))
        return m_signaled; // a timed wait that has already expired still sleeps a little
    // The predicate returns at once for an event already set and ignores spurious wake-ups.
    return m_changed.wait_for(hold, timeout, [this] { return m_signaled; });
}

namespace {

// Atomic because the worker raises it while the interface thread polls it.
std::atomic<bool> g_sendFailed{false};

} // namespace

OutputEvent& OpenOutputEvent(std::string_view name)
{
    static OutputEvent done;
    static OutputEvent cancel;
    static OutputEvent progress;
    if (name == kOutputDoneEvent)
        return done;
    if (name == kOutputCancelEvent)
        return cancel;
    CARVONA_CHECK(name == kOutputProgressEvent, "unknown output event");
    return progress;
}

void SetSendFailed(bool failed)
{
    g_sendFailed = failed;
}

bool IsSendFailed()
{
    return g_sendFailed;
}
