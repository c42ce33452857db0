// Scan-line chords of a cut zone in the pocket path's scan frame (passes along x, the entry
// point at the origin): the stretches of the lines y = k x pitch that lie inside the zone, and
// their ends as records ordered along the boundary, each linked to its partner and contour.
#pragma once

#include "core/engine/contour/PocketTypes.h"

#include <vector>

namespace contour {

/// One chord of a scan line with the element under each end.
struct LineChord {
    Pnt a, b; ///< a.x <= b.x
    int elemA = -1, elemB = -1;
};

/// Chords of the whole zone (all elements lines). Fills the records, the chord coordinates
/// (4 per chord), the per-contour record ranges (first = count + 1, last = -1 for a contour
/// without chord ends) and the start:
///  - kind 0 (the origin lies strictly inside a chord): v = {0, one end, the other end}, the
///    second following the first along the boundary when they are neighbours;
///  - kind 1: v = {the record where the path meets the chord ends, the element of the boundary
///    point nearest to the origin, its contour}.
/// 0 (the count may be 0: an open zone thinner than one pitch); -10 no contour; -20 pitch below
/// 0.002; -30 origin outside the zone's box; -40, -50 a scan line failed (upwards, downwards);
/// -60 a chord end without partner; -70 a chord end on no contour; -1000 no nearest boundary
/// point; -1100 its element on no contour; -1200 no record where the path meets the chords.
[[nodiscard]] int CalcScanChords(int open, const PocketParams& prm, const ContSet& set, ChordSet& out,
                                 PathStart& start);
/// The chords of the line y (after merging touching ones). 0; -10 no contour; -20 an element
/// is not a line; -400 an orientation is not 0 or 1; -500 a zero-length start chord has no
/// element under the origin.
[[nodiscard]] int CalcLineChords(const ContSet& set, const std::vector<int>& orientations, double y,
                                 std::vector<LineChord>& out);
/// Crossings of the line through p with unit direction d with segment a-b: 0, 1 or 2 points.
int CrossLineWithSeg(Pnt p, Pnt d, Pnt a, Pnt b, Pnt out[2]);
/// Joins each chord with the following ones that start within 0.002 of its end.
void MergeTouchingChords(std::vector<LineChord>& chords);
/// 1 when the record's partner is the next or previous record of its contour's range.
int IsPartnerNeighbour(int record, int first, int last, const std::vector<ChordEnd>& ends);
/// 1 at a, 2 at b (within kTol along a-b), 0 between, -1 outside or |b - a| < kTol.
int ClassifySegPnt(Pnt a, Pnt b, Pnt p);
/// -1 on the line (nearer than kTol), 0 left of a-b, 1 right, -2 |b - a| < kTol.
int GetPntSide(Pnt a, Pnt b, Pnt p);
/// Sorts records ascending by parameter. Up to 2048 records by exchange (every later entry with
/// a strictly smaller parameter swapped in), which fixes the order of ends that share a
/// parameter; beyond that by a stable sort, so that big zones are not quadratic (only ends at
/// one boundary point can then come in another order).
void SortChordEndsByParam(std::vector<ChordEnd>& ends, std::vector<double>& params);

} // namespace contour
