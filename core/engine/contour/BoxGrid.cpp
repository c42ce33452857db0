// Sparse uniform grid over boxes (see the header). Contours are curves, so most cells of a
// dense grid over their bounds would stay empty: the occupied cells are kept as sorted keys
// and found by binary search. Boxes that would cover very many cells are kept apart and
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
    std::vector<std::pair<std::uint64_t, int>> entries;
    entries.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        long long x0, x1, y0, y1;
        cellRange(boxes_[i], x0, x1, y0, y1);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
            big_.push_back(i);
            continue;
        }
        for (long long y = y0; y <= y1; ++y)
            for (long long x = x0; x <= x1; ++x) entries.push_back({CellKey(x, y), i});
    }
    std::sort(entries.begin(), entries.end());
    items_.resize(entries.size());
    starts_.clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k == 0 || entries[k].first != entries[k - 1].first) {
            keys_.push_back(entries[k].first);
            starts_.push_back(static_cast<int>(k));
        }
        items_[k] = entries[k].second;
    }
    starts_.push_back(static_cast<int>(entries.size()));
    std::size_t size = 16;
    while (size < 2 * keys_.size()) size *= 2;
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
