// The Rhino 3DM conversion of the CAD import program.
#pragma once

#include <string>

class CRhinoConverter {
public:
    CRhinoConverter(std::string input, std::string output, double toleranceMm);

    /// The conversion; with `retry`, a model smaller than the size limit is converted once more
    /// at half the tolerance. True on success.
    [[nodiscard]] bool run(bool retry);

private:
    std::string input_;
    std::string output_;
    double toleranceMm_;
};
