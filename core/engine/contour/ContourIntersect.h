// The contour library's central boolean: the closed loops bounding the common part of the
// regions of two closed contours, each output element tagged with the contour it came from.
#pragma once

#include "core/engine/contour/ContourRecords.h"

namespace contour {

/// Status of IntersectContRegions.
enum IntersectStatus : int {
    kIntersectCrossed = 0,       ///< the loops of the common part are written (maybe none)
    kIntersectSecondInside = 10, ///< no crossing, contour 1 inside contour 0: it is the output
    kIntersectFirstInside = 20,  ///< no crossing, contour 0 inside or on contour 1: it is the output
    kIntersectTooFew = -10,      ///< fewer than two contours
    kIntersectEmpty = -20,       ///< a contour without elements
    kIntersectApart = -50,       ///< no crossing and no common part
    kIntersectTooManyCrossings = -100,
    kIntersectPieceCopy = -120,
};

/// Intersects contour 0 with contour 1 (flat form: counts, kinds, elements). The caller writes
/// the source tag into every element's third value (0.0 for contour 0, 1.0 for contour 1); the
/// output carries it in the third values and in `out.tags`. Shared boundary stretches are kept
/// once, or dropped while the strict-piece switch is on.
[[nodiscard]] int IntersectContRegions(int n, const int* counts, const int* kinds, const ContElem* elems,
                                       MultiLoop& out);

} // namespace contour
