// Axis-aligned boxes.
#include "kernel/values/SpBox.h"

#include "kernel/evalcore/PmBox.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"

#include <cmath>

namespace {

// Edges no longer than this are skipped by `createLines`.
constexpr double kEdgeTolerance = 1e-6;

} // namespace

SpBox::SpBox(const SpCoord3& a, const SpCoord3& b) :
    lo(std::fmin(a.px, b.px), std::fmin(a.py, b.py), std::fmin(a.pz, b.pz)),
    hi(std::fmax(a.px, b.px), std::fmax(a.py, b.py), std::fmax(a.pz, b.pz))
{
}

void SpBox::initialize(const double* min, const double* max)
{
    lo.set(min);
    hi.set(max);
}

int SpBox::operator==(const SpBox& b) const
{
    return (lo == b.lo) && (hi == b.hi) ? 1 : 0;
}

int SpBox::equ(const SpBox& b, double tol) const
{
    return lo.equ(b.lo, tol) && hi.equ(b.hi, tol) ? 1 : 0;
}

void SpBox::print() const
{
    lo.print();
    hi.print();
}

void SpBox::marge(const SpBox& b)
{
    // This box is both input and output, so pm_box__union has to cope with a result that overlaps
    // its operand.
    pm_box__union(*this, b, *this);
}

void SpBox::marge(const SpCoord3& p)
{
    checkPoint(p);
}

void SpBox::checkPoint(const double* p)
{
    // Walks both corners as one run of six doubles, which relies on hi following lo directly in
    // the class and on px, py, pz lying in sequence.
    double* v = *this;
    for (int i = 0; i < 3; ++i) {
        v[i] = std::fmin(v[i], p[i]);
        v[i + 3] = std::fmax(v[i + 3], p[i]);
    }
}

// Disjoint boxes leave a minimum above the maximum: 0 to 2 against 3 to 5 gives 3 to 2. Test with
// isBoundCross first where that matters.
void SpBox::getBoundCross(const SpBox& b)
{
    double* v = *this;
    const double* w = b;
    for (int i = 0; i < 3; ++i) {
        v[i] = std::fmax(v[i], w[i]);
        v[i + 3] = std::fmin(v[i + 3], w[i + 3]);
    }
}

void SpBox::affineConvert(const SpMat44* m)
{
    double out[6];
    pm_box__transform(*this, *m, out);
    initialize(out, out + 3);
}

int SpBox::createLines(TpArray<SpLine3>& lines) const
{
    lines.resize(12);
    SpCoord3 c[8];
    get8PointsOfBox(c);
    // Corners: 0 (x0,y0,z0) 1 (x1,y0,z0) 2 (x1,y1,z0) 3 (x0,y1,z0), 4..7 the same at z1.
    static const int kEdges[12][2] = {{0, 1}, {0, 3}, {0, 4}, {6, 7}, {6, 5}, {6, 2},
                                      {4, 5}, {4, 7}, {2, 3}, {2, 1}, {1, 5}, {3, 7}};
    // Kept edges are packed to the front. A box flat in z drops its four z edges and writes 8, so
    // entries 8 to 11 stay as resize left them.
    int written = 0;
    for (const auto& e : kEdges) {
        if (c[e[0]].distance(c[e[1]]) <= kEdgeTolerance)
            continue;
        lines[written++] = SpLine3(c[e[0]], c[e[1]]);
    }
    return written > 0 ? 0 : -1;
}

// The corners go round each face, whereas get8Points follows the bits of the index: corner 2 is
// (max, max, min) here but (min, max, min) there. Index tables such as kEdges fit only one of the
// two.
void SpBox::get8PointsOfBox(SpCoord3* out) const
{
    out[0].set(lo.px, lo.py, lo.pz);
    out[1].set(hi.px, lo.py, lo.pz);
    out[2].set(hi.px, hi.py, lo.pz);
    out[3].set(lo.px, hi.py, lo.pz);
    out[4].set(lo.px, lo.py, hi.pz);
    out[5].set(hi.px, lo.py, hi.pz);
    out[6].set(hi.px, hi.py, hi.pz);
    out[7].set(lo.px, hi.py, hi.pz);
}

void SpBox::get8Points(double* out) const
{
    pm_box__corners(*this, out);
}

void SpBox::center(SpCoord3& c) const
{
    c.center(lo, hi);
}

void SpBox::size(SpCoord3& s) const
{
    s = hi - lo;
}

void SpBox::scale(double f)
{
    // Centre and size are taken before either corner changes, since both depend on lo and hi. With
    // 2 to 6 and f = 0.5, centre 4 and size 4 give 3 to 5. A negative f would swap the corners.
    SpCoord3 c, s;
    center(c);
    size(s);
    hi = c + s * (f / 2.0);
    lo = c - s * (f / 2.0);
}

int SpBox::isOut(const SpCoord3& p) const
{
    return isOut2(p, 0.0);
}

int SpBox::isIn(const SpCoord3& p) const
{
    return isOut(p) ? 0 : 1;
}

// A negative m shrinks the box instead of widening it.
int SpBox::isOut2(const SpCoord3& p, double m) const
{
    return p.px < lo.px - m || p.py < lo.py - m || p.pz < lo.pz - m || p.px > hi.px + m || p.py > hi.py + m ||
                   p.pz > hi.pz + m
               ? 1
               : 0;
}

int SpBox::isBoundCross(const SpBox& b) const
{
    return isBoundInCross(b, 0.0);
}

// The boxes miss each other if a gap wider than m separates them on one axis. With hi = 2 and m =
// 0.5, a box starting at 2.5 still meets this one.
int SpBox::isBoundInCross(const SpBox& b, double m) const
{
    if (b.lo.px > hi.px + m || b.lo.py > hi.py + m || b.lo.pz > hi.pz + m)
        return 0;
    if (b.hi.px + m < lo.px || b.hi.py + m < lo.py || b.hi.pz + m < lo.pz)
        return 0;
    return 1;
}

// Unlike isBoundInclude, this accepts a box equal to this one. A face may also stick out by less
// than kPmPointTol: maximum 5.0000005 against 5 passes.
int SpBox::isBoundIn(const SpBox& b) const
{
    const double* v = *this;
    const double* w = b;
    for (int i = 0; i < 3; ++i) {
        if (!(w[i + 3] < v[i + 3] || std::fabs(w[i + 3] - v[i + 3]) < kPmPointTol))
            return 0;
    }
    for (int i = 0; i < 3; ++i) {
        if (!(w[i] > v[i] || std::fabs(w[i] - v[i]) < kPmPointTol))
            return 0;
    }
    return 1;
}

// All six faces need clearance, without tolerance, so a box does not include itself.
int SpBox::isBoundInclude(const SpBox& b) const
{
    const double* v = *this;
    const double* w = b;
    for (int i = 0; i < 3; ++i) {
        if (!(w[i + 3] < v[i + 3] && w[i] > v[i]))
            return 0;
    }
    return 1;
}

int SpBox::isBoundCheckAtViewPoint(const double* p, const double* dir, double m, double* tIn, double* tOut) const
{
    // Only -1 counts as a miss; every other status is reported as a hit.
    return pm_box__clip_line(*this, p, dir, m, tIn, tOut) == -1 ? 0 : 1;
}
