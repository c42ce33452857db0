// Shared steps of the contour booleans: crossings of two contours with their lengths, overlap
// end points of elements lying along each other, tagged piece copies, the register of shared
// pieces, chaining of pieces into loops, and the tidying helpers (joining collinear elements,
// rotating a loop to its open start, comparing two contours).
#pragma once

#include "core/engine/contour/ContourRecords.h"
#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

/// Appends the crossings of contour A with contour B: the point and its length along A (whose
/// total length is L), and its position on A. Writes at most 10 x (nA + nB) points; returns the
/// number written.
int CrossConts(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
               std::vector<CrossRec>& records, std::vector<ContPos>& positions);
/// The same, with the second overlap routine as fallback.
int CrossConts2(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                std::vector<CrossRec>& records, std::vector<ContPos>& positions);
/// The plain twin of CrossConts: every element pair tested, no grid. Same output, same order.
int CrossContsAllPairs(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                       std::vector<CrossRec>& records, std::vector<ContPos>& positions);
/// The length along a contour (of length L) of the middle of the stretch from crossing i to
/// the next of the k crossings sorted by length (the last to the first around the start);
/// false when the two are one crossing. A crossing at the contour's length lies at its start.
bool StretchMiddle(const CrossRec* records, int k, int i, double L, double& middle);
/// End points of the stretch where two elements of one kind lie along each other: 0..2 points,
/// the length along each element and the code pair {code on a, code on b}.
int GetOverlapPnts(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double lengths[2][2],
                   int codes[2][2]);
int GetOverlapPnts2(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double lengths[2][2],
                    int codes[2][2]);
/// CopySubCont with the source tags carried in the third values.
int CopyContPieceTagged(ContPos startPos, Pnt start, ContPos endPos, Pnt end, int n, const int* kinds,
                        const ContElem* elems, std::vector<int>& outKinds, std::vector<ContElem>& outElems);

/// Register of the pieces shared by both contours of an intersection.
struct SharedPieceRegister {
    std::vector<Pnt> starts;
    std::vector<Pnt> ends;
};
/// 0 registered; -10 when the same start and end were registered before.
int RegisterSharedPiece(Pnt start, Pnt end, SharedPieceRegister& reg);

/// Chains tagged pieces end to start into closed loops (with the trimming closures); pieces of
/// a chain that cannot be closed are dropped. Returns 0.
int ChainTaggedPieces(int n, const int* kinds, const ContElem* elems, const int* tags, MultiLoop& out);
/// The same with exact joints and no trimming; output tags are 0. Returns 0.
int ChainPieces(int n, const int* kinds, const ContElem* elems, MultiLoop& out);

/// 1 when two lines lie along each other in the same direction, else 0.
int ElemsOverlap(int ka, const ContElem& a, int kb, const ContElem& b);
/// Joins b onto a (a rewritten): 0 joined, 1 not joinable.
int JoinElems(double tolerance, int ka, ContElem& a, int kb, const ContElem& b);
/// Joins runs of elements with the given tag in place. Returns 0.
int JoinTagRuns(int tag, int& n, int* kinds, ContElem* elems, int* tags);
/// Rotates a loop to begin where a tag-1 stretch passes into a tag-0 one; -10 n not positive.
int RotateContToOpenStart(int n, int* kinds, ContElem* elems, int* tags);
/// 1 when every element end of each contour lies within 0.002 of the other, 0 when not, -10
/// when one is empty.
int ContsCoincide(int nX, const int* kX, const ContElem* eX, int nY, const int* kY, const ContElem* eY);

} // namespace contour
