// Cut-zone regions of one Z level: the level's contours (counter-clockwise around free pockets,
// clockwise around material) are cut against the milling-area loops into regions of an outer
// loop with islands, every stretch tagged 0 along an open side and 1 along a wall.
#pragma once

#include "core/engine/contour/ContourRecords.h"

#include <vector>

namespace contour {

/// Loops grouped by nesting: per group its loop count, the loops one group after the other.
struct LoopGroups {
    std::vector<int> loopsPerGroup;
    MultiLoop loops;

    int groupCount() const { return static_cast<int>(loopsPerGroup.size()); }
};

/// Adds the level's regions to `regions`. 0; -10 no area loop; -30 grouping failed or gave no
/// group; -40 a group cut failed.
[[nodiscard]] int CreateCutZoneRegions(const ElemListSet& area, const ElemListSet& contours, ZoneRegionSet& regions);
/// One group per counter-clockwise contour with the clockwise ones it holds (smallest pocket
/// first), and one last group of the clockwise contours inside none. 0; -10 no contour.
[[nodiscard]] int GroupContsByNesting(int n, const int* counts, const int* kinds, const ContElem* elems,
                                      LoopGroups& out);
/// Regions of one area loop and one group. 0; -10 empty area loop; -20 orientation failed;
/// -40 island merge failed; -50 regrouping failed; -100 the group and the area do not meet.
[[nodiscard]] int CutGroupFromArea(int n, const int* kinds, const ContElem* elems, const int* tags,
                                   const LoopGroups& group, LoopGroups& regions);
/// Merges loops that cross loop 0 or each other into the boundary of their common free
/// region. 0; 10 when loop 0 crosses no other loop (also for a single loop); -10 no loop;
/// -20 no elements; -100 too many crossings; -120 a piece could not be copied.
[[nodiscard]] int MergeContsWithIslands(int n, const int* counts, const int* kinds, const ContElem* elems,
                                        MultiLoop& out);
/// 0 keep, 1 drop the piece of loop i with midpoint m.
int KeepMergePiece(int i, Pnt m, const MultiLoop& loops, const std::vector<int>& clockwise,
                   const std::vector<char>& crossesI);
/// Removes the groups whose first loop is clockwise (see the source for when nothing changes).
void DropIslandOnlyGroups(int mergeResult, LoopGroups& groups);

} // namespace contour
