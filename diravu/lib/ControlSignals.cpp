#include "diravu/lib/ControlSignals.h"

#include "diravu/lib/OptimiserRun.h"

#include <atomic>
#include <csignal>

namespace tavdiravu {
namespace {

std::atomic<OptimiserRun*> signalledRun{nullptr};

extern "C" void onControlSignal(int signal)
{
    // Only a lock-free atomic store happens here, which is safe inside a signal handler.
    if (OptimiserRun* run = signalledRun.load())
        run->request(signal == SIGUSR1 ? ControlRequest::Pause : ControlRequest::Resume);
}

} // namespace

void installControlSignals(OptimiserRun& run)
{
    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<OptimiserRun*>::is_always_lock_free);
    signalledRun.store(&run);
    std::signal(SIGUSR1, onControlSignal);
    std::signal(SIGUSR2, onControlSignal);
}

void uninstallControlSignals()
{
    std::signal(SIGUSR1, SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
    signalledRun.store(nullptr);
}

} // namespace tavdiravu
