// Cutting a curve to a parameter interval without leaving micro segments at the cut ends.
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <cmath>
#include <vector>

namespace {

double vectorLength(const SpCoord3& v) {
    return std::sqrt(v.xcd() * v.xcd() + v.ycd() * v.ycd() + v.zcd() * v.zcd());
}

SpCoord3 pointAt(const double* p, int i) {
    return SpCoord3(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
}

void setPoint(std::vector<double>& p, int i, const SpCoord3& v) {
    p[3 * i] = v.xcd();
    p[3 * i + 1] = v.ycd();
    p[3 * i + 2] = v.zcd();
}

}  // namespace

int SpBezier::killMicroSub(const double* interval, double tol, SpBezier& out) const {
    SpBezier part;
    if (abstractByDefArea(part, interval) != 0) return -1;
    const int n = part.getns(), order = part.getnc();
    const double* k = part.getknotp();
    const bool dropFirst = k[1] - k[0] <= tol;
    const bool dropLast = k[n] - k[n - 1] <= tol;
    if (!dropFirst && !dropLast) {
        out = part;
        return 0;
    }
    if (dropFirst && dropLast && n < 3) return -1;
    if (n < 2) return -1;  // a single short segment leaves nothing to keep
    const int first = dropFirst ? 1 : 0, last = dropLast ? n - 2 : n - 1;
    const int count = last - first + 1;
    std::vector<double> knots(count + 1), points(part.getcvp() + 3 * order * first,
                                                 part.getcvp() + 3 * order * (last + 1));
    for (int i = 0; i <= count; ++i) knots[i] = k[first + i];
    knots[0] = 0.0;  // the new end segments absorb the dropped spans
    knots[count] = 1.0;
    const int total = order * count;
    if (dropFirst) {
        SpCoord3 d[2];
        getDifferentialVectorsFromPara(interval[0], d, 1);
        const double handle = vectorLength(pointAt(points.data(), 1) - pointAt(points.data(), 0));
        const double speed = vectorLength(d[1]);
        setPoint(points, 0, d[0]);
        setPoint(points, 1, speed > 0.0 ? d[0] + d[1] * (handle / speed) : d[0]);
    }
    if (dropLast) {
        SpCoord3 d[2];
        getDifferentialVectorsFromPara(interval[1], d, 1);
        const double handle = vectorLength(pointAt(points.data(), total - 1) -
                                           pointAt(points.data(), total - 2));
        const double speed = vectorLength(d[1]);
        setPoint(points, total - 1, d[0]);
        setPoint(points, total - 2, speed > 0.0 ? d[0] - d[1] * (handle / speed) : d[0]);
    }
    const int type = pm_bezier__is_closed_smooth(points.data(), order, count);
    return out.initialize(order, count, knots.data(), points.data(), type) == 0 ? 0 : -1;
}

int SpBezier::killMicro(const double* interval, double tol, SpBezier& out) const {
    const double a = interval[0], b = interval[1];
    if (terminationType() == 1 && b < a) {
        if (b <= 1e-8) {
            const double range[2] = {a, 1.0};
            return killMicroSub(range, tol, out);
        }
        if (tol >= 1.0 - a) {
            const double range[2] = {0.0, b};
            return killMicroSub(range, tol, out);
        }
        SpBezier pieces[2];
        const double before[2] = {a, 1.0}, after[2] = {0.0, b};
        if (const int code = killMicroSub(before, tol, pieces[0]); code != 0) return code;
        if (const int code = killMicroSub(after, tol, pieces[1]); code != 0) return code;
        return chainTwoSplinesToOneSplineC1(pieces, out);
    }
    return killMicroSub(interval, tol, out);
}
