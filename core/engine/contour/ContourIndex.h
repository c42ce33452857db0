// Private helper of the contour library: one contour with its measures kept at hand (length,
// prefix lengths, box, area integral) and a box tree over its elements, so that the booleans can
// ask for points at a length, nearest points and point locations many times on a long contour
// at the cost of a few elements each. Every answer is the one of the plain routine. A built
// index answers from any number of threads at once.
#pragma once

#include "core/engine/contour/ContourRecords.h"
#include "core/engine/contour/RangeTree.h"
#include "core/engine/contour/ContourTypes.h"

#include <functional>
#include <vector>

namespace contour {

/// Nearest point on one element: foot, length along it from its running start, its length.
void NearestOnElem(Pnt p, int kind, const ContElem& e, Pnt& foot, double& s, double& len);
/// GetNearestContPnt over the given element indices (ascending; null: all `count` elements).
int NearestAmong(Pnt p, const int* kinds, const ContElem* elems, const int* candidates, int count, int& code,
                 int& index, Pnt& nearest, double& distance);
using NearestFn = std::function<int(Pnt, int&, int&, Pnt&, double&)>;
/// Number of crossings of a ray line with the contour; sets atVertex (and may stop) when one
/// lies at an element's end.
using RayFn = std::function<int(const ContElem&, bool&)>;
/// The ray count over the given element indices (null: all `count` elements).
int CountRayCrossings(const ContElem& ray, const int* kinds, const ContElem* elems, const int* candidates, int count,
                      bool& atVertex);
/// LocatePntInCont with the box, the area integral, the nearest-point search and the ray count
/// supplied.
int LocatePntInContWith(Pnt p, int n, const int* kinds, const ContElem* elems, const Box& box,
                        const std::function<double()>& area, const NearestFn& nearest, const RayFn& rayCrossings);

/// CrossConts with a tree over B's element boxes (GetElemBox) already built, and where given,
/// A's running lengths (nA + 1 of them, from 0, as ContourIndex::prefix keeps them).
int CrossContsWithTree(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                       const RangeTree& treeB, std::vector<CrossRec>& records, std::vector<ContPos>& positions,
                       const std::vector<double>* prefixA = nullptr);

class ContourIndex {
public:
    ContourIndex(int n, const int* kinds, const ContElem* elems);

    double length() const { return length_; }
    /// As GetContPntAtLength with this contour's length.
    void pointAtLength(double s, Pnt& out) const;
    /// As GetNearestContPnt.
    int nearest(Pnt p, int& code, int& index, Pnt& nearest, double& distance) const;
    /// As LocatePntInCont.
    int locate(Pnt p) const;
    /// The tree over the elements' boxes (GetElemBox).
    const RangeTree& tree() const { return tree_; }
    /// The running lengths: n + 1 of them, from 0 before the first element to the sum of all.
    const std::vector<double>& prefix() const { return prefix_; }

private:
    int n_;
    const int* kinds_;
    const ContElem* elems_;
    std::vector<double> prefix_;
    double length_ = 0.0;
    Box box_;
    double area_ = 0.0;
    std::vector<Box> boxes_;
    RangeTree tree_;
    double span_ = 0.0;
};

} // namespace contour
