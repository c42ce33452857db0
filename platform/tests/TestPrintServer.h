// A print server of the tests' own: a real cupsd with its configuration, spool and Unix socket
// in a temporary folder (run as the lp user when the tests run as root), whose queues hand every
// job to a capture backend that writes it to "<capture folder>/<job id>.raw" and its title to
// "<job id>.title". The server ends with the test program that started it, and runs in a
// session of its own, so that only the test stops and continues it. While the server lives,
// CUPS_SERVER points this process and the programs it starts at it, so code under test prints
// to it as to any print server.
#pragma once

#include "platform/Process.h"
#include "platform/tests/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::test {

class TestPrintServer {
public:
    /// What the capture backend kept of one job.
    struct CapturedJob {
        std::string title;
        std::string bytes;
    };

    /// IPP job states, as the server reports them.
    enum JobState : int {
        kJobUnknown = 0,
        kJobPending = 3,
        kJobHeld = 4,
        kJobProcessing = 5,
        kJobStopped = 6,
        kJobCanceled = 7,
        kJobAborted = 8,
        kJobCompleted = 9,
    };

    /// Starts the server; check running() (error() says why it did not start).
    TestPrintServer();
    /// Stops the server, puts CUPS_SERVER back and removes the folder.
    ~TestPrintServer();
    TestPrintServer(const TestPrintServer&) = delete;
    TestPrintServer& operator=(const TestPrintServer&) = delete;

    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    /// The server's socket (what CUPS_SERVER holds).
    [[nodiscard]] const std::filesystem::path& socketPath() const { return socket_; }
    /// Where the capture backend writes the jobs.
    [[nodiscard]] const std::filesystem::path& captureFolder() const { return capture_; }

    /// Adds an enabled queue `name` that accepts jobs, set up with a driver whose NickName (the
    /// queue's "printer-make-and-model") is `makeAndModel`, capturing into captureFolder().
    /// `usbUri`, when given ("usb://Make/Model?serial=..."), is the queue's device address in
    /// place of deviceUri(): its jobs are captured just the same. False, with error() saying why,
    /// when lpadmin refused.
    [[nodiscard]] bool addQueue(const std::string& name, const std::string& makeAndModel = "Carvona Test Printer",
                                const std::string& usbUri = {});
    /// Makes `name` the server's default queue.
    [[nodiscard]] bool setDefaultQueue(const std::string& name);
    /// Makes `name` refuse new jobs (as cupsreject does).
    [[nodiscard]] bool rejectJobs(const std::string& name);
    /// Gives queue `name` the description `info` (its "printer-info").
    [[nodiscard]] bool describeQueue(const std::string& name, const std::string& info);
    /// Stops queue `name` (as cupsdisable does): it keeps its jobs and is no longer idle.
    [[nodiscard]] bool stopQueue(const std::string& name);
    /// Stops the server's process where it stands (SIGSTOP), as a server that stops answering,
    /// and lets it go on again; false when it does not run. Nothing else continues it: a
    /// signal to the test's process group (job control, or the SIGHUP and SIGCONT the kernel
    /// sends to a group with a stopped member when the group's last parent outside it ends)
    /// never reaches the server's own session.
    bool freeze() { return daemon_.sendSignal(platform::Process::Signal::Stop); }
    bool thaw() { return daemon_.sendSignal(platform::Process::Signal::Continue); }
    /// The server's process id.
    [[nodiscard]] int pid() const { return daemon_.pid(); }
    /// The device URI every queue of this server has.
    [[nodiscard]] std::string deviceUri() const { return "capture:" + capture_.string(); }

    /// The state of job `id` (kJobUnknown when the server does not know it).
    [[nodiscard]] int jobState(int id) const;
    /// Waits at most `timeout` for job `id` to end (completed, cancelled or aborted); its last
    /// state.
    [[nodiscard]] int waitForJobEnd(int id, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    /// What the backend captured of job `id`, once its files are complete; none when it has
    /// not (or not yet) written it.
    [[nodiscard]] std::optional<CapturedJob> capturedJob(int id) const;
    /// The ids of all captured jobs, in ascending order.
    [[nodiscard]] std::vector<int> capturedJobIds() const;

private:
    bool start();
    bool runTool(const std::string& tool, const std::vector<std::string>& arguments);
    void setEnv(const std::string& name, const std::optional<std::string>& value);

    TempFolder root_;
    std::filesystem::path socket_;
    std::filesystem::path capture_;
    platform::Process daemon_;
    bool running_ = false;
    std::string error_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

} // namespace platform::test
