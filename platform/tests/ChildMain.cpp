// A small program that the cross-process tests start with platform::Process: it takes named
// objects, waits on them, writes hive values or just exits, as the first argument says.
#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/ReplaceFile.h"
#include "platform/TerminationHandler.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform;

[[noreturn]] void sleepForever()
{
    for (;;)
        pause();
}

bool signalReady(const std::string& readyName)
{
    NamedEvent ready;
    return ready.openExisting(readyName) && ready.set();
}

int holdSemaphore(const std::string& name, const std::string& readyName)
{
    NamedSemaphore semaphore;
    if (!semaphore.open(name, 1, 1) || semaphore.wait(kInfiniteMs) != NamedSemaphore::Result::Acquired)
        return 3;
    if (!signalReady(readyName))
        return 4;
    sleepForever();
}

int holdMutex(const std::string& name, const std::string& readyName)
{
    NamedMutex mutex;
    if (!mutex.open(name) || mutex.lock(kInfiniteMs) == NamedMutex::Result::Failed)
        return 3;
    if (!signalReady(readyName))
        return 4;
    sleepForever();
}

// Registers a folder of two files, a half-written file and a sleeping child of its own for the
// forced end, then sends itself SIGTERM and never looks at the flag: the grace runs out and the
// forced end follows.
int stuckAfterTerm(const std::string& folder, const std::string& pidFile)
{
    static volatile std::sig_atomic_t hookRan = 0;
    installTerminationHandler([] { hookRan = 1; }, 1, 77);
    std::ofstream(folder + "/temp.tvm") << "document";
    std::ofstream(folder + "/gmap.1") << "map";
    setTerminationCleanupFolder(folder);
    std::ofstream(pidFile + ".~writing") << "half a model";
    setTerminationCleanupFile(pidFile + ".~writing");
    // A writer's own temporary file, which the forced end finds by itself.
    static FileReplacement model;
    if (!model.create(pidFile + ".model", ".~writing") || !model.write("half", 4))
        return 5;
    static Process sleeper;
    if (!sleeper.start(programFolder() / "platform_test_child", {"sleep", "60000"}))
        return 3;
    setTerminationChild(sleeper.pid());
    std::ofstream(pidFile) << sleeper.pid();
    std::raise(SIGTERM);
    if (hookRan == 0)
        return 4;
    sleepForever();
}

// The run's result put in place around a stop: with "stop-first" the stop comes before the
// replacement, which must then leave the old file (exit 10); with "commit-first" it comes after,
// too late to count (exit 20). Any other outcome is a fault (exit 3 to 6).
int resultAroundStop(const std::string& target, const std::string& order)
{
    static volatile std::sig_atomic_t stopped = 0;
    installTerminationHandler([] { stopped = 1; }, 5, 77);
    setTerminationResultFile(target);
    if (order == "stop-first") {
        std::raise(SIGTERM);
        if (stopped == 0)
            return 3;
        return replaceFile(target, "new", 3, ".part") || terminationResultCommitted() ? 4 : 10;
    }
    if (!replaceFile(target, "new", 3, ".part") || !terminationResultCommitted())
        return 5;
    std::raise(SIGTERM);
    return stopped != 0 ? 6 : 20;
}

// Exit code 0 when the event released the wait, 1 on time-out, 2 when it could not be opened.
int waitEvent(const std::string& name, std::uint32_t timeoutMs, const std::string& readyName)
{
    NamedEvent event;
    if (!event.openExisting(name))
        return 2;
    if (!signalReady(readyName))
        return 4;
    switch (event.wait(timeoutMs)) {
    case NamedEvent::Result::Signaled:
        return 0;
    case NamedEvent::Result::Timeout:
        return 1;
    case NamedEvent::Result::Failed:
        return 2;
    }
    return 2;
}

// Writes `count` DWORD values "<prefix><i>" = i into HKCU, one save each. Exit code 0 when all
// saves succeeded.
int writeHiveValues(const std::string& prefix, int count)
{
    Registry registry;
    for (int i = 0; i < count; ++i) {
        if (registry.setDword(Hive::CurrentUser, "Software\\Velmor Corporation\\Race", prefix + std::to_string(i),
                              static_cast<std::uint32_t>(i)) != RegistryStatus::Ok) {
            std::fprintf(stderr, "%s\n", registry.lastError().c_str());
            return 3;
        }
    }
    return 0;
}

int writeWorkingFolder(const std::string& file)
{
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return 3;
    std::ofstream out(file);
    out << buffer.data();
    return out ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto need = [&](std::size_t count) {
        if (args.size() < count) {
            std::fprintf(stderr, "platform_test_child: %s needs %zu arguments\n",
                         args.empty() ? "(nothing)" : args[0].c_str(), count - 1);
            std::exit(64);
        }
    };
    need(1);
    const std::string& mode = args[0];
    if (mode == "exit") {
        need(2);
        return std::atoi(args[1].c_str());
    }
    if (mode == "tidy-on-term") {
        // Keeps a file while it runs and removes it when asked to end, as the import program
        // removes its temporary files.
        need(2);
        static volatile std::sig_atomic_t asked = 0;
        std::signal(SIGTERM, [](int) { asked = 1; });
        std::ofstream(args[1]) << "temporary";
        while (asked == 0)
            usleep(1000);
        std::remove(args[1].c_str());
        return 0;
    }
    if (mode == "stuck-after-term") {
        need(3);
        return stuckAfterTerm(args[1], args[2]);
    }
    if (mode == "result-around-stop") {
        need(3);
        return resultAroundStop(args[1], args[2]);
    }
    if (mode == "sleep") {
        need(2);
        usleep(static_cast<useconds_t>(std::atoi(args[1].c_str())) * 1000);
        return 0;
    }
    if (mode == "hold-semaphore") {
        need(3);
        return holdSemaphore(args[1], args[2]);
    }
    if (mode == "hold-mutex") {
        need(3);
        return holdMutex(args[1], args[2]);
    }
    if (mode == "wait-event") {
        need(4);
        return waitEvent(args[1], static_cast<std::uint32_t>(std::stoul(args[2])), args[3]);
    }
    if (mode == "hive-write") {
        need(3);
        return writeHiveValues(args[1], std::atoi(args[2].c_str()));
    }
    if (mode == "write-cwd") {
        need(2);
        return writeWorkingFolder(args[1]);
    }
    std::fprintf(stderr, "platform_test_child: unknown mode %s\n", mode.c_str());
    return 64;
}
