// The IGES conversion of the CAD import program: IGES entities become kernel curves and
// surfaces, are trimmed and tessellated at the tolerance and written as the triangle model file.
#pragma once

#include <cstdint>
#include <string>

class CIgesConverter {
public:
    CIgesConverter(std::string input, std::string output, double toleranceMm);

    /// The conversion; with `retry`, a model smaller than the size limit is converted once more
    /// at half the tolerance. True when the model was written; a file that gives no triangle
    /// fails, saying so.
    [[nodiscard]] bool run(bool retry);

    /// One attempt at the tolerance into the triangle store: the translation of every entity,
    /// with the milling document saved to the run's private folder and deleted again. False
    /// when the file cannot be read or parsed, an exception ended the attempt, the tolerance
    /// asks for more polygons than the budget allows, or entities left out for numbers that are no finite values
    /// leave no surface to write.
    [[nodiscard]] bool convertOnce(double toleranceMm);

    /// The display polygons an attempt may make: set for tests; negative (as at first) gives
    /// the default, half the machine's memory at kBytesPerPolygon each.
    void setPolygonBudget(std::int64_t polygons) { polygonBudget_ = polygons; }
    [[nodiscard]] static std::int64_t defaultPolygonBudget();

    /// The revolution tolerance and the polygon resolution an attempt at t uses.
    static double revolutionTolerance(double toleranceMm);
    static double polygonResolution(double toleranceMm) { return 2.0 * toleranceMm; }

private:
    /// Names the entities left out for numbers that are no finite values, once per run; false
    /// when they leave no surface to write.
    bool reportRefusedNumbers();
    /// After an attempt passed the polygon budget: how many times the tolerance must grow to
    /// keep within it, by what the attempt made.
    [[nodiscard]] double budgetOverrun() const;
    /// Says that the tolerance is refused, naming one that keeps within the budget (found by
    /// trying) after an attempt at `attemptToleranceMm` passed it.
    void refuseTolerance(double attemptToleranceMm);

    std::string input_;
    std::string output_;
    double toleranceMm_;
    bool retry_ = true;
    double sizeLimit_ = 5.0;
    double retryFactor_ = 0.5;
    bool numbersReported_ = false;
    bool facesReported_ = false;
    std::int64_t polygonBudget_ = -1;
    bool probing_ = false; // trying tolerances for the refusal: no refusal of their own
    // Of the last attempt that passed the budget: budgetOverrun, and the polygons it asked for.
    double overrun_ = 1.0;
    double polygonsAsked_ = 0.0; // the faces left out are named once, not again by the retry
};
