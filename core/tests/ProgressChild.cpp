// The child program of the progress-channel process tests: it reports progress, or holds the
// channel's semaphore, as a calculation or import program would.
//
//   ProgressChild write <block> <semaphore> <written> <done>
//       creates the channel, writes 30, then 40 and a message, signals <written>, waits for
//       <done>, exits 0.
//   ProgressChild hold <block> <semaphore> <holding>
//       creates the channel, takes its semaphore, signals <holding> and sleeps until killed.
#include "core/TAVCAMCommon.h"

#include "platform/NamedSemaphore.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

bool signal(const std::string& name)
{
    platform::NamedSemaphore semaphore;
    return semaphore.openExisting(name) && semaphore.release();
}

int write(const std::string& written, const std::string& done)
{
    if (!TAVCAMCommon::CreateCommonShareMem())
        return 2;
    if (!TAVCAMCommon::WriteProgressRatio(30) || !TAVCAMCommon::WriteProgressRatio(40) ||
        !TAVCAMCommon::WriteMessage("工具経路を計算中"))
        return 3;
    if (!signal(written))
        return 4;
    platform::NamedSemaphore finished;
    if (!finished.openExisting(done) || finished.wait(30000) != platform::NamedSemaphore::Result::Acquired)
        return 5;
    TAVCAMCommon::CloseCommonShareMem();
    return 0;
}

int hold(const std::string& semaphoreName, const std::string& holding)
{
    if (!TAVCAMCommon::CreateCommonShareMem())
        return 2;
    platform::NamedSemaphore lock;
    if (!lock.openExisting(semaphoreName) || lock.wait(10000) != platform::NamedSemaphore::Result::Acquired)
        return 3;
    if (!signal(holding))
        return 4;
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() == 6 && args[1] == "write") {
        TAVCAMCommon::UseObjectNames(args[2], args[3]);
        return write(args[4], args[5]);
    }
    if (args.size() == 5 && args[1] == "hold") {
        TAVCAMCommon::UseObjectNames(args[2], args[3]);
        return hold(args[3], args[4]);
    }
    return 1;
}
