// Contour passes of an outer contour with open sides: each wall run is approached from outside
// along the open run before it and left along the open run after it; islands can be linked to
// from an open run instead of ramping.
#pragma once

#include "core/engine/contour/PocketTypes.h"

#include <vector>

namespace contour {

/// Maximal runs of consecutive elements of one loop whose flag equals `flag`, in element order
/// and not wrapping over the end, each copied as an open contour of lines.
std::vector<Contour> CollectFlagRuns(int n, const int* kinds, const ContElem* elems, const short* flags, short flag);

/// Cuts every wall run of the outer loop (contour 0: n elements with their wall flags).
/// 0; -10 no element; -30, -50 no open run before or after a wall run; -40, -60 the move along
/// that open run failed.
[[nodiscard]] int WallPassesOpenOuter(int n, const int* kinds, const ContElem* elems, const short* wall, Pnt& current,
                                      const PocketParams& prm, PathBuffer& buf);
/// Arrives along an open run to its end (mode 0) or leaves along it from its start (mode 1).
/// 0; -10 the run is shorter than 0.002; -30 no point on it; -100 nearest point failed.
[[nodiscard]] int MoveAlongOpenRun(int mode, const PocketParams& prm, const Contour& run, PathBuffer& buf,
                                   Pnt& current);
/// Links from the nearest open run to contour `target` and cuts its loop. 0 linked; 10 no link
/// (too far, crossing, or no usable pair); -10 bad input; -20 closest points failed.
[[nodiscard]] int LinkFromOpenRun(int target, const PocketParams& prm, const std::vector<Contour>& runs,
                                  const ContSet& set, PathBuffer& buf, Pnt& current);

/// Closest points of two contours.
struct ClosestPair {
    ContPos posA, posB;
    Pnt pa, pb;
    double distance = 0.0;
};
/// 0; -10 an empty contour; -20, -30 a start point lies on the other contour; -40 both lie in
/// each other.
[[nodiscard]] int GetContsClosestPnts(int nA, const int* kA, const ContElem* eA, int nB, const int* kB,
                                      const ContElem* eB, ClosestPair& out);

} // namespace contour
