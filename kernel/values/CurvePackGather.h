// Gathering rules shared by the curve-against-line and curve-against-plane packs: which
// per-segment approach candidates are kept, and how the result arrays grow (the parallel
// arrays of one table together, here and in the intersection pack). Private to kernel/values.
#pragma once

#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

/// Approach distances closer than this are one distance (all of them are kept).
inline constexpr double kApproachTie = 1e-6;

/// What happens to an approach candidate of distance d against the reference distance.
enum class ApproachStep { Append, Restart, Drop };

/// Appends within kApproachTie of the reference, restarts the list when clearly smaller, drops
/// otherwise; the reference follows every kept candidate.
inline ApproachStep approachStep(double d, double& reference)
{
    if (std::fabs(d - reference) <= kApproachTie) {
        reference = d;
        return ApproachStep::Append;
    }
    if (d < reference) {
        reference = d;
        return ApproachStep::Restart;
    }
    return ApproachStep::Drop;
}

/// Grows a full array before entry `used` is written: doubled, or by one entry.
template <class Array> void growForEntry(Array& a, int used, bool doubling)
{
    if (used < a.arraySize())
        return;
    const int size = a.arraySize();
    a.resize(doubling ? (size > 0 ? 2 * size : 1) : size + 1);
}

/// Room of the approach and crossing arrays per segment before they grow.
inline constexpr int kApproachesPerSegment = 5;
inline constexpr int kCrossingsPerSegment = 4;

/// growForEntry on every array of one result table: its parallel arrays grow together.
template <class... Arrays> void growAllForEntry(int used, bool doubling, Arrays&... arrays)
{
    (growForEntry(arrays, used, doubling), ...);
}

/// Resizes every array of one result table to size when size is positive (a zero size leaves
/// the table as it is).
template <class... Arrays> void resizeAll(int size, Arrays&... arrays)
{
    if (size > 0)
        (arrays.resize(size), ...);
}

/// The i-th point of a list of three doubles a point.
inline SpCoord3 pointAt(const double* list, int i)
{
    return SpCoord3(list[3 * i], list[3 * i + 1], list[3 * i + 2]);
}

/// Curve-parameter gap within which two crossings at the same point are one crossing, seen
/// from both segments of a joint.
inline constexpr double kSameCrossingParam = 1e-10;

/// true when the crossing (t, p) repeats the last recorded one of `count` (parameters ts,
/// points pts).
template <class Points, class Params>
bool repeatsLastCrossing(double t, const SpCoord3& p, int count, Points& pts, Params& ts)
{
    if (count < 1)
        return false;
    return std::fabs(ts[count - 1] - t) <= kSameCrossingParam && pts[count - 1].distance(p) < kApproachTie;
}

/// A line shorter than this, or a plane normal, is degenerate: the packs report nothing.
inline constexpr double kDegenerateLength = 1e-6;

/// The cubic form of curve and the power coefficients of its segments in the global parameter
/// (12 doubles a segment): false when the form or the coefficients cannot be had.
inline bool cubicSegments(const SpBezier& curve, SpBezier& cubic, std::vector<double>& coefficients)
{
    if (cubic.create4DegreeCurve(curve, kPmCubicFormTol) != 0 || cubic.getns() < 1) {
        return false;
    }
    try {
        coefficients.assign(12 * static_cast<std::size_t>(cubic.getns()), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return cubic.getPolynominal(coefficients.data()) == 0;
}
