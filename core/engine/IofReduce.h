// Thinning of contour chains and lists of levels.
#pragma once

#include <vector>

class IofHoPolyline;
class IofObject;

/// Thins a contour in place, keeping its first `head` and last `tail` points (a closed contour,
/// unless `open`, is thinned whole, its closing point included). 0, -1 no polyline, -2 a
/// negative head or tail, -3..-6 degenerate geometry (polyline unchanged). Failures are logged
/// through `logger`.
int IofReduceContPolyline(const IofObject& logger, IofHoPolyline* polyline, double tolerance, double angle, int head,
                          int tail, int open);

/// Sorts the heights and drops each that lies within `tolerance` of the last kept one, walking
/// up (`ascending`) or down.
void IofSortLevels(std::vector<double>& heights, bool ascending, double tolerance);
