// Horizontal escape of the tool through an open side of a zone at the end of its passes.
#pragma once

#include "core/engine/contour/PocketTypes.h"

namespace contour {

/// Appends one move of HorEscLength from the end of the path out through the open side it
/// ends on: straight on, or along the outward normal, whichever lands outside the outer loop;
/// stopped halfway to any contour in the way. Tag 2160 in a zone of one fully open contour,
/// else 4703; a last move tagged 700 becomes 0. Nothing when the escape length is below 0.002,
/// the path does not end on an open side of the outer loop, or another contour is nearer.
/// Updates `current` when it adds the move. Always 0.
int AddOpenSideEscape(const PocketParams& prm, Pnt& current, const ContSet& set, const short* wall, PathBuffer& buf);

} // namespace contour
