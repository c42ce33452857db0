// The contour library's only shared state, kept in this one place. Each calculation thread has
// its own strict-piece switch of the two-contour intersection and its own comparator of a
// running sort, so that levels and zones are worked on all cores without a lock. The direction
// mode of the contour passes is the process's: the engine sets it from the link file before any
// contour is made, and every thread reads it. Long crossings are shared out to the workers
// that the engine hands down once, when it is loaded.
#pragma once

#include <utility>

namespace contour {

/// Runs body(context, begin, end) over [0, count) in pieces of `grain` items, on several threads
/// or on the calling one alone, and returns when all are done.
using PieceRunner = void (*)(int count, int grain, void (*body)(void*, int, int), void* context);

/// Hands down the runner that RunPieces uses (null: every piece on the calling thread).
void SetPieceRunner(PieceRunner runner);
/// The runner handed down, or null.
PieceRunner HandedDownPieceRunner();

/// f(begin, end) over [0, count) in pieces of `grain` items, on the runner handed down. The
/// pieces must not depend on one another or on how they are shared out.
template <class F> void RunPieces(int count, int grain, F&& f)
{
    const PieceRunner runner = HandedDownPieceRunner();
    if (!runner || count <= grain) {
        f(0, count);
        return;
    }
    using Body = std::remove_reference_t<F>;
    runner(
        count, grain, [](void* context, int begin, int end) { (*static_cast<Body*>(context))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

/// Comparator of the library's sorts: 1 when the first item is greater than or equal to the
/// second, -1 otherwise (never 0).
using SortComparator = int (*)(const void*, const void*);

/// What each thread keeps for itself.
struct ContourLibraryState {
    int strictPieces = 0;
    SortComparator sortComparator = nullptr;
};

/// The calling thread's own instance.
ContourLibraryState& LibraryState();

/// 1 sets the direction mode, anything else clears it. Set before the contours of a calculation
/// are made: the threads that make them read it without a lock.
void SetContDirectionMode(int mode);
/// 1 while the direction mode is set, 0 otherwise.
int ContDirectionMode();

void SetStrictPieces();
void ClearStrictPieces();

/// Sets the calling thread's strict-piece switch for its lifetime, so that no return path
/// leaves it on.
class StrictPiecesScope {
public:
    StrictPiecesScope() { SetStrictPieces(); }
    ~StrictPiecesScope() { ClearStrictPieces(); }
    StrictPiecesScope(const StrictPiecesScope&) = delete;
    StrictPiecesScope& operator=(const StrictPiecesScope&) = delete;
};

} // namespace contour
