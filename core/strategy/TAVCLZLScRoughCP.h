// Z-level roughing strategy: runs the Z-level roughing engine over the milling areas of the
// process's link file and stamps the process's path settings into the YCL file it wrote.
#pragma once

#include "core/linkfile/TAVZLScRoughingCPInfo.h"

#include <functional>
#include <string>

class TAVCLZLScRoughCP : public TAVZLScRoughingCPInfo {
public:
    explicit TAVCLZLScRoughCP(const char* ylkFileName) : TAVZLScRoughingCPInfo(ylkFileName) { }

    /// The whole calculation; true when the YCL file holds the finished roughing path. The
    /// engine's log is deleted after success and kept after a failure.
    [[nodiscard]] bool Execute();
    /// Rereads the YCL file, raises its from-point Z and clearance Z by the corner radius and
    /// writes it back with the process's settings. `afterRead`, when given, is called once the
    /// engine's file has been read whole, before the YCL file is written.
    [[nodiscard]] bool WriteTAVClPath(const std::string& engineFile, const std::function<void()>& afterRead = {});
};
