// Private helper of the contour library: a uniform grid over element boxes, so that the
// routines that look for the elements near a box or a point visit a few cells instead of every
// element. Candidates come back in ascending index order, so that "the first one in index
// order" rules stay as they are with the grid as without it.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <cstdint>
#include <vector>

namespace contour {

class BoxGrid {
public:
    BoxGrid() = default;
    explicit BoxGrid(const std::vector<Box>& boxes) { build(boxes); }

    void build(const std::vector<Box>& boxes);
    /// Indices of the boxes that overlap (or touch) `query`, ascending unless `sorted` is off.
    void query(const Box& query, std::vector<int>& out, bool sorted = true) const;
    int size() const { return static_cast<int>(boxes_.size()); }

private:
    void cellRange(const Box& b, long long& x0, long long& x1, long long& y0, long long& y1) const;

    std::vector<Box> boxes_;
    Box bounds_;
    double cell_ = 1.0;
    int findCell(std::uint64_t key) const;
    void rehash(std::size_t size);

    std::vector<std::uint64_t> keys_;  // occupied cells
    std::vector<int> starts_;          // per occupied cell, its first entry in items_
    std::vector<int> items_;           // the boxes filed in each cell, cell after cell
    std::vector<int> table_;           // open-addressing hash of keys_ (index, or -1)
    std::uint64_t mask_ = 0;
    std::vector<int> big_;             // boxes that cover too many cells to file
    mutable std::vector<unsigned> stamp_;
    mutable unsigned epoch_ = 0;
};

} // namespace contour
