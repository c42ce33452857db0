// Flat, corner-radius and tapered ends swept exactly along a straight move.
//
// Seen from one node, a tool that moves from a to b covers the node while its plan distance d to
// the node is within the tool's reach, and there its lower surface lies at z(tau) + g(d(tau)):
// tau is the plan distance travelled from a, z(tau) = a.z + slope * tau the height of the path
// point and g the tool's profile (the height of its lower surface above the path point at plan
// distance d from the axis). g is convex and never decreases with d for all three tools, and
// d(tau) = sqrt((t - tau)^2 + off^2) is convex in tau (t and off are the node's plan coordinates
// along and across the move), so the height is a convex function of tau: its least value over
// the move is the unconstrained least value, moved onto [0, L] when it falls outside. Each tool
// gives that unconstrained contact in closed form (flat, taper) or by a few Newton steps
// (corner radius); a contact before a leaves the node to the tool at a, which is already cut,
// and a contact past b leaves it to the tool at b.
#include "math/TPMZMapCheck.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/TavMathDefs.h"
#include "math/ZMapNodeRange.h"

using zmapcut::highIndex;
using zmapcut::isVertical;
using zmapcut::lowIndex;

namespace {

// Widening (mm) of the per-column node ranges; every node inside is tested exactly.
constexpr double kRangeSlack = 1e-6;
// Below this a plan direction component is treated as zero when clipping a column.
constexpr double kFlatCoef = 1e-9;
constexpr double kHuge = 1e300;
// Newton steps of the corner-radius contact stop below this fraction of the corner radius.
constexpr double kContactTol = 1e-13;
constexpr int kContactSteps = 60;
constexpr double kTinyRadius = 1e-7;

double signOf(double v)
{
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Each tool below answers two questions for a move of the given slope (dz per plan length):
//   stamp(d2, g, corner): the profile g at squared plan distance d2 from the axis, false beyond
//     the reach;
//   contact(off2, x, g, corner): for a node at squared distance off2 (<= reach^2) across the
//     move, the signed plan offset x from the node to the tool position of least height (within
//     the tool's reach of the node, not yet limited to the move) and the profile g there.
// `corner` tells the corner-radius marking which part of the tool touched.

// Flat end of radius r: g = 0 over the disc. Climbing, the lowest position covering the node is
// the earliest one, the disc's rim behind the node; descending, the rim ahead.
struct FlatTool {
    static constexpr bool kTwoParts = false;
    double reach, reach2, lowest = 0.0, slope;

    FlatTool(double r, double slopeIn) : reach(r), reach2(r * r), slope(slopeIn) { }

    bool stamp(double d2, double& g, bool& corner) const
    {
        corner = false;
        g = 0.0;
        return d2 <= reach2;
    }
    void contact(double off2, double& x, double& g, bool& corner) const
    {
        corner = false;
        g = 0.0;
        x = slope == 0.0 ? 0.0 : -signOf(slope) * std::sqrt(std::max(0.0, reach2 - off2));
    }
};

// Tapered end: flat bottom of radius r1, cone rising k = l / (r2 - r1) per unit of radius up to
// r2. Where the cone's rise k beats the slope, the height's derivative slope + k * x / d
// vanishes at x / d = -slope / k = sigma, so d = |off| / sqrt(1 - sigma^2); a d inside the flat
// bottom puts the contact on the bottom's rim instead, one beyond r2 on the reach.
struct TaperTool {
    static constexpr bool kTwoParts = false;
    double reach, reach2, lowest = 0.0, slope;
    double r1, k;
    bool steep;      // |slope| >= k: the height runs one way over the whole reach
    double stretch2; // 1 / (1 - sigma^2)

    TaperTool(double r1In, double r2, double l, double slopeIn) :
        reach(r2), reach2(r2 * r2), slope(slopeIn), r1(r1In), k(l / (r2 - r1In))
    {
        const double sigma = slope / k;
        steep = std::fabs(sigma) >= 1.0;
        stretch2 = steep ? 0.0 : 1.0 / (1.0 - sigma * sigma);
    }

    double profile(double d) const { return d > r1 ? (d - r1) * k : 0.0; }
    bool stamp(double d2, double& g, bool& corner) const
    {
        corner = false;
        if (d2 > reach2)
            return false;
        g = d2 <= r1 * r1 ? 0.0 : profile(std::sqrt(d2));
        return true;
    }
    void contact(double off2, double& x, double& g, bool& corner) const
    {
        corner = false;
        if (slope == 0.0) {
            x = 0.0;
            g = profile(std::sqrt(off2));
            return;
        }
        double d2 = steep ? reach2 : std::min(std::max(off2 * stretch2, r1 * r1), reach2);
        d2 = std::max(d2, off2);
        x = -signOf(slope) * std::sqrt(d2 - off2);
        g = profile(std::sqrt(d2));
    }
};

// Corner-radius end: flat bottom of radius ri = rt - rc at rc below the path point, a quarter
// torus of tube radius rc around it. A corner radius above the tool radius leaves a spherical
// cap of radius rc cut off at rt (ri = 0, reach rt).
//
// On the torus, with e = d - ri, the height is slope * x - sqrt(rc^2 - e^2) and its derivative
// in x vanishes where slope * d * sqrt(rc^2 - e^2) = -x * e. Squared, with x^2 = d^2 - off^2 and
// divided by (d e)^2:
//   F(e) = (1 + slope^2) - off^2 / d^2 - slope^2 rc^2 / e^2 = 0.
// F rises with e and is concave, so Newton steps from any e with F(e) <= 0 climb to the root
// without passing it. Two such starts: e = |slope| rc / sqrt(1 + slope^2 - off^2 / rt^2)
// (F there is off^2 / rt^2 - off^2 / d^2 <= 0 as d <= rt) and e = |off| - ri (F there is
// slope^2 (1 - rc^2 / e^2) <= 0); the larger is the better. With ri = 0 the root is closed:
// e^2 = (off^2 + slope^2 rc^2) / (1 + slope^2).
struct RadiusTool {
    static constexpr bool kTwoParts = true;
    double reach, reach2, lowest, slope;
    double ri, rc, rc2;

    RadiusTool(double rt, double rcIn, double slopeIn) :
        reach(rt), reach2(rt * rt), lowest(-rcIn), slope(slopeIn), ri(std::max(0.0, rt - rcIn)), rc(rcIn),
        rc2(rcIn * rcIn)
    {
    }

    double corner(double e) const { return -std::sqrt(std::max(0.0, rc2 - e * e)); }
    bool stamp(double d2, double& g, bool& onCorner) const
    {
        if (d2 > reach2)
            return false;
        onCorner = d2 > ri * ri;
        g = onCorner ? corner(std::sqrt(d2) - ri) : -rc;
        return true;
    }
    void contact(double off2, double& x, double& g, bool& onCorner) const
    {
        if (slope == 0.0) {
            x = 0.0;
            stamp(off2, g, onCorner);
            return;
        }
        const double s2 = slope * slope;
        const double eMax = reach - ri;
        double e;
        if (ri <= kTinyRadius * rc) {
            e = std::sqrt((off2 + s2 * rc2) / (1.0 + s2));
        } else {
            const double off = std::sqrt(off2);
            e = std::max(std::sqrt(s2 * rc2 / (1.0 + s2 - off2 / reach2)), off - ri);
            for (int step = 0; step < kContactSteps; ++step) {
                const double d = ri + e;
                const double f = (1.0 + s2) - off2 / (d * d) - s2 * rc2 / (e * e);
                const double df = 2.0 * off2 / (d * d * d) + 2.0 * s2 * rc2 / (e * e * e);
                const double move = -f / df;
                e += std::max(move, 0.0);
                if (!(move > kContactTol * rc))
                    break;
            }
        }
        e = std::min(e, eMax);
        const double d = ri + e;
        x = -signOf(slope) * std::sqrt(std::max(0.0, d * d - off2));
        g = corner(e);
        onCorner = true;
    }
};

} // namespace

template <typename Tool> bool TPMZMapCheck::sweepTool(const TPMVec3D& a, const TPMVec3D& b, const Tool& tool)
{
    if (m_z == nullptr)
        return true;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double planLen = std::sqrt(ex * ex + ey * ey);
    if (planLen <= tavmath::kLengthTol)
        return true;
    const double ddx = ex / planLen, ddy = ey / planLen;
    const double slope = tool.slope;
    const double reach = tool.reach, reach2 = tool.reach2;
    const double low = std::min(a.z, b.z) + tool.lowest;
    // Nodes behind a take their least height from the tool at a unless the move descends.
    const bool withStart = slope < 0.0;

    const int nj = GetNj();
    const double ox = GetOx(), oy = GetOy(), dxp = GetDx(), dyp = GetDy();
    const int i0 = firstColumn((std::min(a.x, b.x) - reach - ox) / dxp);
    const int i1 = lastColumn((std::max(a.x, b.x) + reach - ox) / dxp);
    const bool cut = m_mode == kModeCut;
    const bool marking = m_marking && m_flag != nullptr;
    bool clean = true;
    for (int i = i0; i <= i1; ++i) {
        const double x = i * dxp + ox;
        const double dx = x - a.x;
        // Rows of the column within reach of the move: the chords of the end discs and of the
        // strip along the move (|off| <= reach, 0 <= t <= L), as y relative to a.y.
        double lo = kHuge, hi = -kHuge;
        auto disc = [&](const TPMVec3D& c) {
            const double e = x - c.x;
            const double m = reach2 - e * e;
            if (m >= 0.0) {
                const double half = std::sqrt(m);
                lo = std::min(lo, c.y - a.y - half);
                hi = std::max(hi, c.y - a.y + half);
            }
        };
        disc(b);
        if (withStart)
            disc(a);
        // The column lies within reach of the move's line, so a move along the column (ddx
        // near 0) needs no lateral bound.
        double slo = -kHuge, shi = kHuge;
        zmapcut::clipLinear(ddx, dx * ddy - reach, dx * ddy + reach, kFlatCoef, slo, shi);
        zmapcut::clipLinear(ddy, -dx * ddx, planLen - dx * ddx, kFlatCoef, slo, shi);
        if (slo <= shi) {
            lo = std::min(lo, slo);
            hi = std::max(hi, shi);
        }
        if (lo > hi)
            continue;
        const int j0 = lowIndex((a.y + lo - kRangeSlack - oy) / dyp, nj);
        const int j1 = highIndex((a.y + hi + kRangeSlack - oy) / dyp, nj);
        float* row = m_z[i];
        for (int j = j0; j <= j1; ++j) {
            const float h = row[j];
            if (h <= low)
                continue; // no part of the tool comes lower
            const double dy = j * dyp + oy - a.y;
            const double off = dy * ddx - dx * ddy;
            const double off2 = off * off;
            if (off2 > reach2)
                continue;
            const double t = dx * ddx + dy * ddy;
            // Climbing or level, the contact never lies ahead of the node (x <= 0); descending
            // or level, never behind it (x >= 0).
            if (slope >= 0.0 && t <= 0.0)
                continue;
            double z, g;
            bool onCorner = false;
            bool atEnd = slope <= 0.0 && t >= planLen;
            if (!atEnd) {
                double xc;
                tool.contact(off2, xc, g, onCorner);
                const double tau = t + xc;
                if (tau <= 0.0)
                    continue;
                atEnd = tau >= planLen;
                z = a.z + slope * tau + g;
            }
            if (atEnd) {
                const double e = t - planLen;
                if (!tool.stamp(e * e + off2, g, onCorner))
                    continue;
                z = b.z + g;
            }
            const float fz = static_cast<float>(z);
            if (fz < h) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = fz;
                if (marking) {
                    if constexpr (Tool::kTwoParts)
                        SetCurrentKey(onCorner ? kKeyRadiusCorner : kKeyRadiusFlat);
                    markCell(i, j);
                }
            }
        }
    }
    return clean;
}

namespace {

double planSlope(const TPMVec3D& a, const TPMVec3D& b)
{
    const double len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    return len > tavmath::kLengthTol ? (b.z - a.z) / len : 0.0;
}

bool isFlatTaper(double r1, double r2)
{
    return std::fabs(r1 - r2) < tavmath::kEqualTol || r1 > r2;
}

} // namespace

bool TPMZMapCheck::SweepFlat(const TPMVec3D& a, const TPMVec3D& b, double r)
{
    return sweepTool(a, b, FlatTool(r, planSlope(a, b)));
}

bool TPMZMapCheck::SweepRadius(const TPMVec3D& a, const TPMVec3D& b, double rt, double rc)
{
    return sweepTool(a, b, RadiusTool(rt, rc, planSlope(a, b)));
}

bool TPMZMapCheck::SweepTaper(const TPMVec3D& a, const TPMVec3D& b, double r1, double r2, double l)
{
    if (isFlatTaper(r1, r2))
        return SweepFlat(a, b, r1);
    return sweepTool(a, b, TaperTool(r1, r2, l, planSlope(a, b)));
}

template <typename Stamp, typename Sweep>
void TPMZMapCheck::stampAndSweep(const TPMPntsLine& path, double reach, Stamp stamp, Sweep sweep)
{
    const int n = path.GetPointNumber();
    if (n == 0)
        return;
    stamp(path.GetPoint(0));
    for (int k = 0; k + 1 < n; ++k) {
        const TPMVec3D& a = path.GetPoint(k);
        const TPMVec3D& b = path.GetPoint(k + 1);
        if (!reachesWindow(a, b, reach))
            continue;
        if (isVertical(a, b))
            stamp(a.z < b.z ? a : b);
        else
            sweep(a, b);
    }
}

void TPMZMapCheck::CutFlatPath(const TPMPntsLine& path, double r)
{
    stampAndSweep(
        path, r, [&](const TPMVec3D& p) { StampFlat(p, r); },
        [&](const TPMVec3D& a, const TPMVec3D& b) { SweepFlat(a, b, r); });
}

void TPMZMapCheck::CutRadiusPath(const TPMPntsLine& path, double rt, double rc)
{
    stampAndSweep(
        path, rt, [&](const TPMVec3D& p) { StampRadius(p, rt, rc); },
        [&](const TPMVec3D& a, const TPMVec3D& b) { SweepRadius(a, b, rt, rc); });
}

void TPMZMapCheck::CutTaperPath(const TPMPntsLine& path, double r1, double r2, double l)
{
    stampAndSweep(
        path, std::max(r1, r2), [&](const TPMVec3D& p) { StampTaper(p, r1, r2, l); },
        [&](const TPMVec3D& a, const TPMVec3D& b) { SweepTaper(a, b, r1, r2, l); });
}
