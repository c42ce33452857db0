// One optimiser run on the worker thread: parameters from the link file, its ".ccm" companion,
// the file arguments and the overrides; the list file; the input solid; messages and the run code.
#pragma once

#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/ToolAssembly.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class Op5Sol3;

namespace platform {
class Registry;
}

namespace tavdiravu {

class RunObserver;

// The pause and resume requests the caller sends while the run goes on.
enum class ControlRequest : int { None = 0, Pause = 2, Resume = 10 };

// Tolerances of the run; finer in inch mode.
struct RunTolerances {
    double workingMm = 0.0001;
    double smallMm = 1e-8;
    double large = 1000000;
};

class OptimiserRun {
public:
    // Errors go to `errors`, the other messages to `console`, and all of them, once it is open,
    // to the list file. The registry answers the tool safety factor.
    OptimiserRun(std::ostream& console, std::ostream& errors, platform::Registry& registry);
    ~OptimiserRun();
    OptimiserRun(const OptimiserRun&) = delete;
    OptimiserRun& operator=(const OptimiserRun&) = delete;

    // Runs with the arguments after the program name: link file, input CL, input solid, output CL,
    // output solid, then KEY=VALUE overrides: loads everything, runs the CL loop and the end-of-run
    // steps. Returns the run code (see Messages.h); the list file
    // is flushed and closed when it returns.
    [[nodiscard]] int run(const std::vector<std::string>& arguments);

    // Written from the UI side at any time, read afresh by the worker at every poll.
    void request(ControlRequest request) { control_.store(static_cast<int>(request)); }
    [[nodiscard]] ControlRequest control() const { return static_cast<ControlRequest>(control_.load()); }

    [[nodiscard]] const ParameterStore& parameters() const { return parameters_; }
    [[nodiscard]] const RunTolerances& tolerances() const { return tolerances_; }
    // The loaded input solid, or null before it is loaded.
    [[nodiscard]] const Op5Sol3* solid() const { return solid_.get(); }
    [[nodiscard]] const ToolAssembly& tool() const { return tool_; }
    // TOOL_SAFETY times the cell size of the solid.
    [[nodiscard]] double shankSafetyMm() const { return shankSafetyMm_; }

    // Writes the text unchanged to the console and the list file.
    void listPrint(std::string_view text);
    // "ERROR : ", the message text, " [ detail ] " when given and a line end to the error
    // stream and the list file; then ends the run with the code the message maps to.
    [[noreturn]] void failRun(int code, std::string_view detail);
    // The same line headed "WARNING : " to the console and the list file; marks the run as warned
    // and ends it when WARN-MODE is 1.
    void reportWarning(int code, std::string_view detail);
    // The interference warning: the labels of the kinds, the text of 10011, the two points (one
    // when they coincide) and, for the variant, a trailing text. Marks the run and ends it when
    // WARN-MODE is 1 or a kind's check is set to stop.
    void reportInterference(int kinds, const float a[3], const float b[3], std::string_view trailer = {});
    // The warning of an arc whose start and end radii differ.
    void reportArc(const float start[3], const float centre[3], const float end[3], double startRadius,
                   double endRadius);
    // 3 while no warning was written, 6 after one.
    [[nodiscard]] int status() const { return status_; }
    [[nodiscard]] platform::Registry& registry() { return registry_; }
    // The link file of the run (the first argument).
    [[nodiscard]] const std::string& linkPath() const { return linkPath_; }
    // Called by the worker with the run loop's observer; null for none.
    void setObserver(RunObserver* observer) { observer_ = observer; }
    // Which file of the run `path` names however it is spelt ("the input CL file \"in.ycl\""):
    // an input, or one of the outputs other than `except`; empty when none.
    [[nodiscard]] std::string fileOfTheRun(const std::string& path, std::string_view except = {}) const;

private:
    void start(const std::vector<std::string>& arguments);
    void print(std::ostream& stream, std::string_view text);
    // The message line of `code` headed by `kind`.
    [[nodiscard]] static std::string messageLine(const char* kind, int code, std::string_view detail);
    /// Ends the run with `message` when `path` names something other than a regular file; a
    /// missing file is said where it is read.
    void refuseSpecialInput(const char* what, const std::string& path, int message);
    /// Ends the run with `message` when the output `key` (the list file, the output CL file, the
    /// output solid) would be written over an input or another output.
    void refuseSharedFile(const char* what, const char* key, int message);
    void openListFile();
    void loadSolid();
    void readToolSafety();

    std::ostream& console_;
    std::ostream& errors_;
    platform::Registry& registry_;
    struct ListFileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, ListFileCloser> list_;
    ParameterStore parameters_;
    RunTolerances tolerances_;
    std::unique_ptr<Op5Sol3> solid_;
    ToolAssembly tool_;
    double shankSafetyMm_ = 0;
    std::string linkPath_;
    int status_ = 3;
    RunObserver* observer_ = nullptr;
    std::atomic<int> control_{0};
};

} // namespace tavdiravu
