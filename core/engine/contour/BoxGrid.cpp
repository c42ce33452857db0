// Sparse uniform grid over boxes (see the header). Contours are curves, so most cells of a
// dense grid over their bounds would stay empty: only the occupied cells are kept, found
// through a hash of their keys. Boxes that would cover very many cells are kept apart and
// offered to every query.
#include "core/engine/contour/BoxGrid.h"

#include "core/engine/contour/ContourGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace contour {

namespace {

constexpr long long kMaxCellsPerBox = 256;
constexpr long long kMaxCellsPerQuery = 4096;

std::uint64_t CellKey(long long cx, long long cy)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
           static_cast<std::uint32_t>(cy);
}

std::uint64_t CellHash(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 17; }

} // namespace

void BoxGrid::build(const std::vector<Box>& boxes)
{
    boxes_ = boxes;
    bounds_ = Box{};
    double extent = 0.0;
    for (const Box& b : boxes_) {
        bounds_.xmin = std::min(bounds_.xmin, b.xmin);
        bounds_.xmax = std::max(bounds_.xmax, b.xmax);
        bounds_.ymin = std::min(bounds_.ymin, b.ymin);
        bounds_.ymax = std::max(bounds_.ymax, b.ymax);
        extent += std::max(b.xmax - b.xmin, b.ymax - b.ymin);
    }
    const int n = static_cast<int>(boxes_.size());
    stamp_.assign(n, 0);
    epoch_ = 0;
    keys_.clear();
    starts_.clear();
    items_.clear();
    table_.clear();
    big_.clear();
    if (n == 0) return;
    // Cells about twice the mean box size, but no finer than the bounds split 2^20 ways.
    double span = std::max(bounds_.xmax - bounds_.xmin, bounds_.ymax - bounds_.ymin);
    cell_ = std::max({2.0 * extent / n, span / 1048576.0, 1e-9});
    // File the boxes in two passes over a hash of the occupied cells: count per cell, then
    // place each box in index order, so that every cell lists its boxes ascending.
    std::size_t size = 16;
    while (size < 4 * static_cast<std::size_t>(n)) size *= 2;
    mask_ = size - 1;
    table_.assign(size, -1);
    std::vector<int> counts;
    auto cellOf = [&](std::uint64_t key) {
        std::uint64_t h = CellHash(key) & mask_;
        for (;; h = (h + 1) & mask_) {
            int c = table_[h];
            if (c < 0) {
                table_[h] = static_cast<int>(keys_.size());
                keys_.push_back(key);
                counts.push_back(0);
                return static_cast<int>(keys_.size()) - 1;
            }
            if (keys_[c] == key) return c;
        }
    };
    std::vector<long long> range(4 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        long long x0, x1, y0, y1;
        cellRange(boxes_[i], x0, x1, y0, y1);
        range[4 * i] = x0;
        range[4 * i + 1] = x1;
        range[4 * i + 2] = y0;
        range[4 * i + 3] = y1;
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
            big_.push_back(i);
            continue;
        }
        for (long long y = y0; y <= y1; ++y)
            for (long long x = x0; x <= x1; ++x) {
                ++counts[cellOf(CellKey(x, y))];
                // The table must stay at most half full for short probe runs.
                if (2 * keys_.size() > size) {
                    rehash(size * 2);
                    size *= 2;
                }
            }
    }
    starts_.assign(keys_.size() + 1, 0);
    for (std::size_t c = 0; c < keys_.size(); ++c) starts_[c + 1] = starts_[c] + counts[c];
    items_.assign(starts_.back(), 0);
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    for (int i = 0; i < n; ++i) {
        long long x0 = range[4 * i], x1 = range[4 * i + 1], y0 = range[4 * i + 2], y1 = range[4 * i + 3];
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) continue;
        for (long long y = y0; y <= y1; ++y)
            for (long long x = x0; x <= x1; ++x) items_[fill[findCell(CellKey(x, y))]++] = i;
    }
}

void BoxGrid::rehash(std::size_t size)
{
    mask_ = size - 1;
    table_.assign(size, -1);
    for (std::size_t c = 0; c < keys_.size(); ++c) {
        std::uint64_t h = CellHash(keys_[c]) & mask_;
        while (table_[h] >= 0) h = (h + 1) & mask_;
        table_[h] = static_cast<int>(c);
    }
}

int BoxGrid::findCell(std::uint64_t key) const
{
    if (table_.empty()) return -1;
    for (std::uint64_t h = CellHash(key) & mask_;; h = (h + 1) & mask_) {
        int c = table_[h];
        if (c < 0) return -1;
        if (keys_[c] == key) return c;
    }
}

void BoxGrid::cellRange(const Box& b, long long& x0, long long& x1, long long& y0, long long& y1) const
{
    auto cell = [&](double v, double origin) {
        double c = std::floor((v - origin) / cell_);
        return static_cast<long long>(std::clamp(c, -1.0e9, 1.0e9));
    };
    x0 = cell(b.xmin, bounds_.xmin);
    x1 = cell(b.xmax, bounds_.xmin);
    y0 = cell(b.ymin, bounds_.ymin);
    y1 = cell(b.ymax, bounds_.ymin);
}

void BoxGrid::query(const Box& q, std::vector<int>& out, bool sorted) const
{
    out.clear();
    if (boxes_.empty() || !BoxesOverlap(bounds_, q)) return;
    if (++epoch_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        epoch_ = 1;
    }
    auto take = [&](int i) {
        if (stamp_[i] == epoch_) return;
        stamp_[i] = epoch_;
        if (BoxesOverlap(boxes_[i], q)) out.push_back(i);
    };
    Box clipped{std::max(q.xmin, bounds_.xmin), std::min(q.xmax, bounds_.xmax), std::max(q.ymin, bounds_.ymin),
                std::min(q.ymax, bounds_.ymax)};
    long long x0, x1, y0, y1;
    cellRange(clipped, x0, x1, y0, y1);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerQuery) {
        for (int i = 0; i < static_cast<int>(boxes_.size()); ++i) take(i);
    } else {
        for (long long y = y0; y <= y1; ++y)
            for (long long x = x0; x <= x1; ++x) {
                int c = findCell(CellKey(x, y));
                if (c < 0) continue;
                for (int k = starts_[c]; k < starts_[c + 1]; ++k) take(items_[k]);
            }
        for (int i : big_) take(i);
    }
    if (sorted) std::sort(out.begin(), out.end());
}

} // namespace contour
