// Triangle areas, plan containment by area sums, bounds and placement.
#include "math/TPMTriangle.h"

#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <cmath>
#include <utility>

const TPMVec3D& TPMTriangle::GetUtilVtx(int i) const
{
    const int k = ((i % 3) + 3) % 3;
    return GetVtx(k);
}

double TPMTriangle::Get2DSum(double dx1, double dy1, double dx2, double dy2) const
{
    return std::fabs(dx1 * dy2 - dy1 * dx2) * 0.5;
}

double TPMTriangle::Get2DSum(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2) const
{
    return Get2DSum(p1.x - p0.x, p1.y - p0.y, p2.x - p0.x, p2.y - p0.y);
}

bool TPMTriangle::IsIn2DPoint(const TPMVec3D& p) const
{
    // A point inside splits the triangle into three whose areas add up to the whole; outside,
    // the sum exceeds it.
    const double whole = Get2DSum();
    const double parts = Get2DSum(p, V1, V2) + Get2DSum(p, V0, V1) + Get2DSum(p, V2, V0);
    return std::fabs(whole - parts) < tavmath::kEqualTol;
}

TPMBox3D TPMTriangle::GetBox() const
{
    TPMBox3D box;
    box.Merge(V0);
    box.Merge(V1);
    box.Merge(V2);
    return box;
}

void TPMTriangle::Rotate(const TPMTrsf& t)
{
    t.TransformPoint(V0);
    t.TransformPoint(V1);
    t.TransformPoint(V2);
}

void TPMTriangle::Reverse()
{
    std::swap(V1, V2);
}
