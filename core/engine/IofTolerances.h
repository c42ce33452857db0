// The tool-centre kernel's shared tolerances: each with its unit and why it has its value. The
// kernel works in mm; the bounds its paths keep (docs/accuracy.md) are 0.002 mm and up, so every
// tolerance here lies far under them. A tolerance that only one family of functions uses stays
// beside that family.
#pragma once

namespace ioftol {

/// mm. The shortest vector that is normalised (IofUnitize3d, triangle normals, segment
/// directions). It only keeps a division by a length of rounding noise away: larger, it would
/// leave real edges of a fine mesh without a direction; smaller, a direction would be made of
/// the rounding of its coordinates.
inline constexpr double kUnitLengthMm = 1e-10;

/// mm. A vector, segment or radius shorter than this has no direction: such an element is
/// degenerate. A two-thousandth of the tightest bound (0.002 mm), so no element a path needs is
/// taken for a point; much smaller, the rounding of coordinates of 100 mm (about 1e-14 each,
/// grown by the steps of an offset) would pass for a direction.
inline constexpr double kShortMm = 1e-6;

/// mm. Two points closer than this in each coordinate are one point (ends of an arc, a point on
/// a block's border, the crossing two lines give). The same reasoning as kShortMm: far under
/// every bound, far over the rounding of a computed point.
inline constexpr double kSamePointMm = 1e-6;

/// mm. Two heights closer than this are one level: a mesh vertex on a contour's height, an
/// element's ends in one horizontal plane, a neighbour level with its vertex. Larger, faces a
/// hair off a level would count as on it and lose their crossing; smaller, a vertex computed
/// at the level would fall to either side by rounding and cut the contour twice.
inline constexpr double kSameHeightMm = 1e-6;

/// None (1 - |cos|). Directions whose cosine is within this of 1 are parallel (about 0.08
/// degrees). Larger, segments meeting at a slight bend would be merged and the bend lost;
/// smaller, a straight line with rounded points would count as bent.
inline constexpr double kParallelCos = 1e-6;

/// mm. Points of a polyline closer than this in x and y (and z where it has one) are merged, and
/// a polyline whose ends are this close is closed. A twentieth of the tightest bound (0.002 mm),
/// so a merge never moves a path by what a bound can see; smaller, the refinement's exact
/// points beside the mesh's would leave doubled points whose segment has no direction.
inline constexpr double kPolylinePointMm = 1e-4;

/// mm. Tool sizes closer than this are equal, and one under it is none: a corner radius within
/// it of half the diameter makes a ball, one under it a flat end, and a cone's top must be wider
/// than its tip by more. Sizes are written to four decimals; smaller, a corner of a hundred
/// thousandth of a millimetre would get a profile of its own that no dot could show.
inline constexpr double kToolSizeMm = 0.0001;

/// Radians. A taper angle under this (0.09 degrees) is none: the tool is its tip's cylinder.
/// The cone's formulas divide by the angle's sine, and a straight tool whose angle was
/// rounded on its way through a file must not turn into a cone.
inline constexpr double kLeastTaperRad = 0.0016;

/// mm. The height over a ball's tip at which its footprint is taken for the least loop a
/// contour keeps: a closed loop narrower than the ball's chord there, 2 sqrt(r^2 - (r - h)^2)
/// (0.2 mm for a 10 mm ball), is merged with its neighbours or left out. The ball's tip sinks
/// into such a loop by this at most, half the tightest bound a path keeps (0.002 mm), so
/// merging or leaving it out moves no path by what a bound can see.
inline constexpr double kBallFootHeightMm = 0.001;

} // namespace ioftol
