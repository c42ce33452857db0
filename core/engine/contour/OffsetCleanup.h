// Clean-up of a contour before it is offset: elements chained end to start, continuing
// elements merged, tiny elements and back-and-forth spikes removed, and neighbours trimmed or
// extended to meet. Everything works in place and only shortens the contour.
#pragma once

#include "core/engine/contour/ContourTypes.h"

namespace contour {

/// Chain, merge, spike removal and joining, in that order. 0; -10 empty; -20 .. -50 the step
/// that failed. `open` receives 1 when the chained contour does not close (kTol).
[[nodiscard]] int CleanContForOffset(double tolerance, Contour& c, int& open);
/// Flips elements so that each starts where the previous one ends. 0; -10 empty.
int ChainContElems(int& open, Contour& c);
/// Merges consecutive elements that continue each other. Returns 0.
int MergeContElems(double tolerance, int open, Contour& c);
/// 0 when b was merged into a (a rewritten), 1 when not.
int MergeElemPair(double tolerance, int ka, ContElem& a, int kb, const ContElem& b);
/// 0 merged, 1 not, -10 a shorter than kTol.
int MergeLineElems(double tolerance, Pnt as, Pnt ae, Pnt bs, Pnt be, Pnt& start, Pnt& end);
/// 0 merged (centre, radius, range written), 1 not.
int MergeArcElems(double tolerance, int dirA, Pnt ca, double ra, const double rangeA[2], int dirB, Pnt cb, double rb,
                  const double rangeB[2], Pnt& centre, double& radius, double range[2]);
/// Drops elements shorter than the tolerance and spikes; contours of five elements or fewer
/// stay as they are. 0; -10 empty.
int RemoveContSpikes(double tolerance, int open, Contour& c);
/// 1 when the point lies within tolerance - kTol of the segment, strictly between its ends.
int PntOnSegWithin(double tolerance, Pnt p, Pnt start, Pnt unit, double length);
/// 1 when the point lies within tolerance - kTol of the arc, strictly between its ends.
int PntOnArcWithin(double tolerance, Pnt p, Pnt centre, double radius, const double range[2], double length);
/// Trims or extends every pair of neighbours to meet, with a connecting line where they can't.
/// 0; -10 empty; -20 a trim failed.
int JoinContElems(int open, Contour& c);

} // namespace contour
