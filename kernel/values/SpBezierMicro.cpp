// Cutting a curve to a parameter interval without leaving micro segments at the cut ends,
// and closing an open curve with one extra segment.
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// An interval of a closed curve whose end lies this near 0 (curve parameter) ends at the seam,
// and runs from its start to the curve's end.
constexpr double kAtTheSeam = 1e-8;
// Millimetres: the tangent lines at the two cut points meet when their closest points lie this
// near, and where they meet is a corner only if it lies farther than this from both cut points;
// a tenth of the 0.001 mm a machine resolves.
constexpr double kCornerPointMm = 0.0001;

double vectorLength(const SpCoord3& v)
{
    return std::sqrt(v.xcd() * v.xcd() + v.ycd() * v.ycd() + v.zcd() * v.zcd());
}

SpCoord3 pointAt(const double* p, int i)
{
    return SpCoord3(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
}

void storePoint(std::vector<double>& p, int i, const SpCoord3& v)
{
    p[3 * i] = v.xcd();
    p[3 * i + 1] = v.ycd();
    p[3 * i + 2] = v.zcd();
}

} // namespace

int SpBezier::killMicroSub(const double* interval, double tol, SpBezier& out) const
{
    SpBezier part;
    if (abstractByDefArea(part, interval) != 0)
        return -1;
    const int n = part.getns(), order = part.getnc();
    const double* k = part.getknotp();
    const bool dropFirst = k[1] - k[0] <= tol;
    const bool dropLast = k[n] - k[n - 1] <= tol;
    if (!dropFirst && !dropLast) {
        out = part;
        return 0;
    }
    if (dropFirst && dropLast && n < 3)
        return -1;
    if (n < 2)
        return -1; // a single short segment leaves nothing to keep
    const int first = dropFirst ? 1 : 0, last = dropLast ? n - 2 : n - 1;
    const int count = last - first + 1;
    std::vector<double> knots(count + 1),
        points(part.getcvp() + 3 * order * first, part.getcvp() + 3 * order * (last + 1));
    for (int i = 0; i <= count; ++i)
        knots[i] = k[first + i];
    knots[0] = 0.0; // the new end segments absorb the dropped spans
    knots[count] = 1.0;
    const int total = order * count;
    if (dropFirst) {
        SpCoord3 d[2];
        getDifferentialVectorsFromPara(interval[0], d, 1);
        const double handle = vectorLength(pointAt(points.data(), 1) - pointAt(points.data(), 0));
        const double speed = vectorLength(d[1]);
        storePoint(points, 0, d[0]);
        storePoint(points, 1, speed > 0.0 ? d[0] + d[1] * (handle / speed) : d[0]);
    }
    if (dropLast) {
        SpCoord3 d[2];
        getDifferentialVectorsFromPara(interval[1], d, 1);
        const double handle = vectorLength(pointAt(points.data(), total - 1) - pointAt(points.data(), total - 2));
        const double speed = vectorLength(d[1]);
        storePoint(points, total - 1, d[0]);
        storePoint(points, total - 2, speed > 0.0 ? d[0] - d[1] * (handle / speed) : d[0]);
    }
    const int type = pm_bezier__is_closed_smooth(points.data(), order, count);
    return out.initialize(order, count, knots.data(), points.data(), type) == 0 ? 0 : -1;
}

int SpBezier::killMicro(const double* interval, double tol, SpBezier& out) const
{
    const double a = interval[0], b = interval[1];
    if (terminationType() == 1 && b < a) {
        if (b <= kAtTheSeam) {
            const double range[2] = {a, 1.0};
            return killMicroSub(range, tol, out);
        }
        if (tol >= 1.0 - a) {
            const double range[2] = {0.0, b};
            return killMicroSub(range, tol, out);
        }
        SpBezier pieces[2];
        const double before[2] = {a, 1.0}, after[2] = {0.0, b};
        if (const int code = killMicroSub(before, tol, pieces[0]); code != 0)
            return code;
        if (const int code = killMicroSub(after, tol, pieces[1]); code != 0)
            return code;
        return chainTwoSplinesToOneSplineC1(pieces, out);
    }
    return killMicroSub(interval, tol, out);
}

void SpBezier::gencvOpenToClose(double cutLength, SpBezier& out) const
{
    // Defined for open cubic curves with two short cuts; anything else is copied.
    if (terminationType() == 1 || getnc() != 4 || getns() < 1) {
        out = *this;
        return;
    }
    SpCoord3 d0[2], d1[2];
    getDifferentialVectorsFromPara(0.0, d0, 1);
    getDifferentialVectorsFromPara(1.0, d1, 1);
    const double v0 = vectorLength(d0[1]), v1 = vectorLength(d1[1]);
    if (v0 <= 0.0 || v1 <= 0.0) {
        out = *this;
        return;
    }
    const double range[2] = {cutLength / v0, 1.0 - cutLength / v1};
    if (!(range[0] < range[1])) {
        out = *this;
        return;
    }
    SpCoord3 e0[2], e1[2];
    getDifferentialVectorsFromPara(range[0], e0, 1);
    getDifferentialVectorsFromPara(range[1], e1, 1);
    const SpCoord3 p0 = e0[0], p1 = e1[0];
    const double s0 = vectorLength(e0[1]), s1 = vectorLength(e1[1]);
    if (s0 <= 0.0 || s1 <= 0.0) {
        out = *this;
        return;
    }
    const SpCoord3 t0 = e0[1] * (1.0 / s0), t1 = e1[1] * (1.0 / s1);
    SpBezier part;
    if (abstractByDefArea(part, range) != 0) {
        out = *this;
        return;
    }
    // Where the tangent lines at the two cut points meet (closest points within kCornerPointMm).
    const double a[3] = {p0.xcd(), p0.ycd(), p0.zcd()}, b[3] = {p1.xcd(), p1.ycd(), p1.zcd()};
    const double da[3] = {t0.xcd(), t0.ycd(), t0.zcd()}, db[3] = {t1.xcd(), t1.ycd(), t1.zcd()};
    double sep = 0.0, ta = 0.0, tb = 0.0, qa[3], qb[3];
    const bool meet =
        pm_line__closest_points(a, da, b, db, kPmTangentsParallel, &sep, &ta, &tb, qa, qb) >= 0 && sep < kCornerPointMm;
    const SpCoord3 x((qa[0] + qb[0]) / 2.0, (qa[1] + qb[1]) / 2.0, (qa[2] + qb[2]) / 2.0);
    const double chord = vectorLength(p1 - p0);
    SpCoord3 q1, q2;
    if (meet && !x.equ(p0, kCornerPointMm) && !x.equ(p1, kCornerPointMm) && chord > vectorLength(x - p0)) {
        q1 = (p1 + x * 2.0) * (1.0 / 3.0);
        q2 = (p0 + x * 2.0) * (1.0 / 3.0);
    } else {
        q1 = p1 + t1 * (chord / 2.0 * (s0 / (s0 + s1)));
        q2 = p0 - t0 * (chord / 2.0 * (s1 / (s0 + s1)));
    }
    const int segments = part.getns() + 1;
    std::vector<double> points(part.getcvp(), part.getcvp() + 12 * part.getns());
    for (const SpCoord3& p : {p1, q1, q2, p0}) {
        points.push_back(p.xcd());
        points.push_back(p.ycd());
        points.push_back(p.zcd());
    }
    std::vector<double> knots(segments + 1);
    for (int i = 0; i <= segments; ++i)
        knots[i] = static_cast<double>(i) / segments;
    if (out.initialize(4, segments, knots.data(), points.data(), 1) != 0)
        return;
    out.setKnotArrayFromCvpArray(out.getcvp(), 4, segments);
}
