// Exact points between two points of a rotary pass. The points of a pass stand on the exact
// tool-centre surface, but the machine moves straight between them (X and H along the axis, or
// H and A together around it), and such a move cuts across a convex bend or the edge of a
// cliff. Here a move is sampled against the exact heights and, where it goes under them by
// more than a tolerance, the exact point at its deepest sample is put in and both halves are
// looked at again.
//
// Why the samples suffice. Both ends of a move are free positions of the tool. For a ball of
// radius r every position within r of the model lies in a ball of radius r about a model point
// that holds neither end, so a straight move of length L goes in by at most
// r - sqrt(r^2 - L^2 / 4), about L^2 / (8 r): moves short enough are left alone, and a move is
// sampled so densely that the pieces between samples are that short. A point of a move whose
// height lies between its ends' heights is also within the move's sideways extent (|dX| along
// the axis, the centre's radius times |dA| around it) of the lower end raised to its height,
// which is free: a move narrower than the tolerance goes in by less, however steep.
#pragma once

#include "math/TPMPntsLine.h"
#include "math/TPMVec3D.h"

#include <algorithm>
#include <cmath>

namespace rotaryrefine {

/// How a move is judged.
struct Limits {
    double tolMm = 0.002; ///< how far under the exact height a sample may lie
    double ballMm = 0.0;  ///< radius of the tool grown by its stock when it is a ball, else 0
    double pieceMm = 0.1; ///< longest piece of a move between two samples
    int maxSamples = 64;  ///< samples of one move at most
    int maxDepth = 24;    ///< halvings of one move at most
};

/// The depth a straight move of length `lengthMm` can reach into the model when both its ends
/// are free, for a ball of radius `ballMm` (infinite when the tool is not a ball).
inline double chordDepth(double lengthMm, double ballMm)
{
    if (!(ballMm > 0.0))
        return HUGE_VAL;
    const double half = lengthMm * 0.5;
    return half >= ballMm ? ballMm : ballMm - std::sqrt(ballMm * ballMm - half * half);
}

/// Appends to `out` the points to put between `a` and `b` (neither of them), in order. A move
/// is described by four calls: `lerp(a, b, t)` its point at t in [0, 1]; `exact(a, b, t, p)` the
/// exact point at t (false on a kernel error, which ends the refinement with false);
/// `length(a, b)` the length of its centre's path; `extent(a, b)` its sideways extent.
/// `heightAxis` is the coordinate that holds the height (2 for z, 1 for H).
template <class Lerp, class Exact, class Length, class Extent>
bool refineMove(const TPMVec3D& a, const TPMVec3D& b, const Limits& limits, int heightAxis, const Lerp& lerp,
                const Exact& exact, const Length& length, const Extent& extent, TPMPntsLine& out, int depth = 0)
{
    if (depth >= limits.maxDepth || extent(a, b) <= limits.tolMm)
        return true;
    const double len = length(a, b);
    if (chordDepth(len, limits.ballMm) <= limits.tolMm)
        return true;
    int n = 2;
    while (n < limits.maxSamples && len / n > limits.pieceMm)
        n *= 2;
    double worst = limits.tolMm;
    TPMVec3D worstAt;
    bool found = false;
    for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n;
        TPMVec3D e;
        if (!exact(a, b, t, e))
            return false;
        const double under = e[heightAxis] - lerp(a, b, t)[heightAxis];
        if (under > worst) {
            worst = under;
            worstAt = e;
            found = true;
        }
    }
    if (!found)
        return true;
    if (!refineMove(a, worstAt, limits, heightAxis, lerp, exact, length, extent, out, depth + 1))
        return false;
    out.AddPoint(worstAt);
    return refineMove(worstAt, b, limits, heightAxis, lerp, exact, length, extent, out, depth + 1);
}

} // namespace rotaryrefine
