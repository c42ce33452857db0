// The Rhino 3DM conversion of the CAD import program: the 3DM reader fills the conversion
// manager's triangle model, which is written as the triangle model file, with one retry at half
// the tolerance for small models.
#pragma once

#include "cadio/TriangleOutput.h"

#include <string>

class KQWorkbay;

class CRhinoConverter {
public:
    /// No document: each attempt makes its own.
    CRhinoConverter(std::string input, std::string output, double toleranceMm);

    /// The conversion with the retry rule when `retry` is set. True when the model was written;
    /// a file that gives no triangle fails, saying so.
    [[nodiscard]] bool run(bool retry);

private:
    // One attempt: the file read and its triangles handed to the manager's model.
    bool convertOnce();

    std::string input_;
    std::string output_;
    KQWorkbay* document_ = nullptr;
    double toleranceMm_;
    bool retry_ = true;
    double sizeLimit_ = kRetrySizeLimit;
    double retryFactor_ = kRetryFactor;
};
