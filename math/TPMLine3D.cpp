// Line parameters, distances and the finite-line end points.
#include "math/TPMLine3D.h"

#include "math/TavMathDefs.h"

#include <cmath>

using tavmath::kRangeTol;

// Measures along a line by the parameter (p - base) · dir and across it by a cross product; both
// are true distances while dir has unit length. The range is stored in that parameter, so it loses
// its meaning when base or dir changes, and the methods here then either drop it or rebuild it
// from saved end points.
void TPMLine3D::SetDir(const TPMVec3D& v)
{
    dir = v.UnitVec();
    SetInfinityLine();
}

bool TPMLine3D::IsParallel(const TPMLine3D& line) const
{
    return dir.Cross(line.dir).Length() < tavmath::kEqualTol;
}

double TPMLine3D::GetHeight2(const TPMVec3D& p) const
{
    return (p - base).Cross(dir).Length2() / dir.Dot(dir);
}

double TPMLine3D::GetHeight(const TPMVec3D& p) const
{
    return std::sqrt(GetHeight2(p));
}

bool TPMLine3D::IsOnLine(const TPMVec3D& p, double tol) const
{
    return (p - base).Cross(dir).Length() < tol;
}

bool TPMLine3D::IsInLine(const TPMVec3D& p, double /*tol*/) const
{
    if (!IsOnLine(p, kRangeTol))
        return false;
    return IsInfinityLine() || range.IsInclude(GetParamT(p), kRangeTol);
}

void TPMLine3D::SetPartLine(const TPMVec3D& a, const TPMVec3D& b)
{
    range.SetMinMax(GetParamT(a), GetParamT(b));
}

TPMVec3D TPMLine3D::GetMinPoint(const TPMVec3D& p) const
{
    const double t = GetParamT(p);
    if (IsInfinityLine() || range.IsInclude(t, kRangeTol))
        return GetPoint(t);
    return t < range.GetMin() ? GetStartPos() : GetEndPos();
}

void TPMLine3D::Reverse()
{
    // Both ends are computed from dir, so they must be taken before it flips; parameters 2 and 5
    // become -2 and -5.
    const TPMVec3D start = GetStartPos();
    const TPMVec3D end = GetEndPos();
    dir = -dir;
    if (!IsInfinityLine())
        SetPartLine(start, end);
}

void TPMLine3D::SetBasePos(const TPMVec3D& p)
{
    if (!IsOnLine(p, kRangeTol)) {
        base = p;
        SetInfinityLine();
        return;
    }
    const TPMVec3D start = GetStartPos();
    const TPMVec3D end = GetEndPos();
    // Moving base by 3 along dir turns the range 2..5 into -1..2, with the same end points.
    base = p;
    if (!IsInfinityLine())
        SetPartLine(start, end);
}
