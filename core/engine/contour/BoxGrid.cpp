// Uniform grid over boxes (see the header).
#include "core/engine/contour/BoxGrid.h"

#include "core/engine/contour/ContourGeometry.h"

#include <algorithm>
#include <cmath>

namespace contour {

void BoxGrid::build(const std::vector<Box>& boxes)
{
    boxes_ = boxes;
    bounds_ = Box{};
    for (const Box& b : boxes_) {
        bounds_.xmin = std::min(bounds_.xmin, b.xmin);
        bounds_.xmax = std::max(bounds_.xmax, b.xmax);
        bounds_.ymin = std::min(bounds_.ymin, b.ymin);
        bounds_.ymax = std::max(bounds_.ymax, b.ymax);
    }
    int n = static_cast<int>(boxes_.size());
    stamp_.assign(n, 0);
    epoch_ = 0;
    if (n == 0) {
        nx_ = ny_ = 1;
        start_.assign(2, 0);
        items_.clear();
        return;
    }
    double w = std::max(bounds_.xmax - bounds_.xmin, 1e-9);
    double h = std::max(bounds_.ymax - bounds_.ymin, 1e-9);
    // About one cell per box, shaped like the bounds.
    double cells = std::clamp(static_cast<double>(n), 1.0, 4.0e6);
    double side = std::sqrt(w * h / cells);
    nx_ = std::clamp(static_cast<int>(w / side), 1, 4096);
    ny_ = std::clamp(static_cast<int>(h / side), 1, 4096);
    cellW_ = w / nx_;
    cellH_ = h / ny_;
    std::vector<int> counts(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    for (const Box& b : boxes_) {
        int x0, x1, y0, y1;
        cellRange(b, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ++counts[static_cast<std::size_t>(y) * nx_ + x + 1];
    }
    for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
    start_ = counts;
    items_.assign(counts.back(), 0);
    std::vector<int> fill(counts.begin(), counts.end() - 1);
    for (int i = 0; i < n; ++i) {
        int x0, x1, y0, y1;
        cellRange(boxes_[i], x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) items_[fill[static_cast<std::size_t>(y) * nx_ + x]++] = i;
    }
}

void BoxGrid::cellRange(const Box& b, int& x0, int& x1, int& y0, int& y1) const
{
    auto cx = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - bounds_.xmin) / cellW_)), 0, nx_ - 1); };
    auto cy = [&](double y) { return std::clamp(static_cast<int>(std::floor((y - bounds_.ymin) / cellH_)), 0, ny_ - 1); };
    x0 = cx(b.xmin);
    x1 = cx(b.xmax);
    y0 = cy(b.ymin);
    y1 = cy(b.ymax);
}

void BoxGrid::query(const Box& q, std::vector<int>& out) const
{
    out.clear();
    if (boxes_.empty() || !BoxesOverlap(bounds_, q)) return;
    if (++epoch_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        epoch_ = 1;
    }
    int x0, x1, y0, y1;
    cellRange(q, x0, x1, y0, y1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            std::size_t c = static_cast<std::size_t>(y) * nx_ + x;
            for (int k = start_[c]; k < start_[c + 1]; ++k) {
                int i = items_[k];
                if (stamp_[i] == epoch_) continue;
                stamp_[i] = epoch_;
                if (BoxesOverlap(boxes_[i], q)) out.push_back(i);
            }
        }
    }
    std::sort(out.begin(), out.end());
}

} // namespace contour
