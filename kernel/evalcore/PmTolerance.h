// The evaluation core's shared tolerances, each named once with its unit and the reason for
// its value. They are fixed constants of the routines that use them (a caller passes its own
// where it has one); tolerances that belong to one routine alone stay beside it. The point
// tolerance, which the numeric layer uses too, is that layer's.
#pragma once

#include "kernel/numeric/PmNumTolerance.h"

/// Sine of an angle (a cross or a dot product of unit vectors): directions whose sine lies
/// below this are parallel, a direction whose cosine with a normal lies below it is in the
/// plane. The point tolerance at unit distance.
inline constexpr double kPmParallelTol = 1e-6;
/// Curve and patch parameters (unit ranges): parameters, knots and intervals closer than this
/// are the same, and a Newton step shorter than this makes no progress worth another step.
inline constexpr double kPmParamTol = 1e-6;
/// Pivot below which a small linear system (entries of about unit size) counts as singular.
inline constexpr double kPmPivotTol = 1e-12;
/// A squared length, a determinant, a derivative or a denominator below this counts as zero:
/// the square of the point tolerance, so what is degenerate as a length is so squared.
inline constexpr double kPmVanishing = 1e-12;
/// Parameter step (unit ranges) that ends an iteration: some 4500 ulps of 1, about as finely
/// as a double parameter still moves a point.
inline constexpr double kPmStepTol = 1e-12;
/// Pivot tolerance of inverting a power-basis matrix, whose pivots are binomial coefficients
/// (at least 1): anything below 1e-6 is no pivot at all.
inline constexpr double kPmPowerPivotTol = 1e-6;
/// Entries of an inverted power-basis matrix are small rationals; a value below this is
/// rounding left where the exact entry is 0, and is cleared.
inline constexpr double kPmPowerNoise = 1e-6;
