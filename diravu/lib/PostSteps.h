// The post-steps after a run: the auxiliary programs Rurezi (point reduction), slow (corner
// slow-down) and pathfit (arc or NURBS fitting) pass over the output CL file in this order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace tavdiravu {

class ParameterStore;

// One auxiliary program call: the program and its argument vector (no shell).
struct AuxiliaryCall {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

class PostSteps {
public:
    // Temporary results go into a private folder made for this run and removed with it.
    PostSteps(ParameterStore& parameters, platform::Registry& registry);
    ~PostSteps();
    PostSteps(const PostSteps&) = delete;
    PostSteps& operator=(const PostSteps&) = delete;

    // Runs the steps the parameters ask for. 0, or 321 when a program cannot be started or its
    // name is not a bare program name of the auxiliary folder.
    [[nodiscard]] int run();

    // The folder of the auxiliary programs (registry value "exec"), empty when not set.
    [[nodiscard]] std::filesystem::path auxiliaryFolder() const;

private:
    [[nodiscard]] bool resolveProgram(const char* nameKey, const char* defaultName, std::filesystem::path& program);
    [[nodiscard]] std::string source() const;
    [[nodiscard]] int runRurezi();
    [[nodiscard]] int runSlow();
    [[nodiscard]] int runPathfit();
    // Runs and waits; the program's exit code, or -1 when it could not be started.
    [[nodiscard]] int execute(const AuxiliaryCall& call);
    [[nodiscard]] std::filesystem::path temporary(const char* extension);
    void takeOver(const std::filesystem::path& result);

    ParameterStore& parameters_;
    platform::Registry& registry_;
    std::filesystem::path folder_;
    int temporaryCount_ = 0;
};

} // namespace tavdiravu
