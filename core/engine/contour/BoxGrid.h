// Private helper of the contour library: a uniform grid over element boxes, so that the
// routines that look for the elements near a box or a point visit a few cells instead of every
// element. Candidates come back in ascending index order, so that "the first one in index
// order" rules stay as they are with the grid as without it.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

class BoxGrid {
public:
    BoxGrid() = default;
    explicit BoxGrid(const std::vector<Box>& boxes) { build(boxes); }

    void build(const std::vector<Box>& boxes);
    /// Indices of the boxes that overlap (or touch) `query`, ascending.
    void query(const Box& query, std::vector<int>& out) const;
    int size() const { return static_cast<int>(boxes_.size()); }

private:
    void cellRange(const Box& b, int& x0, int& x1, int& y0, int& y1) const;

    std::vector<Box> boxes_;
    Box bounds_;
    int nx_ = 1, ny_ = 1;
    double cellW_ = 1.0, cellH_ = 1.0;
    std::vector<int> start_;    // per cell, into items_
    std::vector<int> items_;
    mutable std::vector<unsigned> stamp_;
    mutable unsigned epoch_ = 0;
};

} // namespace contour
