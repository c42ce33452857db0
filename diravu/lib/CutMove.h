// The optimiser's cutting core: one straight move of one body of the tool assembly through the
// grid stock, lowering the cells whose material stands above the body's swept lower surface
// (a cutting pass) or only recording what was met (a checking pass), and the read-only height
// and touch queries that the rapid and clearance logic use.
#pragma once

#include "diravu/lib/ToolAssembly.h"

class Op5Sol3;

namespace tavdiravu {

/// What the cutting core needs of the run besides the move: the run's settings and the two
/// running maxima it raises.
struct CutState {
    int plane = 0;     ///< CUT-PLANE 0 (vertical tool axis) to 4
    int optMode = 0;   ///< OPT-MODE
    int autoClG00 = 0; ///< AUTO-CL-G00
    double workingMm = 0.0001;
    double smallMm = 1e-8;
    double large = 1000000;
    /// The highest stock top met by a cutting kernel in the run (from -large).
    double largestCutHeight = -1000000;
    /// The assembly's deepest penetration met by an interference check.
    double assemblyInterference = 0;
};

/// Pass code bits: the low four bits are the cell class to write, the role bits say what the
/// pass does.
inline constexpr int kPassTouch = 0x10;
inline constexpr int kPassFlute = 0x20;
inline constexpr int kPassInterference = 0x40;
inline constexpr int kPassJigMark = 0x80;

/// Flags of a move.
inline constexpr int kFlagStartCut = 0x1;
inline constexpr int kFlagDownwards = 0x2;
inline constexpr int kFlagFluteCheck = 0x20;
inline constexpr int kFlagJigCheck = 0x100;

/// Hit bits.
inline constexpr int kHitTouch = 0x10;
inline constexpr int kHitFlute = 0x20;
inline constexpr int kHitInterference = 0x40;
inline constexpr int kHitJig = 0x100;
inline constexpr int kHitInsertBody = 0x100000;

/// The square root of x; a negative x is printed ("sqrt %.9lf") and gives 0.
[[nodiscard]] double guardedSqrt(double x);

/// Cuts (or probes) the solid along p0 -> p1 with `body`; the points are the centre of the
/// body's corner arc. `volume` gets the removed volume, `length` the move's length as the kernel
/// measures it (left unwritten for an absent body), `engagement` the engagement angle in degrees
/// or the mean cut depth, and a radial ratio. Returns the hit bits, or the pass code when the
/// rapid clearance test fails.
int CutMove(int flags, Op5Sol3& solid, const float p0[3], const float p1[3], ToolBody& body, int passCode,
            double cutTolerance, double& volume, double& length, double engagement[2], CutState& state);

/// The steps of an indexable-insert cutter along a move of dx, dy (absolute): it is stamped at
/// the n + 1 points A + k (B - A) / n, one step per cell along the longer axis and one more for a
/// part cell; 0 for a descent (one stamp at its end), -1 for a move far beyond any grid.
[[nodiscard]] int InsertStampSteps(double dx, double dy, double sx, double sy, double workingMm);

/// True when no cell can be met by a body of radius R and corner r along a -> b.
[[nodiscard]] bool MoveBeyondStock(const Op5Sol3& solid, const float a[3], const float b[3], double R, double r,
                                   double cutTolerance, const CutState& state);
/// True when the move only backs away along the tool axis.
[[nodiscard]] bool IsAxialRetract(const float p0[3], const float p1[3], const CutState& state);

/// The highest stock top under the body moved along p0 -> p1: -large when the footprint holds no
/// cell; for a move without horizontal motion the highest top under the body's disc that stands
/// above the body there, or -10000 when there is none.
[[nodiscard]] double StockHeightUnderMove(const Op5Sol3& solid, const float p0[3], const float p1[3],
                                          const ToolBody& body, const CutState& state);

/// 1 when the body placed at `point` reaches into the stock by more than `tolerance`. With `out`
/// given, flat bodies report the highest hit top, ball and corner bodies the deepest
/// penetration; out starts at -100000.
int BodyTouchesStock(const Op5Sol3& solid, const float point[3], const ToolBody& body, double tolerance, float* out,
                     const CutState& state);

namespace sidecut {
/// Side kernels for a horizontal tool axis (CUT-PLANE 1 to 4). Lines are rows for planes 1 and 2,
/// columns for planes 3 and 4; ranges are half-open.
int flat(int first, int end, Op5Sol3& solid, const float a[3], const float b[3], const ToolBody& body, int passCode,
         double cutTolerance, double& volume, double& length, const CutState& state);
int corner(Op5Sol3& solid, const float a[3], const float b[3], const ToolBody& body, int passCode, double cutTolerance,
           double& volume, double& length, const CutState& state);
void sweep(int first, int end, Op5Sol3& solid, const float a[3], const float b[3], const ToolBody& body, int passCode,
           double cutTolerance, const CutState& state);
} // namespace sidecut

} // namespace tavdiravu
