// Plan-view vector arithmetic with the same normalising guard as the 3-D vector.
#include "math/TPMVec2D.h"

#include "math/TavMathDefs.h"

#include <cmath>

double TPMVec2D::Length() const
{
    return std::sqrt(Length2());
}

bool TPMVec2D::IsEqual(const TPMVec2D& v, double tol) const
{
    // A difference of exactly tol counts as unequal, so a tol of 0 makes even a vector compared
    // with itself unequal.
    return std::fabs(x - v.x) < tol && std::fabs(y - v.y) < tol;
}

TPMVec2D TPMVec2D::UnitVec(double* length) const
{
    TPMVec2D out;
    (void)GetUnitVec(out, length);
    return out;
}

bool TPMVec2D::GetUnitVec(TPMVec2D& out, double* length) const
{
    const double len = Length();
    if (length != nullptr)
        *length = len;
    if (len <= tavmath::kLengthTol) {
        out.SetZero();
        return false;
    }
    out = *this / len;
    return true;
}

bool TPMVec2D::Normalize(double* length)
{
    // The result goes to a local because GetUnitVec zeroes its output on failure; passing *this
    // would wipe a short vector that must stay unchanged.
    TPMVec2D unit;
    if (!GetUnitVec(unit, length))
        return false;
    *this = unit;
    return true;
}
