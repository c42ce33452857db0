// Contour passes of a cut zone: every contour (the outer one and the islands) cut once along its
// whole length, nearest first, each entered from where the previous one ended and finished by a
// short overlap and a lift-off.
#pragma once

#include "core/engine/contour/PocketTypes.h"

namespace contour {

/// What the passes read: the zone's contours in the pocket path's scan frame, their wall flags
/// (one per element, 0 on an open side), the chords of the zigzag (none when it made none) and
/// where the path so far ends.
struct ContourPassInput {
    int open = 0; ///< 1 when contour 0 has an open element
    const PocketParams* prm = nullptr;
    ContSet set;
    const short* wall = nullptr;
    const ChordSet* chords = nullptr;
};

/// Appends the contour passes. 0; -10 no contour; -20 Z pitch below 0.002 or ramp angle below
/// 0.00002; -300 a pass failed (nothing of it is kept and the current point is left as it was).
[[nodiscard]] int AddContourPasses(const ContourPassInput& in, Pnt& current, PathBuffer& buf);

/// Overlap of ContourEscLength along contour c from the current point (which must lie on it)
/// and a lift-off move of the same length away from the wall, stopped halfway to anything it
/// would hit. 0; -10 no such contour; -20 the point is off the contour; -30 .. -50 copies.
[[nodiscard]] int FinishContourPass(int c, Pnt& current, const PocketParams& prm, const ContSet& set, PathBuffer& buf);

} // namespace contour
