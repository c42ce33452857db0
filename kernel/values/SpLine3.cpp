// Segments in space.
#include "kernel/values/SpLine3.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmRelation.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpMat44.h"

#include <cmath>
#include <utility>

// Computes with a segment held as nothing but its two end points, so length, direction and
// parameters are worked out afresh from s and e at each call. Positions go through one parameter,
// 0 at s and 1 at e: projecting a point yields it and interpolation turns it back into a point,
// without clamping. The last function builds a matrix frame from two such lines and uses the same
// parameter to choose which end each axis points to.
template class TpArray<SpLine3>;

namespace {

constexpr double kCoordinateLimit = 1e6;

// v is a copy, so normalising it in place leaves the caller's vector alone.
SpCoord3 unitOf(SpCoord3 v)
{
    v.unit();
    return v;
}

} // namespace

int SpLine3::operator==(const SpLine3& o) const
{
    return (s == o.s) && (e == o.e) ? 1 : 0;
}

int SpLine3::checkLine() const
{
    // Coincidence is tested first, so a point-like line far outside the limit reports -1, not -2.
    if (s.equ(e, kPmPointTol))
        return -1;
    if (!s.rangeCheck(-kCoordinateLimit, kCoordinateLimit) || !e.rangeCheck(-kCoordinateLimit, kCoordinateLimit)) {
        return -2;
    }
    return 0;
}

void SpLine3::print() const
{
    s.print();
    e.print();
}

int SpLine3::boundingBox(SpBox& box) const
{
    box = SpBox(s, e);
    return 0;
}

void SpLine3::affineConvert(const SpMat44* m)
{
    m->affineConvertPointVector(s);
    m->affineConvertPointVector(e);
}

double SpLine3::length() const
{
    return s.distance(e);
}

double SpLine3::parameter(const SpCoord3& p, int& status) const
{
    int flag = 0, ok = 0;
    double dist = 0.0, t = 0.0;
    double foot[3], v[3];
    status = 0;
    // A segment of coincident ends has no direction: every point's foot is its start (the
    // projection would divide 0 by 0).
    if (!(length() > 0.0))
        return 0.0;
    pm_rel__point_segment_project(s, e, p, flag, ok, dist, foot, v, t);
    return t;
}

void SpLine3::expandLine(double len, int mode, int both)
{
    // The direction is taken before either end moves. With s = (0,0,0), e = (10,0,0) and len = 3,
    // mode 0 gives e = (3,0,0), and s = (-3,0,0) when both is 1; mode 1 gives s = (13,0,0) and
    // keeps e.
    const SpCoord3 d = unitOf(e - s) * len;
    if (mode == 0) {
        const SpCoord3 start = s;
        e = start + d;
        if (both == 1)
            s = start - d;
    } else if (mode == 1) {
        s = e + d;
    }
}

void SpLine3::getPointByParam(double t, SpCoord3& p) const
{
    p = s + (e - s) * t;
}

void SpLine3::getPointByDistance(double d, SpCoord3& p, int fromStart) const
{
    const double len = length();
    if (!(len > 0.0)) {
        p = fromStart != 0 ? s : e; // a line of coincident ends is its point (d / 0 was NaN)
        return;
    }
    const double t = d / len;
    if (fromStart != 0) {
        getPointByParam(t, p);
    } else {
        // A reversed temporary measures t from the end: on a line from x = 0 to x = 10, d = 4
        // gives t = 0.4 and the point x = 6.
        SpLine3(e, s).getPointByParam(t, p);
    }
}

int SpLine3::isNearEndPoint(const SpCoord3& p) const
{
    return pm_vector__nearer_end(s, e, p) == 2 ? 1 : 0;
}

void SpLine3::reverseDirection()
{
    std::swap(s, e);
}

int SpLine3::isInLine(double t) const
{
    // The first test admits values slightly below 0, such as -5e-7. A NaN fails every comparison
    // here and yields 0.
    const bool afterStart = std::fabs(t) < kPmParamTol || t > 0.0;
    const bool beforeEnd = std::fabs(t - 1.0) < kPmParamTol || t < 1.0;
    return afterStart && beforeEnd ? 1 : 0;
}

void SpLine3::tangentVector(double /*t*/, SpCoord3& v, int invert) const
{
    v = invert != 0 ? unitOf(s - e) : unitOf(e - s);
}

int SpLine3::directionVectorOfStart(SpCoord3& v, int inward) const
{
    v = inward == 1 ? unitOf(e - s) : unitOf(s - e);
    return 1;
}

int SpLine3::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    v = inward == 1 ? unitOf(s - e) : unitOf(e - s);
    return 1;
}

int SpMat44::createLineAndLine(const SpLine3& l1, const SpCoord3& p1, const SpLine3& l2, const SpCoord3& p2)
{
    int cross = 0, kind = 0, third = 0;
    double dist = 0.0, t1 = 0.0, t2 = 0.0, angle = 0.0;
    double foot1[3], foot2[3], gap[3], mid[3];
    pm_rel__line_line(l1.cstart(), l1.cend(), l2.cstart(), l2.cend(), cross, kind, third, dist, foot1, foot2, gap, mid,
                      t1, t2, angle);
    if (kind == -1 || kind == 2 || kind == 3)
        return -1;
    const SpCoord3 k =
        SpCoord3::middlePoint(SpCoord3(foot1[0], foot1[1], foot1[2]), SpCoord3(foot2[0], foot2[1], foot2[2]));
    int status = 0;
    // An end is chosen by comparing parameters: with k at 0.5 and p1 at 0.2 the x axis points to
    // the start of l1, with p1 at 0.8 to its end. A tie takes the start.
    const SpCoord3& e1 = l1.parameter(k, status) >= l1.parameter(p1, status) ? l1.cstart() : l1.cend();
    const SpCoord3& e2 = l2.parameter(k, status) >= l2.parameter(p2, status) ? l2.cstart() : l2.cend();
    double x[3], w[3], z[3], y[3];
    pm_vector__unit_direction(k, e1, x);
    pm_vector__unit_direction(k, e2, w);
    // The cross product of two unit vectors is as long as the sine of their angle, so z must be
    // normalised. Then z cross x is already a unit vector, and it lies on the side of w.
    pm_vector__cross_product(x, w, z);
    pm_vector__normalize(z);
    pm_vector__cross_product(z, x, y);
    for (int c = 0; c < 3; ++c) {
        m[0][c] = x[c];
        m[1][c] = y[c];
        m[2][c] = z[c];
        m[3][c] = static_cast<const double*>(k)[c];
    }
    m[0][3] = m[1][3] = m[2][3] = 0.0;
    m[3][3] = 1.0;
    return 0;
}
