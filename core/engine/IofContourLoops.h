// Closed level contours that cross themselves, split into simple loops. Slicing a mesh whose
// faces lie all but level at a height can fold a contour back over itself; the nesting of
// contours and the cut zones need loops that do not cross.
#pragma once

#include "core/engine/IofPoint.h"

#include <cstddef>
#include <vector>

/// One simple loop of a split contour: its points (the last repeats the first) and its signed
/// area, positive counter-clockwise.
struct IofContourLoop {
    std::vector<IofPoint2d> points;
    double area = 0.0;
};

/// The segments p[k] p[k + 1] (k < m) of a polyline filed in a grid of cells about twice their
/// mean length (at most about 4 m cells), so that the segments near one are found without
/// looking at all. Refers to the points, which must outlive it.
class IofSegmentGrid {
public:
    /// Each segment's box grown by `grow` on every side is filed.
    IofSegmentGrid(const IofPoint2d* p, std::size_t m, double grow);
    /// Every segment whose filed box may meet segment k's box grown by the same margin, each
    /// once and in ascending order (k itself among them): a superset of those that do.
    void Near(std::size_t k, std::vector<std::size_t>& out) const;

private:
    const IofPoint2d* m_p;
    std::size_t m_m;
    double m_grow;
    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    long m_cols = 1, m_rows = 1;
    std::vector<std::vector<std::size_t>> m_cells;
    mutable std::vector<std::size_t> m_stamp;
    mutable std::size_t m_visit = 0;
    void Range(std::size_t k, long& c0, long& c1, long& r0, long& r1) const;
};

/// Twice the signed area of the closed polygon (the last point may repeat the first).
double IofSignedArea2(const std::vector<IofPoint2d>& points);

/// Splits the closed polyline `points` (the last point repeating the first) at every place
/// where two of its segments cross into simple closed loops that together run the same
/// segments; a polyline that does not cross itself comes back whole. Loops of fewer than three
/// points are left out. At most `maxSplits` crossings are split; the rest stay in their loops.
std::vector<IofContourLoop> IofSplitAtSelfCrossings(const std::vector<IofPoint2d>& points, int maxSplits = 100000);
