// Fence test of a planar polyline by clipping each segment against the widened rectangle.
#include "kernel/evalcore/PmPolylineFence.h"

#include <algorithm>

namespace {

bool inside(const double* q, const double* r)
{
    return r[0] <= q[0] && q[0] <= r[2] && r[1] <= q[1] && q[1] <= r[3];
}

// Liang-Barsky: true when the segment a-b meets the rectangle r.
bool segmentMeets(const double* a, const double* b, const double* r)
{
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b[0] - a[0], b[1] - a[1]};
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = r[axis] - a[axis], hi = r[axis + 2] - a[axis];
        if (d[axis] == 0.0) { // EXACT: parallel to this pair of borders
            if (lo > 0.0 || hi < 0.0)
                return false;
            continue;
        }
        double ta = lo / d[axis], tb = hi / d[axis];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

int pm_polyline2d__fence_check(const double* xy, int n, const double* rect, double tol)
{
    if (n < 1)
        return -1;
    bool all = true;
    for (int i = 0; i < n && all; ++i)
        all = inside(xy + 2 * i, rect);
    if (all)
        return 1;
    for (int i = 0; i < n; ++i) {
        if (inside(xy + 2 * i, rect))
            return 0; // some point in, some out
    }
    const double t = tol > 0.0 ? tol : 0.0;
    const double wide[4] = {rect[0] - t, rect[1] - t, rect[2] + t, rect[3] + t};
    if (n == 1)
        return inside(xy, wide) ? 0 : -1;
    for (int i = 0; i + 1 < n; ++i) {
        if (segmentMeets(xy + 2 * i, xy + 2 * i + 2, wide))
            return 0;
    }
    return -1;
}
