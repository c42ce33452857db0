// Small contours shared by the contour library's tests.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour::test {

struct Shape {
    std::vector<int> kinds;
    std::vector<ContElem> elems;
    int n() const { return static_cast<int>(elems.size()); }
};

/// Closed polygon of lines through the points, in the given order.
inline Shape Polygon(const std::vector<Pnt>& pts, double tag = 0.0)
{
    Shape s;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        s.kinds.push_back(kKindLine);
        s.elems.push_back(ContElem::Line(pts[i], pts[(i + 1) % pts.size()], tag, 0.0));
    }
    return s;
}

/// Axis-parallel rectangle, counter-clockwise from its lower left corner unless `cw`.
inline Shape Rect(double x0, double y0, double x1, double y1, bool cw = false, double tag = 0.0)
{
    if (cw)
        return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, tag);
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, tag);
}

} // namespace contour::test
