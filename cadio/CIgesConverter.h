// The IGES conversion of the CAD import program: IGES entities become kernel curves and
// surfaces, are trimmed and tessellated at the tolerance and written as the triangle model file.
#pragma once

#include <string>

class CIgesConverter {
public:
    CIgesConverter(std::string input, std::string output, double toleranceMm);

    /// The conversion; with `retry`, a model smaller than the size limit is converted once more
    /// at half the tolerance. True on success (also when the file gave no triangles: nothing is
    /// written then).
    [[nodiscard]] bool run(bool retry);

    /// One attempt at the tolerance into the triangle store: the translation of every entity,
    /// with the milling document saved to the run's private folder and deleted again. False
    /// when the file cannot be read or parsed, an exception ended the attempt, the model is too
    /// large for the tolerance, or entities left out for numbers that are no finite values
    /// leave no surface to write.
    [[nodiscard]] bool convertOnce(double toleranceMm);

    /// The revolution tolerance and the polygon resolution an attempt at t uses.
    static double revolutionTolerance(double toleranceMm);
    static double polygonResolution(double toleranceMm) { return 2.0 * toleranceMm; }

private:
    /// Names the entities left out for numbers that are no finite values, once per run; false
    /// when they leave no surface to write.
    bool reportRefusedNumbers();

    std::string input_;
    std::string output_;
    double toleranceMm_;
    bool retry_ = true;
    double sizeLimit_ = 5.0;
    double retryFactor_ = 0.5;
    bool numbersReported_ = false;
    bool facesReported_ = false;  // the faces left out are named once, not again by the retry
};
