// Where the pocket path of a zone starts: the entry point r through which the first scan line
// runs, and the approach point q the tool arrives from (r itself in a closed zone, a point
// outside an open side otherwise, reached by a move that crosses no contour).
#pragma once

#include "core/engine/contour/PocketTypes.h"

#include <vector>

namespace contour {

/// Run of open outer elements, first and last element index.
struct OpenRun {
    int first = 0;
    int last = 0;
};

/// Closed zone: the midpoint of the outer edge most nearly across the passes, or of the widest
/// chord. Open zone: ChooseOpenApproach. `direction` 1 passes along y, else along x. 0; -10 no
/// contour; the open approach's failures.
[[nodiscard]] int ChooseStartPnt(int direction, int open, const PocketParams& prm, const ContSet& set, const int* tags,
                                 Pnt& q, Pnt& r);
/// Midpoint of the longest chord at a tenth of the zone's extent across the passes, two trial
/// pitches away from its edges. 0; -10 no contour; -20 no length; -200 chords failed; -100 no
/// chord in the window.
[[nodiscard]] int FindWidestChordPnt(int direction, const PocketParams& prm, const ContSet& set, Pnt& point);
/// Approach from outside through the open runs, else through single open elements. 0; -10 no
/// outer loop; -20 nothing open; -30 no clear approach.
[[nodiscard]] int ChooseOpenApproach(int direction, const PocketParams& prm, const ContSet& set, const int* tags,
                                     Pnt& q, Pnt& r);
/// Approach at a vertex of the open run nearest to the base point. 0; -10, -20 .. -40, -100,
/// -150 (see the source).
[[nodiscard]] int ChooseRunApproach(int direction, const std::vector<OpenRun>& runs, double x, Pnt base,
                                    const ContSet& set, Pnt& q, Pnt& r);
/// Approach at an end or the middle of a single open element. 0; -10 .. -50, -100.
[[nodiscard]] int ChooseSegApproach(int direction, const std::vector<int>& elems, double x, Pnt base,
                                    const ContSet& set, Pnt& q, Pnt& r);

} // namespace contour
