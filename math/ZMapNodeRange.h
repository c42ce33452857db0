// Index ranges of grid nodes for the height-map cutting code (private to TavMath): quotients from
// the origin turned into clamped first and last indices.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/TPMVec3D.h"

namespace zmapcut {

/// True for a segment without plan length: it sweeps nothing beyond the tool at its ends.
bool isVertical(const TPMVec3D& a, const TPMVec3D& b);

/// First index not before v (a quotient from the origin), clamped to [0, n]; n means none.
inline int lowIndex(double v, int n)
{
    const double c = std::ceil(v);
    if (c != c)
        return n;
    if (c <= 0.0)
        return 0;
    if (c >= n)
        return n;
    return static_cast<int>(c);
}

/// Last index not after v, clamped to [-1, n - 1]; -1 means none.
inline int highIndex(double v, int n)
{
    const double f = std::floor(v);
    if (f != f)
        return -1;
    if (f >= n - 1)
        return n - 1;
    if (f <= -1.0)
        return -1;
    return static_cast<int>(f);
}

/// Rows j0..j1 whose nodes lie within halfChord of py (j0 > j1 when none), for a grid of nj rows
/// with origin oy and pitch dyp.
inline void chordRows(double py, double halfChord, double oy, double dyp, int nj, int& j0, int& j1)
{
    j0 = lowIndex((py - halfChord - oy) / dyp, nj);
    j1 = highIndex((py + halfChord - oy) / dyp, nj);
}

/// Narrows [lo, hi] to the v with from <= coef * v <= to. A coefficient below flatCoef keeps the
/// interval whole: the bound then hardly changes along v, and callers limit v otherwise.
inline void clipLinear(double coef, double from, double to, double flatCoef, double& lo, double& hi)
{
    if (std::fabs(coef) < flatCoef)
        return;
    double p0 = from / coef, p1 = to / coef;
    if (p0 > p1)
        std::swap(p0, p1);
    lo = std::max(lo, p0);
    hi = std::min(hi, p1);
}

} // namespace zmapcut
