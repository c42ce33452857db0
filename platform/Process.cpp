// Child processes over posix_spawn and waitpid. A child killed by a signal has no exit code of
// its own, so terminate() remembers the code it was asked for and reports that one.
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <poll.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {
namespace {

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Children start with no blocked signals and default handling, whatever this process
        // (or a Qt thread of it) had set.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

Process::~Process() = default;

Process::Process(Process&& other) noexcept
{
    *this = std::move(other);
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        pid_ = std::exchange(other.pid_, -1);
        exited_ = std::exchange(other.exited_, false);
        exitCode_ = std::exchange(other.exitCode_, kStillActive);
        signal_ = std::exchange(other.signal_, 0);
        terminateRequested_ = std::exchange(other.terminateRequested_, false);
        endedByTerminate_ = std::exchange(other.endedByTerminate_, false);
        requestedExitCode_ = std::exchange(other.requestedExitCode_, 0);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Process::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::filesystem::path& workingFolder, const std::filesystem::path& standardErrorFile)
{
    *this = Process();
    const std::string programText = program.string();
    if (programText.empty()) {
        error_ = "cannot start a program: no program named";
        return false;
    }
    const bool searchPath = programText.find('/') == std::string::npos;
    if (!searchPath) {
        struct stat info { };
        if (stat(programText.c_str(), &info) != 0) {
            error_ = "cannot start \"" + programText + "\": " + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(info.st_mode) || access(programText.c_str(), X_OK) != 0) {
            error_ = "cannot start \"" + programText + "\": not an executable file";
            return false;
        }
    }
    SpawnSetup setup;
    if (!workingFolder.empty()) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(workingFolder, ignored)) {
            error_ = "cannot start \"" + programText + "\": working folder \"" + workingFolder.string() +
                     "\" does not exist";
            return false;
        }
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str());
    }
    if (!standardErrorFile.empty())
        posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, standardErrorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(programText.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc =
        searchPath ? posix_spawnp(&pid, programText.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
                   : posix_spawn(&pid, programText.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) {
        error_ = "cannot start \"" + programText + "\"" +
                 (searchPath ? std::string(" (searched in PATH)") : std::string()) + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    return true;
}

void Process::recordStatus(int status)
{
    exited_ = true;
    if (WIFSIGNALED(status)) {
        if (terminateRequested_ && WTERMSIG(status) == SIGKILL) {
            exitCode_ = requestedExitCode_;
            endedByTerminate_ = true;
        } else {
            signal_ = WTERMSIG(status);
            exitCode_ = 128 + signal_;
        }
    } else {
        exitCode_ = WEXITSTATUS(status);
    }
}

bool Process::reapWithoutBlocking()
{
    if (pid_ <= 0 || exited_)
        return exited_;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_)
        recordStatus(status);
    else if (r < 0 && errno == ECHILD)
        // Reaped elsewhere (a SIGCHLD handler set to ignore children): nothing more to learn.
        exited_ = true;
    return exited_;
}

std::int32_t Process::exitCode()
{
    reapWithoutBlocking();
    return exitCode_;
}

Process::WaitResult Process::wait(std::uint32_t timeoutMs)
{
    if (pid_ <= 0)
        return WaitResult::Failed;
    if (reapWithoutBlocking())
        return WaitResult::Exited;
    if (timeoutMs == kInfiniteMs) {
        int status = 0;
        pid_t r;
        do
            r = waitpid(pid_, &status, 0);
        while (r < 0 && errno == EINTR);
        if (r == pid_)
            recordStatus(status);
        else
            exited_ = true;
        return WaitResult::Exited;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A pidfd becomes readable when the child ends; without one (old kernels), poll every 5 ms.
    const int pidfd = pidfd_open(pid_, 0);
    for (;;) {
        if (reapWithoutBlocking()) {
            if (pidfd >= 0)
                close(pidfd);
            return WaitResult::Exited;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (pidfd >= 0) {
            pollfd entry{pidfd, POLLIN, 0};
            poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    return WaitResult::Timeout;
}

bool Process::terminate(std::int32_t exitCode)
{
    if (pid_ <= 0 || reapWithoutBlocking())
        return false;
    terminateRequested_ = true;
    requestedExitCode_ = exitCode;
    if (kill(pid_, SIGKILL) != 0 && errno != ESRCH)
        return false;
    (void)wait(kInfiniteMs);
    // It may have ended by itself just before the signal: then its own code stands.
    return endedByTerminate_;
}

bool Process::sendSignal(Signal signal)
{
    if (pid_ <= 0 || reapWithoutBlocking())
        return false;
    int number = SIGTERM;
    switch (signal) {
    case Signal::Terminate:
        number = SIGTERM;
        break;
    case Signal::Kill:
        number = SIGKILL;
        break;
    case Signal::Stop:
        number = SIGSTOP;
        break;
    case Signal::Continue:
        number = SIGCONT;
        break;
    }
    return kill(pid_, number) == 0;
}

bool Process::waitUntilStopped(std::uint32_t timeoutMs)
{
    constexpr auto kPoll = std::chrono::milliseconds(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0 && !exited_) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (r == pid_ && WIFSTOPPED(status))
            return true;
        if (r == pid_) {
            recordStatus(status);
            return false;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

bool Process::terminateGracefully(std::int32_t exitCode, std::uint32_t graceMs)
{
    if (pid_ <= 0 || reapWithoutBlocking())
        return false;
    terminateRequested_ = true;
    requestedExitCode_ = exitCode;
    if (kill(pid_, SIGTERM) != 0 && errno != ESRCH)
        return false;
    if (wait(graceMs) != WaitResult::Exited) {
        if (kill(pid_, SIGKILL) != 0 && errno != ESRCH)
            return false;
        (void)wait(kInfiniteMs);
    }
    // Whether it cleaned up and exited or was killed, it ended because we asked.
    exitCode_ = exitCode;
    signal_ = 0;
    endedByTerminate_ = true;
    return true;
}

bool Process::memoryUsage(MemoryUsage& usage) const
{
    if (pid_ <= 0 || exited_)
        return false;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    if (!status)
        return false;
    std::uint64_t rss = 0;
    std::uint64_t swap = 0;
    std::uint64_t peak = 0;
    bool found = false;
    std::string line;
    while (std::getline(status, line)) {
        std::uint64_t* target = line.rfind("VmRSS:", 0) == 0    ? &rss
                                : line.rfind("VmSwap:", 0) == 0 ? &swap
                                : line.rfind("VmHWM:", 0) == 0  ? &peak
                                                                : nullptr;
        if (target == nullptr)
            continue;
        const std::size_t digits = line.find_first_of("0123456789");
        if (digits == std::string::npos)
            continue;
        *target = std::strtoull(line.c_str() + digits, nullptr, 10);
        found = true;
    }
    if (!found)
        return false;
    usage.currentKb = rss + swap;
    usage.peakKb = peak;
    return true;
}

} // namespace platform
