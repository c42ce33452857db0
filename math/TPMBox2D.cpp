// Plan-view box members; z is carried along but never widened.
#include "math/TPMBox2D.h"

#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

void TPMBox2D::Set(double x, double y)
{
    // The z of a 3-D start point never gets here, so boxes set from the same x and y compare
    // equal.
    min.Set(x, y, 0.0);
    max = min;
    empty = false;
}

TPMVec3D TPMBox2D::GetCornerPoint(int ix, int iy) const
{
    return TPMVec3D(ix != 0 ? max.x : min.x, iy != 0 ? max.y : min.y, 0.0);
}

double TPMBox2D::GetRange(int axis) const
{
    // Axis 2 also answers 0, even when the corners carry a z from a 3-D start point.
    if (axis < 0 || axis > 1)
        return 0.0;
    return std::fabs(max[axis] - min[axis]);
}

bool TPMBox2D::IsEqual(const TPMBox2D& b) const
{
    // The carried z counts as well: a box started at (1, 2, 5) differs from one started at (1, 2,
    // 0).
    return min.IsEqual(b.min, tavmath::kEqualTol) && max.IsEqual(b.max, tavmath::kEqualTol);
}

// Callers deal with the empty state first. Widening the zero corners of an empty box by x = 5
// would give 0..5 instead of 5..5.
void TPMBox2D::widen(double x, double y)
{
    min.x = std::min(min.x, x);
    min.y = std::min(min.y, y);
    max.x = std::max(max.x, x);
    max.y = std::max(max.y, y);
}

void TPMBox2D::Merge(const TPMBox2D& b)
{
    if (empty) {
        min = b.min;
        max = b.max;
        empty = false;
        return;
    }
    // Both corners of b are fed to both limits, so b need not have its corners sorted.
    widen(b.min.x, b.min.y);
    widen(b.max.x, b.max.y);
}

void TPMBox2D::Merge(const TPMVec3D& p)
{
    if (empty) {
        min = p;
        max = p;
        empty = false;
        return;
    }
    widen(p.x, p.y);
}

void TPMBox2D::Merge(const TPMVec2D& p)
{
    if (empty) {
        min.Set(p.x, p.y, 0.0);
        max = min;
        empty = false;
        return;
    }
    widen(p.x, p.y);
}
