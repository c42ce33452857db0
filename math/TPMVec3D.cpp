// Vector arithmetic that is too long for the header, with the normalising guard of 1e-10.
#include "math/TPMVec3D.h"

#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

using tavmath::kEqualTol;
using tavmath::kLengthTol;
using tavmath::kPi;

double TPMVec3D::Length() const
{
    return std::sqrt(Length2());
}

bool TPMVec3D::operator==(const TPMVec3D& v) const
{
    // Equality by tolerance does not chain: x values 0, 6e-8 and 1.2e-7 match pairwise as
    // neighbours, yet the first and last differ.
    return IsEqual(v, kEqualTol);
}

bool TPMVec3D::IsEqual(const TPMVec3D& v, double tol) const
{
    return std::fabs(x - v.x) < tol && std::fabs(y - v.y) < tol && std::fabs(z - v.z) < tol;
}

void TPMVec3D::ModSize3D()
{
    x = std::fabs(x);
    y = std::fabs(y);
    z = std::fabs(z);
}

TPMVec3D TPMVec3D::UnitVec(double* length) const
{
    TPMVec3D out;
    (void)GetUnitVec(out, length);
    return out;
}

bool TPMVec3D::GetUnitVec(TPMVec3D& out, double* length) const
{
    const double len = Length();
    if (length != nullptr)
        *length = len;
    if (len <= kLengthTol) {
        out.SetZero();
        return false;
    }
    out = *this / len;
    return true;
}

bool TPMVec3D::Normalize(double* length)
{
    TPMVec3D unit;
    if (!GetUnitVec(unit, length))
        return false;
    *this = unit;
    return true;
}

TPMVec3D TPMVec3D::GetReSizeVec(double s) const
{
    return UnitVec() * s;
}

TPMVec3D TPMVec3D::GetExpandVec(double s) const
{
    // A negative s shortens: length 5 with s = -2 gives 3, while s = -7 gives -2, which reverses
    // the direction.
    return UnitVec() * (Length() + s);
}

double TPMVec3D::GetCos(const TPMVec3D& v) const
{
    TPMVec3D a;
    TPMVec3D b;
    if (!GetUnitVec(a) || !v.GetUnitVec(b))
        return 0.0;
    return a.Dot(b);
}

double TPMVec3D::GetSin(const TPMVec3D& v) const
{
    TPMVec3D a;
    TPMVec3D b;
    if (!GetUnitVec(a) || !v.GetUnitVec(b))
        return 0.0;
    return a.Cross(b).Length();
}

double TPMVec3D::GetBetweenRad(const TPMVec3D& v) const
{
    const double c = GetCos(v);
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos returns
    // NaN. A vector too short to normalise has cosine 0 and so reads as a right angle.
    if (c < -1.0)
        return kPi;
    if (c > 1.0)
        return 0.0;
    return std::acos(c);
}

double TPMVec3D::GetBetweenAng(const TPMVec3D& v) const
{
    return GetBetweenRad(v) / kPi * 180.0;
}

double TPMVec3D::GetBetweenArea(const TPMVec3D& v) const
{
    return Cross(v).Length() * 0.5;
}

double TPMVec3D::GetHeight(const TPMVec3D& v) const
{
    return Length() * GetSin(v);
}

double TPMVec3D::GetHeight2(const TPMVec3D& v) const
{
    // Needs no square root: for (3, 4, 0) and v = (2, 0, 0) the cross product is (0, 0, -8), and
    // 64 / 4 = 16, the square of height 4.
    return Cross(v).Length2() / v.Dot(v);
}

TPMVec3D TPMVec3D::GetReflectionVector(const TPMVec3D& v) const
{
    return v * (Dot(v) / v.Dot(v));
}

bool TPMVec3D::IsParallel(const TPMVec3D& v, double tol) const
{
    // The cross product grows with both lengths, so the same angle can pass for short vectors and
    // fail for long ones.
    return Cross(v).Length() < tol;
}

double TPMVec3D::GetAngleBetPos(const TPMVec3D& p1, const TPMVec3D& p2, int mode) const
{
    TPMVec3D a = *this - p1;
    TPMVec3D b = *this - p2;
    if (mode == 1) {
        a.z = 0.0;
        b.z = 0.0;
    }
    return a.GetBetweenAng(b);
}

TPMVec3D TPMVec3D::GetPosFrom4AxisMode() const
{
    return TPMVec3D(x, y * std::sin(z), y * std::cos(z));
}

bool TPMVec3D::IsOnLine4AxisMode(const TPMVec3D& p, double tol) const
{
    return std::fabs(x - p.x) < tavmath::kRangeTol && std::fabs(y - p.y) < tol;
}

TPMVec3D TPMVec3D::GetHighSpeedPoint(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& v) const
{
    // d points from a towards b at the axis rates; each axis needs (b - a) / d of time, and the
    // simultaneous move ends its shorter axis at the smaller of the x and y times.
    TPMVec3D d = v;
    // Gives each rate the sign of its axis's travel, so that positive rates yield times that are
    // not negative.
    for (int i = 0; i < 3; ++i) {
        if (b[i] < a[i])
            d[i] = -d[i];
    }
    const double tx = (b.x - a.x) / d.x;
    const double ty = (b.y - a.y) / d.y;
    // From (0, 0, 5) to (10, -4, 20) at rates of 1, tx = 10 and ty = 4, so t = 4 and the knee is
    // (4, -4, 20). If x or y does not move, t is 0 and the knee lies directly above or at a.
    const double t = tx < ty ? tx : ty;
    TPMVec3D knee = a + d * t;
    // Replaces the interpolated height, so the z rate has no effect on the result.
    knee.z = std::max(a.z, b.z);
    return knee;
}

void TPMVec3D::Transform(const TPMTrsf& t)
{
    *this = t.GetTransformPoint(*this);
}

void TPMVec3D::Transform(const TPMTrsf& t, TPMVec3D& out) const
{
    out = t.GetTransformPoint(*this);
}

TPMVec3D TPMVec3D::TransformRet(const TPMTrsf& t) const
{
    return t.GetTransformPoint(*this);
}
