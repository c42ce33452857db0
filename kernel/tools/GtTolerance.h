// Tolerances that several of the drawing tools share, each named once with its unit and the
// reason for its value; a tolerance of one tool alone stays beside the tool.
#pragma once

/// Pivot (unitless) below which the frame of a plane, built from its unit normal, counts as
/// singular and has no inverse. The frame is orthonormal, so its pivots lie near 1: only a
/// normal that had no direction to normalise falls under this, and a frame any nearer singular
/// would map the tool's entities into the plane through rounding noise.
inline constexpr double kSingularFrame = 1e-6;
