// Closed level contours that cross themselves, split into simple loops. Slicing a mesh whose
// faces lie all but level at a height can fold a contour back over itself; the nesting of
// contours and the cut zones need loops that do not cross.
#pragma once

#include "core/engine/IofPoint.h"

#include <vector>

/// One simple loop of a split contour: its points (the last repeats the first) and its signed
/// area, positive counter-clockwise.
struct IofContourLoop {
    std::vector<IofPoint2d> points;
    double area = 0.0;
};

/// Twice the signed area of the closed polygon (the last point may repeat the first).
double IofSignedArea2(const std::vector<IofPoint2d>& points);

/// Splits the closed polyline `points` (the last point repeating the first) at every place
/// where two of its segments cross into simple closed loops that together run the same
/// segments; a polyline that does not cross itself comes back whole. Loops of fewer than three
/// points are left out. At most `maxSplits` crossings are split; the rest stay in their loops.
std::vector<IofContourLoop> IofSplitAtSelfCrossings(const std::vector<IofPoint2d>& points, int maxSplits = 100000);
