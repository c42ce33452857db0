// Ways onto a contour of a cut zone: directly from the nearest point, through a chord of the
// zigzag, or by a ramp along the contour itself; the choice of the next contour, the two
// crossing tests every link of the pocket path is judged by, and the ramp builder.
#pragma once

#include "core/engine/contour/PocketTypes.h"

namespace contour {

/// The contour (count not negative) nearest to p, a later one only when strictly nearer; its
/// nearest point goes to `nearest`. -10 when none is left or a query fails.
int PickNearestCont(Pnt p, const ContSet& set, Pnt& nearest);
/// 0 when segment a-b crosses no contour (also when shorter than 0.002), 1 when it crosses
/// inside an element, 2 when a contour passes through it at a vertex.
int SegCrossesConts(Pnt a, Pnt b, const ContSet& set);
/// 1 when a-b crosses a contour; then the contour and point of the nearest intersection
/// (touching ones included). 0 otherwise (contour -10).
int FindFirstCrossing(Pnt a, Pnt b, const ContSet& set, int& contour, Pnt& point);

/// Enters contour c from its nearest point and appends the whole loop. 0 entered, 10 not
/// possible this way (link blocked or no nearest point), -10 no such contour.
[[nodiscard]] int EnterContDirect(int c, Pnt& current, const PocketParams& prm, const ContSet& set, PathBuffer& buf);
/// As EnterContDirect after the zigzag, with a link over a cut chord when the contour is far.
[[nodiscard]] int EnterContAfterZigzag(int c, Pnt& current, const PocketParams& prm, const ContSet& set,
                                       const ChordSet& chords, PathBuffer& buf);
/// Enters a contour by a ramp descending along it from above the end of its longest element,
/// then cuts the loop; the last move gets tag 700. 0; -10 empty; -30 loop; -40 ramp.
[[nodiscard]] int EnterContByRamp(const PocketParams& prm, int n, int* kinds, ContElem* elems, PathBuffer& buf,
                                  Pnt& current);
/// Ramp of lines rising from the path's start at the ramp angle until `zPitch` is reached,
/// back and forth on an open path shorter than the descent, round and round otherwise. The
/// heights above the zone are the lines' third and sixth values. The path is reversed in the
/// course of the work and left as it came. 0; -10 empty; -20 bad parameters; 10 the path has
/// no length (this way is not possible).
[[nodiscard]] int BuildRampOnCont(const PocketParams& prm, int n, int* kinds, ContElem* elems, Contour& ramp);
/// The ramp moves (code 10, tag 600) of a ramp that runs downwards: its start, then every end.
void AppendRampMoves(const Contour& ramp, double heightOffset, PathBuffer& buf);

} // namespace contour
