// Default element operations of the engine's geometry base.
#include "core/engine/IofGeometry.h"

#include "core/engine/IofTolerances.h"

#include <cmath>

IofGeometry::~IofGeometry() = default;

IofGeometry* IofGeometry::Clone() const
{
    return new IofGeometry(*this);
}

bool IofGeometry::IsParallel2d(const IofPoint2d& a, const IofPoint2d& b, int& sense)
{
    const double la = std::hypot(a.x, a.y);
    const double lb = std::hypot(b.x, b.y);
    if (la < ioftol::kShortMm || lb < ioftol::kShortMm)
        return false;
    const double c = (a.x * b.x + a.y * b.y) / (la * lb);
    // The magnitude of the cosine is tested, so opposite vectors count as parallel too: (2, 0) and
    // (-3, 0) give c = -6 / 6 = -1, a gap of 0 and sense -1.
    sense = 1 - std::fabs(c) < ioftol::kParallelCos ? (c > 0 ? 1 : -1) : 0;
    return sense != 0;
}
