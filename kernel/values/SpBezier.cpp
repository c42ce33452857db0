// Records of piecewise Bezier curves and their conversions into cubic form.
#include "kernel/values/SpBezier.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"

#include <cmath>
#include <vector>

namespace {

// Depth of halving when a segment of higher order is approximated by cubics.
constexpr int kCubicFitMaxDepth = 12;
// Samples per piece at which the cubic is compared with the curve.
constexpr int kCubicFitSamples = 16;

// The cubic with the piece's end points and end tangents; false when it strays more than tol
// from the piece at any sample (compared at equal parameters, which bounds the true distance).
bool hermiteCubic(const double* piece, int n, double tol, double* cubic) {
    const double* q0 = piece;
    const double* q1 = piece + 3;
    const double* qm = piece + 3 * (n - 2);
    const double* qn = piece + 3 * (n - 1);
    const double f = (n - 1) / 3.0;
    for (int k = 0; k < 3; ++k) {
        cubic[k] = q0[k];
        cubic[3 + k] = q0[k] + f * (q1[k] - q0[k]);
        cubic[6 + k] = qn[k] - f * (qn[k] - qm[k]);
        cubic[9 + k] = qn[k];
    }
    for (int i = 1; i < kCubicFitSamples; ++i) {
        const double t = static_cast<double>(i) / kCubicFitSamples;
        double a[3], b[3];
        pm_bezier__point(piece, n, t, a);
        pm_bezier__point(cubic, 4, t, b);
        const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   (a[2] - b[2]) * (a[2] - b[2]));
        if (!(d <= tol)) return false;
    }
    return true;
}

// Appends cubic pieces of the segment over the parameter range [s0, s1] of it, halving the
// range until each piece fits; knots receive the pieces' ends mapped into [k0, k1].
bool fitCubics(const double* seg, int n, double s0, double s1, double k0, double k1, double tol,
               int depth, std::vector<double>& pts, std::vector<double>& knots) {
    double piece[3 * kBezierMaxOrder], cubic[12];
    const double range[2] = {s0, s1};
    pm_bezier__sub_curve(seg, n, range, piece);
    if (hermiteCubic(piece, n, tol, cubic)) {
        pts.insert(pts.end(), cubic, cubic + 12);
        knots.push_back(s1 == 1.0 ? k1 : k0 + (k1 - k0) * s1);  // EXACT: the range end
        return true;
    }
    if (depth >= kCubicFitMaxDepth) return false;
    const double m = (s0 + s1) / 2.0;
    return fitCubics(seg, n, s0, m, k0, k1, tol, depth + 1, pts, knots) &&
           fitCubics(seg, n, m, s1, k0, k1, tol, depth + 1, pts, knots);
}

}  // namespace

SpBezier::SpBezier(const SpLine3& line) { convertLineToBezier(line); }

SpBezier::SpBezier(const SpCircle3& circle, double tol) {
    // A failed conversion leaves the empty curve; callers test numberOfPoint().
    (void)convertCircleToBezier(circle, tol);
}

SpBezier::SpBezier(const SpArc3& arc, double tol) { (void)convertArcToBezier(arc, tol); }

SpBezier::SpBezier(const SpBezier& other, double tol) {
    // A failed conversion leaves the empty curve; callers test numberOfPoint().
    (void)convertBezierToBezier(other, tol);
}

void SpBezier::copy(const SpBezier& o) {
    knots = o.knots;
    points = o.points;
    nc = o.nc;
    ns = o.ns;
    termination = o.termination;
    for (int i = 0; i < 3; ++i) reserved[i] = o.reserved[i];
}

int SpBezier::initialize(int order, int segments, const double* knotValues,
                         const double* pointValues, int type) {
    if (order < 2 || segments < 1 || order > 0xFFFF || segments > 0xFFFF) return -1;
    if (static_cast<long>(order) * segments > 0x7FFFFFFF / 3) return -1;
    if (knotValues == nullptr || pointValues == nullptr) return -1;
    for (int i = 0; i < segments; ++i) {
        if (!(knotValues[i] <= knotValues[i + 1])) return -1;
    }
    nc = static_cast<std::uint16_t>(order);
    ns = static_cast<std::uint16_t>(segments);
    knots.copy(knotValues, segments + 1);
    points.copy(pointValues, 3 * order * segments);
    termination = static_cast<std::uint8_t>(type);
    return 0;
}

void SpBezier::startPoint(SpCoord3& p) const {
    if (numberOfPoint() > 0) p.set(points.data);
}

void SpBezier::endPoint(SpCoord3& p) const {
    if (numberOfPoint() > 0) p.set(points.data + 3 * (numberOfPoint() - 1));
}

int SpBezier::convertLineToBezier(const SpLine3& line) {
    const SpCoord3& s = line.cstart();
    const SpCoord3& e = line.cend();
    double pts[12];
    for (int k = 0; k < 3; ++k) {
        const double a = static_cast<const double*>(s)[k];
        const double b = static_cast<const double*>(e)[k];
        pts[k] = a;
        pts[3 + k] = (2.0 * a + b) / 3.0;
        pts[6 + k] = (a + 2.0 * b) / 3.0;
        pts[9 + k] = b;
    }
    const double unitKnots[2] = {0.0, 1.0};
    (void)initialize(4, 1, unitKnots, pts, 0);
    return 0;
}

int SpBezier::convertBezierToBezier(const SpBezier& other, double tol) {
    if (&other == this) return other.nc == 4 ? 0 : -1;
    const int n = other.nc;
    if (n == 4) {
        copy(other);
        return 0;
    }
    if (n < 2 || n > kBezierMaxOrder || other.ns < 1) return -1;
    std::vector<double> pts;
    std::vector<double> newKnots{other.knots[0]};
    for (int s = 0; s < other.ns; ++s) {
        const double* seg = other.points.data + 3 * n * s;
        if (n < 4) {
            // Raising the degree is exact.
            double raised[12], cubic[12];
            pm_bezier__elevate_degree(seg, n, n == 2 ? raised : cubic);
            if (n == 2) pm_bezier__elevate_degree(raised, 3, cubic);
            pts.insert(pts.end(), cubic, cubic + 12);
            newKnots.push_back(other.knots[s + 1]);
        } else if (!fitCubics(seg, n, 0.0, 1.0, other.knots[s], other.knots[s + 1], tol, 0, pts,
                              newKnots)) {
            return -1;
        }
    }
    const int segments = static_cast<int>(newKnots.size()) - 1;
    if (initialize(4, segments, newKnots.data(), pts.data(), other.termination) < 0) return -1;
    for (int i = 0; i < 3; ++i) reserved[i] = other.reserved[i];
    return 0;
}

namespace {

// Cubic segments of the circular arc from start to end; 0, or the converter's status.
int conicToBezier(SpBezier& curve, const SpCoord3& origin, double r, const SpCoord3& normal,
                  const SpCoord3& xaxis, double start, double end, double tol, int type) {
    std::vector<double> points(3 * 4 * (kConicMaxSegments + 1));
    double knots[kConicMaxSegments + 2];
    int n = 0;
    const int status = pm_bezier__from_circle(tol, origin, r, normal, xaxis, start, end, n,
                                              points.data(), knots);
    if (status < 0) return status;
    return curve.initialize(4, n, knots, points.data(), type);
}

}  // namespace

int SpBezier::convertCircleToBezier(const SpCircle3& circle, double tol) {
    return conicToBezier(*this, circle.corigin(), circle.cradius(), circle.cnormal(),
                         circle.cxaxis(), circle.angleS(), circle.angleE(), tol, 1);
}

int SpBezier::convertArcToBezier(const SpArc3& arc, double tol) {
    return conicToBezier(*this, arc.corigin(), arc.cradius(), arc.cnormal(), arc.cxaxis(),
                         arc.cangleS().radian(), arc.cangleE().radian(), tol, 0);
}
