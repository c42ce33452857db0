// Uniform grid over boxes (see the header).
#include "core/engine/contour/BoxGrid.h"

#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <cmath>

namespace contour {

namespace {

/// Cells per box filed: a few boxes to a cell where they spread over the plane, more where
/// they follow a curve.
constexpr double kCellsPerBox = 4.0;

} // namespace

int BoxGrid::column(double v, double origin, int count) const
{
    const double c = std::floor((v - origin) * inverse_);
    if (!(c > 0.0)) // also a NaN
        return 0;
    if (c >= count - 1)
        return count - 1;
    return static_cast<int>(c);
}

void BoxGrid::build(const std::vector<Box>& boxes)
{
    boxes_ = boxes;
    items_.clear();
    cellStart_.clear();
    nx_ = ny_ = 0;
    const int n = static_cast<int>(boxes_.size());
    if (n == 0)
        return;
    Box all;
    for (const Box& b : boxes_) {
        all.xmin = std::min({all.xmin, b.xmin, b.xmax});
        all.xmax = std::max({all.xmax, b.xmin, b.xmax});
        all.ymin = std::min({all.ymin, b.ymin, b.ymax});
        all.ymax = std::max({all.ymax, b.ymin, b.ymax});
    }
    const double w = std::max(0.0, all.xmax - all.xmin), h = std::max(0.0, all.ymax - all.ymin);
    // Cells of side s, about kCellsPerBox of them to a box over the whole extent, and never
    // more than that along one side (a set of boxes along a line).
    const double cells = kCellsPerBox * n;
    double side = std::max(std::sqrt(w * h / cells), std::max(w, h) / cells);
    if (!(side > 0.0) || !std::isfinite(side))
        side = 1.0;
    x0_ = std::isfinite(all.xmin) ? all.xmin : 0.0;
    y0_ = std::isfinite(all.ymin) ? all.ymin : 0.0;
    inverse_ = 1.0 / side;
    nx_ = static_cast<int>(std::min(cells, std::floor(w * inverse_))) + 1;
    ny_ = static_cast<int>(std::min(cells, std::floor(h * inverse_))) + 1;
    if (!std::isfinite(w) || !std::isfinite(h))
        nx_ = ny_ = 1;
    // Counted, then filed in index order, so that each cell holds its boxes ascending. The
    // cell of a box in one cell (a point's) is kept from the count for the filing.
    cellStart_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    std::vector<int> single(static_cast<std::size_t>(n));
    auto forCells = [&](const Box& b, auto&& f) {
        const int cx0 = column(std::min(b.xmin, b.xmax), x0_, nx_), cx1 = column(std::max(b.xmin, b.xmax), x0_, nx_);
        const int cy0 = column(std::min(b.ymin, b.ymax), y0_, ny_), cy1 = column(std::max(b.ymin, b.ymax), y0_, ny_);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                f(static_cast<std::size_t>(cy) * nx_ + cx);
        return cx0 == cx1 && cy0 == cy1 ? static_cast<int>(static_cast<std::size_t>(cy0) * nx_ + cx0) : -1;
    };
    for (int i = 0; i < n; ++i)
        single[static_cast<std::size_t>(i)] =
            forCells(boxes_[static_cast<std::size_t>(i)], [&](std::size_t cell) { ++cellStart_[cell + 1]; });
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    items_.resize(static_cast<std::size_t>(cellStart_.back()));
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int i = 0; i < n; ++i) {
        const auto file = [&](std::size_t cell) { items_[static_cast<std::size_t>(fill[cell]++)] = i; };
        if (const int cell = single[static_cast<std::size_t>(i)]; cell >= 0)
            file(static_cast<std::size_t>(cell));
        else
            (void)forCells(boxes_[static_cast<std::size_t>(i)], file);
    }
}

void BoxGrid::overlapping(const Box& q, std::vector<int>& out) const
{
    if (nx_ == 0)
        return;
    // A box turned inside out (min above max) meets, by the tree's test, the boxes that hold
    // the span between its sides: those lie in the cells of that span.
    const int cx0 = column(std::min(q.xmin, q.xmax), x0_, nx_), cx1 = column(std::max(q.xmin, q.xmax), x0_, nx_);
    const int cy0 = column(std::min(q.ymin, q.ymax), y0_, ny_), cy1 = column(std::max(q.ymin, q.ymax), y0_, ny_);
    const std::size_t from = out.size();
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const std::size_t cell = static_cast<std::size_t>(cy) * nx_ + cx;
            for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const int i = items_[static_cast<std::size_t>(k)];
                // The tree's test, so that both give the same set.
                if (RangeTree::BoxDist2(boxes_[static_cast<std::size_t>(i)], q) <= 0.0)
                    out.push_back(i);
            }
        }
    // A box over several cells is met once in each; one cell's boxes come ascending already.
    if (cx0 != cx1 || cy0 != cy1) {
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
        out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
    }
}

} // namespace contour
