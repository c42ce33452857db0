// The evaluation core's shared tolerances, each named once with its unit and the reason for
// its value. They are fixed constants of the routines that use them (a caller passes its own
// where it has one); tolerances that belong to one routine alone stay beside it. The point
// tolerance and the value below which a quantity vanishes, which the numeric layer uses too,
// are that layer's.
#pragma once

#include "kernel/numeric/PmNumTolerance.h"

/// Sine of an angle (a cross or a dot product of unit vectors, or the length of the difference
/// of two): directions whose sine lies below this are parallel, a direction whose cosine with
/// a normal lies below it is in the plane. The point tolerance at unit distance.
inline constexpr double kPmParallelTol = 1e-6;
/// Curve and patch parameters (unit ranges): parameters, knots and intervals closer than this
/// are the same, and so are points of a patch's parameter square (the trimming curves drawn in
/// it) closer than this; a Newton step shorter than this makes no progress worth another step.
inline constexpr double kPmParamTol = 1e-6;
/// Model units per unit parameter: a first derivative (a curve's speed, a patch's tangent or
/// twist) shorter than this counts as zero, and so does the cross product of a curve's first
/// two derivatives (the curve does not bend there). The point tolerance: a curve that moves
/// less than that over its whole unit range stands still.
inline constexpr double kPmVanishingDerivative = kPmPointTol;
/// Parameter step (unit ranges) that ends an iteration: some 4500 ulps of 1, about as finely
/// as a double parameter still moves a point.
inline constexpr double kPmStepTol = 1e-12;
/// Pivot tolerance of inverting a power-basis matrix, whose pivots are binomial coefficients
/// (at least 1): anything below 1e-6 is no pivot at all.
inline constexpr double kPmPowerPivotTol = 1e-6;
/// Entries of an inverted power-basis matrix are small rationals; a value below this is
/// rounding left where the exact entry is 0, and is cleared.
inline constexpr double kPmPowerNoise = 1e-6;
/// Model units (mm), before the fine mode's scaling: the subdivision of the intersection
/// searches stops halving a piece whose control polygon bends less than this (its largest
/// second difference) or whose box is smaller on every axis, and hands the piece to Newton.
/// Ten times the 0.001 mm a machine resolves: Newton converges from a piece that flat, and a
/// smaller bound only multiplies the pieces.
inline constexpr double kPmSplitFlatness = 0.01;
/// Shortfall from 1 (a ratio) of the cosine of two tangent lines' unit directions under which
/// they count as parallel, and the corner where they would meet is not used: some 0.81 degrees
/// (0.014 rad), where that corner would lie about seventy chords away from the two points.
inline constexpr double kPmTangentsParallel = 0.0001;
/// Model units (mm): the nearest-point search on a rational curve drops a segment only when
/// its box lies farther from the point than another segment's farthest control point by more
/// than this. The bounds come from the control points and are loose; a hundredth of a
/// millimetre spares a segment that ties with another, and the segments kept are then searched
/// one by one.
inline constexpr double kPmNearestPruneSlack = 0.01;
