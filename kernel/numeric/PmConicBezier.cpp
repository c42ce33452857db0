// Conic to Bezier conversion and the angle helpers of the conic value types.
#include "kernel/numeric/PmConicBezier.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmNumVector.h"

#include <algorithm>
#include <cmath>

namespace {

/// Radians: a start and an end angle closer than this make no arc, and the angles are widened
/// by this when the arc is cut into pieces, so a piece's end rounded past the arc's end is
/// still kept. The same order as the rounding of an angle from its sine and cosine.
constexpr double kAngleMargin = 1e-8;
// Pivot of the map from circle space onto an ellipse in its frame: looser than the usual
// pivot, since its entries carry the ratio of the radii.
constexpr double kEllipseMapPivot = 1e-8;
// Model units: a point of an ellipse whose x (major radius times the cosine) is below this lies
// on the minor axis, where the tangent of its angle has no finite value.
constexpr double kOnMinorAxis = 1e-8;
// Pivot of the turn-and-stretch of an ellipse: its pivots are the radii ratio and 1, so any
// that is not zero will do.
constexpr double kStretchPivot = 1e-16;
// A discriminant of the conic's quadratic below this is a double root.
constexpr double kDiscriminantZero = 1e-8;

// Row-ordered 4x4 helpers under the row-vector rule.
void multiply4(const double* a, const double* b, double* c)
{
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            double s = 0.0;
            for (int j = 0; j < 4; ++j)
                s += a[4 * r + j] * b[4 * j + k];
            c[4 * r + k] = s;
        }
    }
}

void transformPoint(const double* p, const double* m, double* q)
{
    const double x = p[0], y = p[1], z = p[2];
    for (int k = 0; k < 3; ++k)
        q[k] = x * m[k] + y * m[4 + k] + z * m[8 + k] + m[12 + k];
}

// Gauss-Jordan inversion with partial pivoting; false when a pivot is not above tol.
bool invert4(const double* m, double tol, double* inv)
{
    double a[16];
    std::copy(m, m + 16, a);
    std::fill(inv, inv + 16, 0.0);
    for (int i = 0; i < 4; ++i)
        inv[5 * i] = 1.0;
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[4 * r + c]) > std::fabs(a[4 * p + c]))
                p = r;
        }
        if (!(std::fabs(a[4 * p + c]) > tol))
            return false;
        for (int k = 0; k < 4; ++k) {
            std::swap(a[4 * c + k], a[4 * p + k]);
            std::swap(inv[4 * c + k], inv[4 * p + k]);
        }
        const double d = a[4 * c + c];
        for (int k = 0; k < 4; ++k) {
            a[4 * c + k] /= d;
            inv[4 * c + k] /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const double f = a[4 * r + c];
            if (f == 0.0)
                continue;
            for (int k = 0; k < 4; ++k) {
                a[4 * r + k] -= f * a[4 * c + k];
                inv[4 * r + k] -= f * inv[4 * c + k];
            }
        }
    }
    return true;
}

// The arc frame: rows x axis, normal x (x axis), normal, centre; inverse at pivot 1e-12.
void arcFrame(const double* centre, const double* normal, const double* xaxis, double* f, double* inv)
{
    double y[3];
    pm_vector__cross_unscaled(normal, xaxis, y);
    const double* rows[4] = {xaxis, y, normal, centre};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 3; ++k)
            f[4 * r + k] = rows[r][k];
        f[4 * r + 3] = r == 3 ? 1.0 : 0.0;
    }
    if (!invert4(f, kNumVanishing, inv))
        std::fill(inv, inv + 16, 0.0);
}

} // namespace

double pm_arc__cubic_error(const double& r, const double& theta, double* tauAt)
{
    const double h = theta / 2.0;
    const double k = 4.0 * (1.0 - std::cos(h)) / std::sin(h);
    // Power form of the symmetric segment from -h to +h (x radial, y along the chord).
    const double f = r * std::cos(h), e = r * k * std::sin(h), d = -r * k * std::sin(h);
    const double r0 = -r * std::sin(h), u = r * k * std::cos(h);
    const double l = r * (6.0 * std::sin(h) - 3.0 * k * std::cos(h));
    const double g = r * (2.0 * k * std::cos(h) - 4.0 * std::sin(h));
    // The squared radius is a polynomial of tau symmetric about 1/2; its interior extremes
    // are at tau = (1 +- sqrt v) / 2.
    double v = 1.0 - 8.0 * (2.0 * (d * f + l * r0) + e * e + u * u) / (3.0 * g * g);
    if (std::fabs(v) <= kNumVanishing)
        v = 0.0;
    if (!(v > 0.0))
        return 0.0;
    const double tau = (1.0 + std::sqrt(v)) / 2.0;
    if (tauAt != nullptr)
        *tauAt = tau;
    const double x = f + e * tau + d * tau * tau;
    const double y = r0 + u * tau + l * tau * tau + g * tau * tau * tau;
    return std::sqrt(x * x + y * y) - r;
}

int pm_arc__cubic_segment_count(const double& r, const double& sweep, const double& tol, double& segmentAngle)
{
    const double sixth = pm_num__constants().pi / 6.0;
    // A zero sweep has no segment; the error formula is undefined there.
    if (!(sweep > 0.0))
        return -1;
    for (int i = 1; i <= kConicMaxSegments; ++i) {
        segmentAngle = sweep / i;
        if (segmentAngle <= sixth && tol > pm_arc__cubic_error(r, segmentAngle))
            return i;
    }
    return -1;
}

int pm_arc__cubic_local(const double& tol, double cx, double cy, double /*cz*/, const double& r, const double& start,
                        const double& end, int& n, double* points, double* knots)
{
    const double twoPi = pm_num__constants().twoPi;
    const double sweep = start <= end ? end - start : end + twoPi - start;
    double sigma = 0.0;
    n = pm_arc__cubic_segment_count(r, sweep, tol, sigma);
    if (n < 0)
        return -1;
    const double h = sigma / 2.0;
    const double t = r * 4.0 * (1.0 - std::cos(h)) / std::sin(h);
    const double q[4][2] = {{r * std::cos(h), -r * std::sin(h)},
                            {r * std::cos(h) + t * std::sin(h) / 3.0, -r * std::sin(h) + t * std::cos(h) / 3.0},
                            {r * std::cos(h) + t * std::sin(h) / 3.0, r * std::sin(h) - t * std::cos(h) / 3.0},
                            {r * std::cos(h), r * std::sin(h)}};
    for (int j = 0; j < n; ++j) {
        const double a = start + h + j * sigma;
        const double c = std::cos(a), s = std::sin(a);
        for (int k = 0; k < 4; ++k) {
            double* p = points + 3 * (4 * j + k);
            if (j > 0 && k == 0) {
                // The joint is the previous segment's end, bit for bit.
                for (int i = 0; i < 3; ++i)
                    p[i] = p[i - 3];
                continue;
            }
            p[0] = cx + c * q[k][0] - s * q[k][1];
            p[1] = cy + s * q[k][0] + c * q[k][1];
            p[2] = 0.0;
        }
    }
    for (int k = 0; k <= n; ++k)
        knots[k] = static_cast<double>(k) / n;
    return 0;
}

int pm_bezier__from_circle(const double& tol, const double* centre, const double& r, const double* normal,
                           const double* xaxis, const double& start, const double& end, int& n, double* points,
                           double* knots)
{
    double f[16], inv[16], c[3];
    arcFrame(centre, normal, xaxis, f, inv);
    transformPoint(centre, inv, c);
    const int status = pm_arc__cubic_local(tol, c[0], c[1], c[2], r, start, end, n, points, knots);
    if (status < 0)
        return status;
    for (int i = 0; i < 4 * n; ++i)
        transformPoint(points + 3 * i, f, points + 3 * i);
    return 0;
}

int pm_bezier__from_ellipse(const double& tol, const double& r1, const double& r2, const double& phi,
                            const double* centre, const double* normal, const double* xaxis, const double& start,
                            const double& end, int& n, double* points, double* knots)
{
    double f[16], fInv[16], e[16], eInv[16], t[16], tInv[16], c[3];
    arcFrame(centre, normal, xaxis, f, fInv);
    if (pm_conic__ellipse_transform(r1, r2, phi, e, eInv) < 0)
        return -1;
    multiply4(fInv, e, t); // world -> frame -> circle space
    if (!invert4(t, kEllipseMapPivot, tInv))
        return -1;
    transformPoint(centre, t, c);
    const double radius = std::max(r1, r2);
    const double s = pm_ellipse__circle_angle(r1, r2, start);
    const double w = pm_ellipse__circle_angle(r1, r2, end);
    if (pm_arc__cubic_local(tol, c[0], c[1], c[2], radius, s, w, n, points, knots) < 0)
        return -1;
    for (int i = 0; i < 4 * n; ++i)
        transformPoint(points + 3 * i, tInv, points + 3 * i);
    return 0;
}

double pm_ellipse__circle_angle(const double& r1, const double& r2, const double& angle)
{
    const PmNumConstants& k = pm_num__constants();
    if (std::fabs(std::cos(angle) * r1) < kOnMinorAxis)
        return angle < k.pi ? k.halfPi : k.threeHalfPi;
    const double p = std::atan(std::tan(angle) / (r2 / r1));
    if (angle > k.halfPi && angle <= k.threeHalfPi)
        return p + k.pi;
    if (angle > k.threeHalfPi)
        return p + k.twoPi;
    return p;
}

int pm_conic__ellipse_transform(const double& r1, const double& r2, const double& phi, double* e, double* inv)
{
    const double c = std::cos(-phi), s = std::sin(-phi);
    if (std::fabs(r2) < kPmPointTol)
        return -1;
    std::fill(e, e + 16, 0.0);
    if (r2 <= r1) {
        const double q = r1 / r2; // turn by -phi, then stretch y
        e[0] = c, e[1] = q * s, e[4] = -s, e[5] = q * c;
    } else {
        const double q = r2 / r1; // turn by -phi, then stretch x
        e[0] = q * c, e[1] = s, e[4] = -q * s, e[5] = c;
    }
    e[10] = 1.0;
    e[15] = 1.0;
    return invert4(e, kStretchPivot, inv) ? 0 : -1;
}

int FtRlvarc(const double* normal, const double* centre, const double* s, const double* e, double& startAngle,
             double& endAngle, int& status)
{
    status = -1;
    const double len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (len < pm_num__constants().epsilon)
        return 0;
    double f[16], g[16];
    pm_frame__from_normal(normal, centre, f);
    pm_frame__inverse(f, centre, g);
    const double* pts[2] = {s, e};
    double* angles[2] = {&startAngle, &endAngle};
    status = 0;
    for (int k = 0; k < 2; ++k) {
        const double* p = pts[k];
        // Row vector (p, 1) times the column-ordered inverse: columns 1 and 2.
        const double lx = p[0] * g[0] + p[1] * g[1] + p[2] * g[2] + g[3];
        const double ly = p[0] * g[4] + p[1] * g[5] + p[2] * g[6] + g[7];
        int st = 0;
        double length = 0.0;
        pm_vector2__polar(lx, ly, st, length, *angles[k]);
        if (st != 0)
            status = 1;
    }
    return 0;
}

int pm_angle__in_range(const double& a, const double& s0, const double& e0)
{
    const double twoPi = pm_num__constants().twoPi;
    double s = s0, e = e0;
    if (s > twoPi)
        s -= twoPi;
    if (s < 0.0)
        s += twoPi;
    if (e > twoPi)
        e -= twoPi;
    if (e < 0.0)
        e += twoPi;
    if (std::fabs(s - e) < kAngleMargin)
        return 0;
    const double sw = s < kAngleMargin ? 0.0 : s - kAngleMargin;
    const double ew = twoPi - e < kAngleMargin ? twoPi : e + kAngleMargin;
    if (ew > sw)
        return sw <= a && a <= ew ? 1 : 0;
    if (sw > ew) {
        if (sw <= a && a <= twoPi)
            return 1;
        return 0.0 <= a && a <= ew ? 1 : 0;
    }
    return 999;
}

int pm_polynomial__quadratic_stable(const double& a, const double& b, const double& c, int& count, double& x1,
                                    double& x2)
{
    if (a == 0.0) { // EXACT: the linear case
        if (b == 0.0) {
            count = 0;
        } else {
            count = 1;
            x1 = -c / b;
        }
        return 0;
    }
    double d = b * b - 4.0 * a * c;
    pm_num__work().quadraticDiscriminant = d;
    if (std::fabs(d) < kDiscriminantZero)
        d = 0.0;
    if (d < 0.0) {
        count = 0;
        x1 = -b / (2.0 * a);
        x2 = std::sqrt(std::fabs(d)) / (2.0 * a);
        return 0;
    }
    count = d == 0.0 ? 3 : 2;
    // The root away from cancellation first, the other from the product of the roots.
    x1 = b < 0.0 ? (-b + std::sqrt(d)) / (2.0 * a) : (-b - std::sqrt(d)) / (2.0 * a);
    x2 = x1 == 0.0 ? 0.0 : c / a / x1;
    return 0;
}

double pm_polynomial__last_discriminant()
{
    return pm_num__work().quadraticDiscriminant;
}
