// The contour library's long crossings are shared out to the kernel's workers: handed down when
// the engine is loaded, so that the library itself needs nothing beyond the standard library.
#include "core/engine/IofParallel.h"
#include "core/engine/contour/ContourState.h"

namespace {

/// Pieces go to the kernel's workers when they are free; while the workers serve another call
/// (the one a crossing is nested in, say) the calling thread runs them all.
void runContourPieces(int count, int grain, void (*body)(void*, int, int), void* context)
{
    IofParallelForOnIdleWorkers(IofThreadCount(0, count / grain), count, grain,
                                [&](int begin, int end) { body(context, begin, end); });
}

[[maybe_unused]] const bool g_contourPiecesHandedDown = (contour::SetPieceRunner(&runContourPieces), true);

} // namespace
