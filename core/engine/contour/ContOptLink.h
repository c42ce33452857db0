// Shortcut link between two passes on adjacent scan lines: each pass stops a distance d before
// the wall and the tool crosses over on a path kept about d off it, so that the wall is not
// rubbed at every pass.
#pragma once

#include "core/engine/contour/PocketTypes.h"

#include <vector>

namespace contour {

/// Replaces the end of the last move by V and appends the link V -> N (tag 101). `link` is the
/// boundary link running from V's side to N's side; parity 1 when it was reversed to run so;
/// sameWay 1 when the two passes run the same way along x. 0 added; 10 refused (d below
/// 0.002, offset failed, or a piece crosses a contour); -10, -20 (|N - V| < 0.002), -30.
[[nodiscard]] int CreateContOptLink(const PocketParams& prm, Pnt V, Pnt N, int sameWay, int parity, const Contour& link,
                                    const ContSet& set, PathBuffer& buf);
/// The link offset towards the zone, kept between V and N and simplified into lines.
/// 0; -10; -20 the offset gave nothing.
[[nodiscard]] int OffsetLinkPath(int parity, Pnt V, Pnt u, double length, const Contour& link, Contour& out);
/// Douglas-Peucker in place (a closed polyline is simplified in two halves). Returns 0.
int SimplifyPolyline(double tolerance, std::vector<Pnt>& pts);
/// Straightens a chain run by run (runs turning one way). 0; -10 no element; -20 .. -40.
[[nodiscard]] int StraightenLinkPath(double tolerance, const Contour& in, Contour& out);
/// Straightens one run from A to B: a line, a corner A -> X -> B, or split at its farthest
/// joint. Appends to `out`. 0; -10; -20 |B - A| below 0.002.
[[nodiscard]] int StraightenLinkRun(double tolerance, const Contour& in, Contour& out);

} // namespace contour
