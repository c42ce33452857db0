// The machine simulator program, started for one test: its transcript file, the folder it copies
// command files into, and a wait until it serves. Named objects of the test process and the
// programs it starts live in a namespace of their own, so simultaneous test runs never meet.
#pragma once

#include "machine/SimulatorBlock.h"

#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "platform/SharedName.h"
#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace machine::test {

/// Gives this test process (and what it starts) named objects of its own, removed again when
/// the process ends.
inline void isolateNamedObjects()
{
    const std::string own = "mt" + std::to_string(getpid());
    setenv("CARVONA_OBJECT_NAMESPACE", own.c_str(), 0);
    const char* space = std::getenv("CARVONA_OBJECT_NAMESPACE");
    if (space != nullptr && own == space) {
        // Only a namespace this process made for itself is cleared at its end.
        static const bool kRemovedAtExit = (std::atexit(platform::removeNamespaceObjects), true);
        (void)kRemovedAtExit;
    }
}

/// Before any test object opens a named object.
inline const bool kNamedObjectsIsolated = (isolateNamedObjects(), true);

inline std::filesystem::path programFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

class SimulatorProcess {
public:
    /// Starts the simulator with `options` (see machine-simulator's usage) for device `name`.
    explicit SimulatorProcess(std::vector<std::string> options = {}, const std::string& name = "Velmor Cedar") :
        name_(name)
    {
        isolateNamedObjects();
        std::filesystem::create_directories(outputFolder());
        options.insert(options.end(), {"--name", name, "--transcript", transcriptFile().string(), "--output-folder",
                                       outputFolder().string()});
        if (!process_.start(programFolder() / "machine-simulator", options)) {
            error_ = process_.error();
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            platform::SharedMemory block;
            if (block.openExisting(simblock::blockName(name)) && block.size() > simblock::kServingByte &&
                (static_cast<const std::uint8_t*>(block.data())[simblock::kServingByte] & simblock::kServingBit) != 0) {
                serving_ = true;
                return;
            }
            if (process_.exitCode() != platform::Process::kStillActive) {
                error_ = "the simulator ended with " + std::to_string(process_.exitCode());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        error_ = "the simulator did not start serving";
    }
    ~SimulatorProcess() { stop(); }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    void stop()
    {
        if (process_.isStarted() && process_.exitCode() == platform::Process::kStillActive)
            (void)process_.terminate(0);
    }

    [[nodiscard]] bool serving() const { return serving_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] std::filesystem::path transcriptFile() const { return folder_.path() / "transcript.txt"; }
    [[nodiscard]] std::filesystem::path outputFolder() const { return folder_.path() / "received"; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }

    /// The transcript lines written so far.
    [[nodiscard]] std::vector<std::string> transcript() const
    {
        std::vector<std::string> lines;
        std::ifstream in(transcriptFile());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    /// The transcript lines from `from` on.
    [[nodiscard]] std::vector<std::string> transcriptFrom(std::size_t from) const
    {
        std::vector<std::string> lines = transcript();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())));
        return lines;
    }

    /// Waits at most a few seconds until the transcript holds `line`.
    [[nodiscard]] bool waitForLine(const std::string& line) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& seen : transcript()) {
                if (seen == line)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string name_;
    platform::test::TempFolder folder_;
    platform::Process process_;
    bool serving_ = false;
    std::string error_;
};

} // namespace machine::test
