// Desktop services through outside programs (systemd-inhibit, xdg-open), started with Process.
#include "platform/Desktop.h"

#include "platform/Process.h"

#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// The one inhibitor child of this process while the computer is kept awake.
struct AwakeState {
    std::mutex guard;
    std::unique_ptr<Process> inhibitor;
};

AwakeState& awakeState()
{
    static AwakeState* state = new AwakeState(); // lives to the end of the process
    return *state;
}

} // namespace

void reapInBackground(Process&& process)
{
    std::thread([child = std::move(process)]() mutable { (void)child.wait(kInfiniteMs); }).detach();
}

bool keepAwake(bool on)
{
    AwakeState& state = awakeState();
    std::lock_guard<std::mutex> lock(state.guard);
    if (!on) {
        if (state.inhibitor) {
            state.inhibitor->terminate(0);
            state.inhibitor.reset();
        }
        return false;
    }
    if (state.inhibitor && state.inhibitor->exitCode() == Process::kStillActive)
        return true;
    state.inhibitor.reset();
    // sd_booted(): only a system run by systemd has logind to talk to.
    if (access("/run/systemd/system", F_OK) != 0)
        return false;
    auto inhibitor = std::make_unique<Process>();
    if (!inhibitor->start("systemd-inhibit",
                          {"--what=idle:sleep", "--who=Carvona", "--why=Sending a job to the machine", "--mode=block",
                           "sleep", "infinity"}))
        return false;
    state.inhibitor = std::move(inhibitor);
    return true;
}

bool openWithDesktop(std::string_view pathOrUrl, std::string* error)
{
    Process opener;
    if (!startDesktopOpener(pathOrUrl, opener, error))
        return false;
    reapInBackground(std::move(opener));
    return true;
}

bool startDesktopOpener(std::string_view pathOrUrl, Process& opener, std::string* error)
{
    if (pathOrUrl.empty()) {
        if (error)
            *error = "nothing to open";
        return false;
    }
    // A leading '-' would read as an option of xdg-open.
    std::string target(pathOrUrl);
    if (target.front() == '-')
        target = "./" + target;
    if (!opener.start("xdg-open", {target})) {
        if (error)
            *error = opener.error();
        return false;
    }
    return true;
}

std::filesystem::path userTempFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

} // namespace platform
