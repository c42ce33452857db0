// Zigzag passes of a cut zone in the scan frame: every chord cut once, consecutive passes
// linked along the boundary (or by a shortcut kept off the wall), a lift and a re-entry over a
// cut chord where the next chord is far along the boundary, and a new area where a group of
// chords is exhausted.
#pragma once

#include "core/engine/contour/PocketTypes.h"

namespace contour {

/// Cuts every chord. 0; -100 no contour or record; -200, -250 a start has no uncut neighbour;
/// -300 a re-entry or repositioning is impossible; -400, -450 a boundary link could not be
/// extracted; -500 the walk did not come to an end.
[[nodiscard]] int CreateZigzagPasses(const PocketParams& prm, const ContSet& set, const short* wall, ChordSet& chords,
                                     const PathStart& start, PathBuffer& buf);
/// First uncut record stepping from `record` (+1 for direction 0, -1 for 1, cyclic within
/// [first, last]); -10 when none.
int NextFreeChordEnd(int direction, int record, int first, int last, const ChordSet& chords);
/// Over the contours in order, the first uncut record j whose cyclic predecessor p is cut:
/// returns p (and j), or -10.
int FindResumeChordEnd(const ChordSet& chords, int contourCount, int& j);
/// A cut chord (both ends cut, not `skip`) within one pitch above or below P that covers P.x;
/// writes P moved one pitch towards it and returns its record, or -10.
int FindCutNeighbourPnt(int skip, Pnt P, double pitch, const ChordSet& chords, Pnt& out);
/// Before a connection move after a lift in a zone with open sides: escapes through the open
/// side, then tags the last move 4000/4001 when the way to `target` is clear, else 700/703.
int AddConnectEscape(const PocketParams& prm, Pnt target, const ContSet& set, const short* wall, PathBuffer& buf);
/// Repositions to the uncut chord end nearest to `last` over a cut chord and writes the start
/// of the new area. The number of uncut records (0: all cut), or -100, -300.
[[nodiscard]] int StartNextZigzagArea(Pnt last, const ContSet& set, ChordSet& chords, PathBuffer& buf,
                                      PathStart& start);

} // namespace contour
