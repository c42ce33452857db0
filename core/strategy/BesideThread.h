// Work handed to a thread of its own while the calling thread goes on: the strategies free what
// their engines are done with beside the last writes of a run.
#pragma once

#include <system_error>
#include <thread>

/// Starts `work` on a thread of its own, joined when the returned handle goes; where no thread can
/// be started, `work` is done here before this returns. `work` outlives the handle.
template <class F> [[nodiscard]] std::jthread startBeside(const F& work)
{
    try {
        return std::jthread([&work] { work(); });
    } catch (const std::system_error&) {
        work();
        return {};
    }
}
