// Plane side tests, projections and segment crossings.
#include "math/TPMBasePlane.h"

#include "math/TavMathDefs.h"

#include <cmath>

namespace {

// Dead band of the side tests: only a value that is zero in all practical terms is "on".
constexpr double kSideTol = 1e-48;
// A unit direction whose normal component is below this runs parallel to the plane.
constexpr double kParallelTol = 1e-24;

} // namespace

TPMBasePlane::TPMBasePlane(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, bool isVector) : origin(c)
{
    normal = isVector ? a.Cross(b) : (a - c).Cross(a - b);
    InitalSetting();
}

void TPMBasePlane::ChangeOriginPoint(const TPMVec3D& p)
{
    origin = p;
    InitalSetting();
}

int TPMBasePlane::CheckDir(const TPMVec3D& p) const
{
    const double v = GetValue(p);
    if (v > kSideTol)
        return 1;
    if (v < -kSideTol)
        return -1;
    return 0;
}

AREA_CONDITION TPMBasePlane::CheckCondition(const TPMVec3D& a, const TPMVec3D& b) const
{
    const double q = GetValue(a) * GetValue(b);
    if (q > kSideTol)
        return AREA_CONDITION::SameSide;
    if (q < -kSideTol)
        return AREA_CONDITION::Opposite;
    return AREA_CONDITION::OnPlane;
}

TPMVec3D TPMBasePlane::GetProjectionPos(const TPMVec3D& p, const TPMVec3D& dir) const
{
    const double value = GetValue(p);
    const double along = normal.Dot(dir);
    if (std::fabs(value) <= kSideTol || std::fabs(along) <= kSideTol)
        return p;
    return p + dir * (-value / along);
}

bool TPMBasePlane::GetCrossPointByLine(const TPMVec3D& a, const TPMVec3D& b, TPMVec3D& out, double& t) const
{
    const double s = GetValue(a);
    TPMVec3D dir = b - a;
    double len = 0.0;
    if (!dir.Normalize(&len)) {
        out = a;
        t = 0.0;
        return true;
    }
    const double dn = dir.Dot(normal);
    if (std::fabs(dn) < kParallelTol) {
        if (s > kParallelTol)
            return false;
        out = a;
        t = 0.0;
        return true;
    }
    // s and dn both carry the normal's length, so u is a true distance along the segment.
    const double u = -s / dn;
    if (u > len || u < 0.0)
        return false;
    out = a + dir * u;
    t = u / len;
    return true;
}

bool TPMBasePlane::GetCrossPointByLine(const TPMVec3D& a, const TPMVec3D& b, TPMVec3D& out) const
{
    double t = 0.0;
    return GetCrossPointByLine(a, b, out, t);
}
