// The contour library's only process-wide state, kept in this one place: the direction mode of
// the contour passes, the strict-piece switch of the two-contour intersection, the comparator
// of a running sort, and the cut-zone serial counter. The library runs on the calculation
// thread only, so none of it is locked.
#pragma once

namespace contour {

/// Comparator of the library's sorts: 1 when the first item is greater than or equal to the
/// second, -1 otherwise (never 0).
using SortComparator = int (*)(const void*, const void*);

struct ContourLibraryState {
    int directionMode = 0;
    int strictPieces = 0;
    SortComparator sortComparator = nullptr;
    int cutZoneSerial = 0;
};

/// The one instance.
ContourLibraryState& LibraryState();

/// 1 sets the direction mode, anything else clears it.
void SetContDirectionMode(int mode);
void SetStrictPieces();
void ClearStrictPieces();

/// Sets the strict-piece switch for its lifetime, so that no return path leaves it on.
class StrictPiecesScope {
public:
    StrictPiecesScope() { SetStrictPieces(); }
    ~StrictPiecesScope() { ClearStrictPieces(); }
    StrictPiecesScope(const StrictPiecesScope&) = delete;
    StrictPiecesScope& operator=(const StrictPiecesScope&) = delete;
};

} // namespace contour
