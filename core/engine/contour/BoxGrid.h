// Private helper of the contour library: a uniform grid over a set of boxes (the element boxes
// of a contour, or the start points of the pieces being chained), each box filed in every cell
// it meets. It answers "which boxes overlap or touch this box?" with the same set a RangeTree
// over the same boxes gives, by a look at the few cells under the query, where the tree walks
// its depth. A built grid answers queries from any number of threads at once.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

class BoxGrid {
public:
    void build(const std::vector<Box>& boxes);

    /// Appends the indices of the boxes that overlap or touch q, ascending.
    void overlapping(const Box& q, std::vector<int>& out) const;

private:
    /// The column (or row) of a coordinate: monotone in it, so that a box's cells lie within
    /// the cells of any box that holds it.
    int column(double v, double origin, int count) const;

    std::vector<Box> boxes_;
    double x0_ = 0.0, y0_ = 0.0, inverse_ = 1.0;
    int nx_ = 0, ny_ = 0;
    std::vector<int> cellStart_; // nx_ * ny_ + 1 offsets into items_
    std::vector<int> items_;     // box indices, cell by cell, ascending within a cell
};

} // namespace contour
