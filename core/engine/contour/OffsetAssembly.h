// Assembly of the surviving offset pieces into loops: dangling pieces pruned, pieces chained end
// to start (walking back at dead ends), loops of the wrong turn or no length dropped, each loop
// tidied, and the offset's result chosen.
#pragma once

#include "core/engine/contour/ContourOffset.h"
#include "core/engine/contour/OffsetSplit.h"

#include <vector>

namespace contour {

/// State of a piece: its source index while available, kPieceUsed once discarded or used.
constexpr int kPieceUsed = -10;

/// Discards, until nothing changes, every available piece without a successor or predecessor;
/// the two exempt indices (-1 for none) are kept. Returns 0.
int PruneDanglingPieces(int firstExempt, int lastExempt, const OffsetPieces& pieces, std::vector<int>& states);
/// Chains the available pieces into loops. side: 0 for d >= 0, 1 else; direction: -1 open
/// input, 0 counter-clockwise, 1 clockwise. 0; -10 no piece or bad side or direction.
[[nodiscard]] int AssembleOffsetLoops(int side, int direction, const OffsetPieces& pieces, std::vector<int>& states,
                                      OffsetResult& loops);
/// Walks back along the loop from its dead end to a branch with an available piece; returns
/// that piece's index (marked used) and its end, or -10, -20, -30.
int BacktrackLoop(const OffsetPieces& pieces, std::vector<int>& states, Contour& loop, Pnt& end);
/// Drops elements shorter than the tolerance and rebuilds the others to meet. 0; -10 empty;
/// -20 nothing long enough; -30 a closed loop of one line.
int TidyLoopElems(double tolerance, int open, Contour& c);
/// Arc from p1 through p2 to p3: 0; 2 two points coincide; 1 collinear; -10 .. -50 no circle.
int MakeArcThrough3Pnts(Pnt p1, Pnt p2, Pnt p3, ContElem& out);
/// A ray line: {x, y, unit x, unit y, length}.
struct RayLine {
    double x = 0, y = 0, ux = 0, uy = 0, length = 0;
};
/// 0 with the intersection; -10 a length below kTol; -20 parallel.
int CrossRayLines(const RayLine& a, const RayLine& b, Pnt& out);
/// Every closed loop, then the longest open chain. 0; -10 no loop; -20 an empty loop.
int SelectOffsetResult(const OffsetResult& loops, OffsetResult& out);

} // namespace contour
