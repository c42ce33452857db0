// What the simulated stock reads of the process it cuts: the cutter-location path and the names
// of the process's link and path files, which the optimiser programs are given. The job's process
// answers it; the stock stands below the job and knows no more of it.
#pragma once

#include <string>

class TPMCLPath;

class SimProcessInfo {
public:
    /// The path when it has elements, else null.
    [[nodiscard]] virtual TPMCLPath* GetCLPath() = 0;
    /// The process's link file.
    [[nodiscard]] virtual std::string GetYLKFileName() const = 0;
    /// The process's CL path file.
    [[nodiscard]] virtual std::string GetYCLFileName() const = 0;

protected:
    ~SimProcessInfo() = default;
};
