// The numeric layer's shared tolerances, each named once with its unit and the reason for its
// value; tolerances that belong to one routine alone stay beside it. The global epsilon that
// callers can read at run time lives in the numeric state (`pm_num__constants`).
#pragma once

/// Model units (mm): points closer than this coincide, and handles, legs, chords, radii and
/// gaps shorter than this are degenerate. The kernel's global epsilon (and the numeric state's
/// value of it): a thousandth of the 0.001 mm a machine resolves, and well above the rounding
/// of coordinates up to 1e6.
inline constexpr double kPmPointTol = 1e-6;
/// A coefficient, component or entry below this fraction of the largest of its set is
/// rounding and counts as zero (about 4500 ulps of the largest).
inline constexpr double kNumRelativeZero = 1e-12;
/// A determinant, residual, derivative, denominator or squared length below this counts as
/// zero, and so does a pivot of the small linear systems (entries of about unit size): the
/// square of the point tolerance, so what is degenerate as a length is so squared, and some
/// 4500 ulps of 1. The evaluation core's tests of zero use it too.
inline constexpr double kNumVanishing = 1e-12;
/// A cosine within this of 1 (or -1) is taken as exactly 1: the directions are parallel, and
/// acos gives 0 rather than the 1.4e-6 rad its rounding would.
inline constexpr double kNumCosineSnap = 1e-12;
/// Radians: angles within this are one angle (6.98e-9 rad is 0.4 micro-degrees, a little
/// above 2 pi times the rounding of angles near 2 pi).
inline constexpr double kNumAngleSnapRad = 6.98e-9;
/// Model units (mm): a curve made to stand in for another (a curve mapped onto a surface, a
/// curve whose segments are merged, a conic as a Bezier curve) keeps within this of it. The
/// 0.001 mm a machine resolves: closer costs segments and gains nothing the tool can follow,
/// looser shows in the cut.
inline constexpr double kPmCurveFitTol = 0.001;
/// Model units (mm): a curve of a higher order is lowered to its cubic form within this where a
/// routine works on cubics only (the crossing packs, a division, a local edit of the knots).
/// The lowering halves a segment until it fits; ten times the 0.001 mm a machine resolves keeps
/// the segments these routines then walk few.
inline constexpr double kPmCubicFormTol = 0.01;
