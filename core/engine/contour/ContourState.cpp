// Shared state of the contour library (see the header).
#include "core/engine/contour/ContourState.h"

#include <atomic>

namespace contour {

namespace {

// Holds two process-wide atomics, a mode and a function pointer, and gives each thread its own
// instance of the remaining state, made on first use.
std::atomic<int> g_directionMode{0};
std::atomic<PieceRunner> g_pieceRunner{nullptr};

} // namespace

ContourLibraryState& LibraryState()
{
    thread_local ContourLibraryState state;
    return state;
}

void SetContDirectionMode(int mode)
{
    g_directionMode.store(mode == 1 ? 1 : 0, std::memory_order_relaxed);
}
int ContDirectionMode()
{
    return g_directionMode.load(std::memory_order_relaxed);
}
void SetPieceRunner(PieceRunner runner)
{
    // Release here pairs with the acquire in HandedDownPieceRunner, so a thread that sees the
    // runner also sees what was written before it.
    g_pieceRunner.store(runner, std::memory_order_release);
}
PieceRunner HandedDownPieceRunner()
{
    return g_pieceRunner.load(std::memory_order_acquire);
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
