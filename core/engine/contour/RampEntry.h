// Entry of a closed zone: the start chord, the ramp that ends at its midpoint (along the chord,
// or around the boundary loop when the chord is too short), the plunge point beside the loop,
// and the extraction of a piece of a contour between two points.
#pragma once

#include "core/engine/contour/PocketTypes.h"

namespace contour {

/// Picks the start chord (the longest away from the first and last lines) and writes start
/// kind 2: v = {0, its end with the larger x, index of its midpoint in the chord coordinates},
/// appending the midpoint there. 0; -10 fewer than 2 records; -30 no chord.
[[nodiscard]] int ChooseStartChord(double pitch, ChordSet& chords, PathStart& start);
/// Appends the ramp moves (code 10, tag 600) that descend one Z pitch to the start chord's
/// midpoint. 0; -10 no contour or record; -40 loop not extracted; -50 ramp failed; -60 plunge
/// point search failed.
[[nodiscard]] int CreateRampEntry(const PocketParams& prm, const ContSet& set, const PathStart& start,
                                  const ChordSet& chords, PathBuffer& buf);
/// Moves from a plunge point at the approach clearance beside loop L to the ramp's upper end U
/// (all at `height`). 0 also when no point qualifies (nothing appended); -10 empty; -20 no
/// clearance; -30 U off the loop; -40, -80 copies; -50 normal; -60 nearest point; -70 location.
[[nodiscard]] int FindPlungePnt(const PocketParams& prm, Pnt top, double height, const Contour& loop,
                                const ContSet& set, PathBuffer& buf);
/// Piece of contour c from p on global element a to q on element b, in running direction; the
/// whole loop when p = q (unless `flag` is 1: then nothing). 0; -10 no elements; -20, -30 an
/// element outside the arrays or the contour; -40 p off a; -50 q off b; -60 a one-element
/// contour that is not a circle.
[[nodiscard]] int ExtractSubCont(int flag, const ContSet& set, int c, int a, Pnt p, int b, Pnt q, Contour& out);

} // namespace contour
