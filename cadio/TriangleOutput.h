// How the IGES and 3DM conversions end: the triangles of their container are copied surface by
// surface into TAVCore's triangle model and written as the output file, and a model smaller than
// the size limit is converted once more at half the tolerance.
#pragma once

#include "cadio/tri/KqTriMdl.h"

#include <functional>
#include <string>

enum class CopyResult {
    Done,     ///< written
    Empty,    ///< no triangles: nothing written
    TooSmall, ///< smaller than the size limit on an attempt that may retry; nothing written
    Failed,   ///< the model file could not be written
};

/// Largest extent below which a first attempt is repeated, and the factor of the tolerance then.
constexpr double kRetrySizeLimit = 5.0;
constexpr double kRetryFactor = 0.5;

/// Copies the surfaces of `source` in order into a triangle model, releasing each source surface
/// as it is copied and leaving out those without triangles. An empty model is not written (Empty).
/// With `retry`, a model whose largest extent over x, y and z is below `sizeLimit` is dropped
/// (TooSmall). Otherwise the model is written to `output`, unless the run was cancelled (the
/// kernel's stop flag), which fails.
[[nodiscard]] CopyResult copyAndWrite(kqtri::KqTriMdl& source, const std::string& output, bool retry, double sizeLimit);

/// What the retry needs of a conversion: empty its container and give it the tolerance, run one
/// attempt (false: the conversion failed), and the container's model.
struct TriangleConversion {
    std::function<void(double toleranceMm)> reset;
    std::function<bool()> attempt;
    std::function<kqtri::KqTriMdl&()> model;
    /// The file converted, as the console lines name it.
    std::string input;
};

/// Runs `conversion` at `toleranceMm` and writes its model to `output`; when `retry` is set and
/// the model comes out below the size limit, runs it once more at `factor` times the tolerance
/// and writes that result whatever its size. True when the model was written; an attempt that
/// gives no triangle fails, saying so, since a run without a model must not pass for one.
[[nodiscard]] bool convertWithRetry(const TriangleConversion& conversion, const std::string& output, double toleranceMm,
                                    bool retry, double sizeLimit = kRetrySizeLimit, double factor = kRetryFactor);

/// `convertWithRetry` on the process-wide triangle store: the store is cleared and given the
/// tolerance before each attempt.
[[nodiscard]] bool convertStoreWithRetry(const std::function<bool()>& attempt, const std::string& output,
                                         double toleranceMm, bool retry, const std::string& input = {});
