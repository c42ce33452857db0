// Contour with its measures and element grid (see the header).
#include "core/engine/contour/ContourIndex.h"

#include "core/engine/contour/ContourGeometry.h"

#include <algorithm>
#include <cmath>

namespace contour {

ContourIndex::ContourIndex(int n, const int* kinds, const ContElem* elems) :
    n_(n), kinds_(kinds), elems_(elems), prefix_(n + 1, 0.0)
{
    for (int i = 0; i < n; ++i)
        prefix_[i + 1] = prefix_[i] + GetElemLength(kinds[i], elems[i]);
    length_ = GetContLength(n, kinds, elems);
    box_ = GetContBox(n, kinds, elems);
    area_ = GetContAreaIntegral(n, kinds, elems);
    boxes_.resize(n);
    for (int i = 0; i < n; ++i)
        boxes_[i] = GetElemBox(kinds[i], elems[i]);
    tree_.build(boxes_);
    span_ = n > 0 ? std::max(box_.xmax - box_.xmin, box_.ymax - box_.ymin) : 0.0;
}

void ContourIndex::pointAtLength(double s, Pnt& out) const
{
    double total = length_;
    if (n_ <= 0)
        return;
    if (total <= 0.0) {
        GetContPntAtLength(s, total, n_, kinds_, elems_, out);
        return;
    }
    // The plain walk stops at the first element whose running sum reaches s (within kTol);
    // the elements before it are skipped here by a search over the prefix lengths.
    double r = s - total * std::trunc(s / total);
    if (r > total)
        r -= total;
    if (r < 0.0)
        r += total;
    if (std::fabs(r) < kTol || std::fabs(r - total) < kTol) {
        GetContPntAtLength(s, total, n_, kinds_, elems_, out);
        return;
    }
    int first =
        static_cast<int>(std::lower_bound(prefix_.begin() + 1, prefix_.end(), r - 2.0 * kTol) - prefix_.begin()) - 1;
    first = std::clamp(first, 0, n_ - 1);
    double sum = prefix_[first];
    for (int i = first; i < n_; ++i) {
        double len = prefix_[i + 1] - prefix_[i];
        sum += len;
        if (std::fabs(sum - r) < kTol) {
            Pnt a;
            GetElemEndPnts(kinds_[i], elems_[i], a, out);
            return;
        }
        if (sum > r) {
            double u = len - (sum - r);
            Contour one{{kinds_[i]}, {elems_[i]}};
            GetContPntAtLength(u, len, 1, one.kinds.data(), one.elems.data(), out);
            return;
        }
    }
    GetContPntAtLength(s, total, n_, kinds_, elems_, out);
}

int ContourIndex::nearest(Pnt p, int& code, int& index, Pnt& nearest, double& distance) const
{
    if (n_ <= 0)
        return -10;
    // The element boxes are padded, so each holds its element: an element whose box is farther
    // than the best distance so far cannot hold a nearer point.
    int best = tree_.nearest(p, [&](int i) {
        Pnt foot;
        double s = 0.0, len = 0.0;
        NearestOnElem(p, kinds_[i], elems_[i], foot, s, len);
        return PntDist2(p, foot);
    });
    return NearestAmong(p, kinds_, elems_, &best, 1, code, index, nearest, distance);
}

int ContourIndex::locate(Pnt p) const
{
    return LocatePntInContWith(
        p, n_, kinds_, elems_, box_, [this]() { return area_; },
        [this](Pnt q, int& code, int& index, Pnt& near, double& dist) { return nearest(q, code, index, near, dist); },
        [this](const ContElem& ray, bool& atVertex) {
            // Each thread's own list, so that points are located on several threads at once.
            thread_local std::vector<int> cand;
            cand.clear();
            tree_.alongSegment(ray.p0(), ray.p1(), cand);
            std::sort(cand.begin(), cand.end());
            return CountRayCrossings(ray, kinds_, elems_, cand.data(), static_cast<int>(cand.size()), atVertex);
        });
}

} // namespace contour
