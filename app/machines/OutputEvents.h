// The three events between the sending worker and the user interface ("TAV-OUTPUT" when the
// worker has ended, "TAV-OUTPUT-CANCEL" to stop it, "TAV-OUTPUT-PROGRESS" once per fiftieth of
// the file), and the flag a worker raises when the machine refuses data. Only this program uses
// them, so they live in the process; one output job runs at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

/// A manual-reset event: stays signalled until reset, and releases every waiter.
class OutputEvent {
public:
    void Set();
    void Reset();
    /// Whether the event is signalled within `timeout` (zero: just test).
    [[nodiscard]] bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signaled = false;
};

inline constexpr std::string_view kOutputDoneEvent = "TAV-OUTPUT";
inline constexpr std::string_view kOutputCancelEvent = "TAV-OUTPUT-CANCEL";
inline constexpr std::string_view kOutputProgressEvent = "TAV-OUTPUT-PROGRESS";

/// The event of that name; any other name is a programmer error.
[[nodiscard]] OutputEvent& OpenOutputEvent(std::string_view name);

/// The send-failed flag of the running job.
void SetSendFailed(bool failed);
[[nodiscard]] bool IsSendFailed();
