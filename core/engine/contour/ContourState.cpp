// Process-wide state of the contour library (see the header).
#include "core/engine/contour/ContourState.h"

namespace contour {

ContourLibraryState& LibraryState()
{
    static ContourLibraryState state;
    return state;
}

void SetContDirectionMode(int mode)
{
    LibraryState().directionMode = mode == 1 ? 1 : 0;
}
void SetStrictPieces()
{
    LibraryState().strictPieces = 1;
}
void ClearStrictPieces()
{
    LibraryState().strictPieces = 0;
}

} // namespace contour
