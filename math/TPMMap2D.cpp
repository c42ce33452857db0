// Regular XY grid of the height maps.
#include "math/TPMMap2D.h"

#include <cmath>

namespace {
constexpr double kGridTol = 1e-7;
// Fraction of a pitch by which a span may fall short of a whole multiple and still count as it:
// far above the rounding of the quotient, far below any span a user means.
constexpr double kPitchMultipleTol = 1e-6;

// floor/ceil of a grid quotient as an int; quotients beyond the int range saturate so that a
// far-away query never wraps into the grid.
int toIndex(double q)
{
    if (!(q > -2147483648.0))
        return INT32_MIN;
    if (q >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int>(q);
}
} // namespace

void TPMMap2D::Initialize()
{
    m_ox = m_oy = 0.0;
    m_dx = m_dy = 0.0;
    m_ni = m_nj = 0;
}

bool TPMMap2D::SetParam(const TPMVec2D& origin, double dx, double dy, int ni, int nj)
{
    if (!(dx > kGridTol) || !(dy > kGridTol) || ni < 1 || nj < 1)
        return false;
    m_ox = origin.x;
    m_oy = origin.y;
    m_dx = dx;
    m_dy = dy;
    m_ni = ni;
    m_nj = nj;
    SetExtraParam();
    return true;
}

bool TPMMap2D::SetParam(const TPMVec2D& p0, const TPMVec2D& p1, int ni, int nj)
{
    if (ni < 2 || nj < 2)
        return false;
    return SetParam(p0, (p1.x - p0.x) / (ni - 1), (p1.y - p0.y) / (nj - 1), ni, nj);
}

double TPMMap2D::WholePitches(double span, double pitch)
{
    return std::trunc(span / pitch + kPitchMultipleTol);
}

bool TPMMap2D::SetParam(const TPMVec2D& p0, const TPMVec2D& p1, double dx, double dy, bool snap)
{
    if (!(dx > kGridTol))
        return false;
    if (dy <= kGridTol)
        dy = dx;
    TPMVec2D origin = p0;
    if (snap) {
        origin.x = std::floor(p0.x / dx) * dx;
        origin.y = std::floor(p0.y / dy) * dy;
    }
    // A span too large for an int is rejected as a count < 1.
    const double qi = WholePitches(p1.x - origin.x, dx) + 1.0;
    const double qj = WholePitches(p1.y - origin.y, dy) + 1.0;
    if (!(qi >= 1.0 && qi <= 2147483647.0 && qj >= 1.0 && qj <= 2147483647.0))
        return false;
    return SetParam(origin, dx, dy, static_cast<int>(qi), static_cast<int>(qj));
}

void TPMMap2D::SetExtraParam()
{
    m_dxdx = m_dx * m_dx;
    m_dydy = m_dy * m_dy;
    m_midD = (m_dx + m_dy) / 2.0;
    m_endX = m_ox + m_dx * (m_ni - 1);
    m_endY = m_oy + m_dy * (m_nj - 1);
}

bool TPMMap2D::IsSameDomain(const TPMMap2D& other) const
{
    return IsSameNiNj(other) && std::fabs(m_dx - other.m_dx) < kGridTol && std::fabs(m_dy - other.m_dy) < kGridTol &&
           std::fabs(m_ox - other.m_ox) < kGridTol && std::fabs(m_oy - other.m_oy) < kGridTol;
}

int TPMMap2D::GetIDown(double x) const
{
    return toIndex(std::floor((x - m_ox) / m_dx));
}
int TPMMap2D::GetJDown(double y) const
{
    return toIndex(std::floor((y - m_oy) / m_dy));
}
int TPMMap2D::GetIUp(double x) const
{
    return toIndex(std::ceil((x - m_ox) / m_dx));
}
int TPMMap2D::GetJUp(double y) const
{
    return toIndex(std::ceil((y - m_oy) / m_dy));
}
