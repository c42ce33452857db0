// Child processes, as CreateProcess, GetExitCodeProcess and TerminateProcess gave them: the
// calculation, import and optimiser programs are started, polled and cancelled through this.
#pragma once

#include "platform/Timeout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// One child process, started with posix_spawn from an argument vector (never through a shell).
/// Move-only. The destructor neither waits for nor ends a running child; it stays running, and
/// is reaped by nobody until this process ends, as a closed Windows process handle would leave
/// it. Use one Process object from one thread at a time.
class Process {
public:
    /// Exit code reported while the child runs (Windows' STILL_ACTIVE). A child's own exit code
    /// is 0 to 255 on Linux, so it never collides.
    static constexpr std::int32_t kStillActive = 259;

    enum class WaitResult { Exited, Timeout, Failed };

    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    /// Starts `program` with `arguments` (argv[1] onwards; argv[0] is `program`). A program
    /// name without '/' is looked up in PATH; with one, it is used as given. `workingFolder`,
    /// when not empty, is the child's current folder; otherwise it inherits ours. The child
    /// inherits the environment, standard streams and default signal handling. False when the
    /// program or folder is missing or cannot be run, with error() naming it and the reason.
    /// `standardErrorFile`, when not empty, takes the child's standard error in place of ours:
    /// made or emptied, readable by the user only, never through a symbolic link.
    [[nodiscard]] bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& workingFolder = {},
                             const std::filesystem::path& standardErrorFile = {});

    [[nodiscard]] bool isStarted() const { return pid_ > 0; }
    [[nodiscard]] int pid() const { return pid_; }
    [[nodiscard]] const std::string& error() const { return error_; }

    /// Polls without blocking: kStillActive while the child runs; afterwards its exit code, the
    /// code given to terminate() when that ended it, or 128 + the signal number when a signal
    /// from elsewhere did. kStillActive too when nothing was started.
    [[nodiscard]] std::int32_t exitCode();
    /// The signal that ended the child (not counting terminate()), or 0.
    [[nodiscard]] int terminatingSignal() const { return signal_; }

    /// Waits at most `timeoutMs` (kInfiniteMs: no limit) for the child to end.
    [[nodiscard]] WaitResult wait(std::uint32_t timeoutMs);

    /// Ends the child at once (SIGKILL) and waits for it; exitCode() then reports `exitCode`
    /// (e.g. -100 for a cancelled calculation). False, with the exit code left as it was, when
    /// the child had already ended by itself or nothing was started.
    bool terminate(std::int32_t exitCode);
    /// As terminate(), but asks first: SIGTERM, then up to `graceMs` for the child to clean up
    /// and end, then SIGKILL. However it ends, exitCode() reports `exitCode`.
    bool terminateGracefully(std::int32_t exitCode, std::uint32_t graceMs);

    /// What a test sends a child at a moment it chose (stopHereForTests).
    enum class Signal { Terminate, Kill, Stop, Continue };
    /// Sends `signal` to the running child; false when nothing runs.
    bool sendSignal(Signal signal);
    /// Waits at most `timeoutMs` for the child to stop itself (stopHereForTests); false when it
    /// ended first or the time ran out.
    [[nodiscard]] bool waitUntilStopped(std::uint32_t timeoutMs);

    /// Memory of a running child in KiB: resident plus swapped now, and the resident peak.
    struct MemoryUsage {
        std::uint64_t currentKb = 0;
        std::uint64_t peakKb = 0;
    };
    /// False when nothing runs or the figures cannot be read.
    [[nodiscard]] bool memoryUsage(MemoryUsage& usage) const;

private:
    void recordStatus(int status);
    bool reapWithoutBlocking();

    int pid_ = -1;
    bool exited_ = false;
    std::int32_t exitCode_ = kStillActive;
    int signal_ = 0;
    bool terminateRequested_ = false;
    bool endedByTerminate_ = false;
    std::int32_t requestedExitCode_ = 0;
    std::string error_;
};

} // namespace platform
