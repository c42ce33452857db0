// The frame of the CAD import program TAVCADIO: command line, the progress window on the shared
// progress block, the conversion record and the dispatch to the converter of the file type.
#pragma once

#include <cstdint>
#include <string>

/// One conversion: which kind of file, where it comes from, where the triangle model goes, and
/// the chordal tolerance of the tessellating converters (IGES and 3DM).
class CCadConverter {
public:
    /// File type codes of the command line.
    static constexpr std::int32_t kTypeDxf = 0;
    static constexpr std::int32_t kTypeRhino = 1;
    static constexpr std::int32_t kTypeIges = 2;
    static constexpr std::int32_t kTypeStl = 3;

    /// Exit codes; the caller sees their low 8 bits (-1 as 255, -128 as 128).
    static constexpr int kExitDone = 0;
    static constexpr int kExitOutOfMemory = 2;
    static constexpr int kExitFailed = -1;
    static constexpr int kExitNoProgressBlock = -2;
    static constexpr int kExitProgressNotClosed = -3;
    static constexpr int kExitOtherError = -128;

    static constexpr double kDefaultToleranceMm = 0.01;
    /// The finest tolerance taken: the distance below which the geometry kernel holds two points
    /// to be one, a thousandth of the finest machine step. Finer asks for polygons no later step
    /// can tell apart, which only the kernel's finest division would bound, after minutes.
    static constexpr double kFinestToleranceMm = 1e-6;
    /// The upper end of the progress window: the main program shows the rest itself.
    static constexpr std::int32_t kProgressMax = 90;

    std::int32_t type = kTypeDxf;
    std::string output;
    std::string input;
    double toleranceMm = kDefaultToleranceMm;

    /// Runs the converter of `type`; true when it reported success. A type outside 0..3
    /// converts nothing and counts as success.
    [[nodiscard]] bool convert() const;

    /// The whole program: `argv` is "TAVCADIO type input output [tolerance]". Returns the exit
    /// code. Every exception ends here: std::bad_alloc as 2, an int as itself, others as -128.
    static int run(int argc, const char* const* argv);

    /// The console line for a tolerance that is not taken: `text` as the user gave it; when the
    /// refusal comes from the work it asks for, the least tolerance (mm) that keeps within the
    /// most triangles this machine's memory lets an import make (`leastPasses` false: the
    /// largest tolerance tried, which asks for more still).
    static void reportRefusedTolerance(const std::string& text, double leastMm = 0.0, std::int64_t mostTriangles = 0,
                                       bool leastPasses = true);
    /// The console line for a tolerance finer than kFinestToleranceMm.
    static void reportTooFineTolerance(const std::string& text);
    /// The console line for a tolerance too fine for the model's extent (mm): `leastMm` is
    /// the least taken for it.
    static void reportToleranceBelowModel(const std::string& text, double extentMm, double leastMm);
};
