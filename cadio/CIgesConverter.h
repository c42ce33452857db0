// The IGES conversion of the CAD import program: IGES entities become kernel curves and
// surfaces, are trimmed and tessellated at the tolerance and written as the triangle model file.
#pragma once

#include <string>

class CIgesConverter {
public:
    CIgesConverter(std::string input, std::string output, double toleranceMm);

    /// The conversion; with `retry`, a model smaller than the size limit is converted once more
    /// at half the tolerance. True on success.
    [[nodiscard]] bool run(bool retry);

private:
    std::string input_;
    std::string output_;
    double toleranceMm_;
};
