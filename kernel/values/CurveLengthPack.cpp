// Curve length by Romberg integration of the speed polynomial, its inversion by Newton steps,
// and the ellipse lengths of the numeric layer.
#include "kernel/values/CurveLengthPack.h"

#include "kernel/numeric/PmArcLength.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"

#include <cmath>
#include <vector>

namespace {

// Spans shorter than this have no length.
constexpr double kEmptySpan = 1e-8;
// Speeds squared at or below this count as a standstill.
constexpr double kStandstill = 1e-8;
// Romberg ends when two estimates agree this closely.
constexpr double kRombergAgreement = 1e-10;
// The interval count doubles with each level, from 1 at the first to 256 at the ninth, which
// bounds the work of one segmentLength call.
constexpr int kRombergLevels = 9;
// Lengths within this of the target are reached; shorter targets are the start.
constexpr double kDistanceTolerance = 1e-6;
constexpr int kNewtonMaxSteps = 100;
constexpr double kNewtonSmallestStep = 1e-12;

// The speed squared |C'(t)|^2 of the cubic as a quartic q[0] + q[1] t + ... + q[4] t^4.
void speedSquared(const double* c, double* q)
{
    for (int i = 0; i < 5; ++i)
        q[i] = 0.0;
    for (int k = 0; k < 3; ++k) {
        // The coefficients lie as coordinate triples by rising power, so c[3 + k], c[6 + k] and
        // c[9 + k] belong to t, t^2 and t^3; the constant triple drops out of the derivative.
        const double d[3] = {c[3 + k], 2.0 * c[6 + k], 3.0 * c[9 + k]};
        for (int i = 0; i < 3; ++i) {
            // The product of powers i and j lands at i + j, at most 4, and summing over the three
            // coordinates gives the dot product C'(t) . C'(t).
            for (int j = 0; j < 3; ++j)
                q[i + j] += d[i] * d[j];
        }
    }
}

double speed(const double* q, double t)
{
    double v = q[4];
    for (int i = 3; i >= 0; --i)
        v = v * t + q[i];
    // Rounding can leave a vanishing square slightly negative, where sqrt would give NaN; the
    // threshold turns that range into a plain 0, which pointByDistance tests for.
    return v > kStandstill ? std::sqrt(v) : 0.0;
}

} // namespace

CurveLengthPack::CurveLengthPack(const SpBezier& source)
{
    kind = 1;
    if (source.getnc() == 4) {
        curve = source;
    } else {
        // A failed conversion leaves the curve empty; calcLength then reports invalid.
        (void)curve.create4DegreeCurve(source, 0.01);
    }
}

CurveLengthPack::CurveLengthPack(double radiusLong, double radiusShort, double angleStart, double angleEnd)
{
    kind = 0;
    radii[0] = radiusLong;
    radii[1] = radiusShort;
    angles[0] = angleStart;
    angles[1] = angleEnd;
}

CurveLengthPack::CurveLengthPack(const SpEllipse3& ellipse) :
    CurveLengthPack(ellipse.cradiusLong(), ellipse.cradiusShort(), 0.0, SpAngle::kTwoPi)
{
}

CurveLengthPack::CurveLengthPack(const SpEllArc3& arc) :
    CurveLengthPack(arc.cradiusLong(), arc.cradiusShort(), arc.cangleS().radian(), arc.cangleE().radian())
{
}

double CurveLengthPack::segmentLength(const double* c, double a, double b)
{
    // A reversed span gives 0 and not a negative length, so callers pass the lower parameter
    // first.
    if (std::fabs(a - b) < kEmptySpan || b < a)
        return 0.0;
    double q[5];
    speedSquared(c, q);
    const double fa = speed(q, a), fb = speed(q, b);
    double previousT = 0.0;
    std::vector<double> column, next;
    double last = 0.0;
    for (int k = 1; k <= kRombergLevels; ++k) {
        const int intervals = 1 << (k - 1);
        const double h = (b - a) / intervals;
        double inner = 0.0;
        for (int i = 1; i < intervals; ++i)
            inner += speed(q, a + i * h);
        const double t = (2.0 * inner + fa + fb) * h / 2.0;
        if (k >= 2 && std::fabs(t - previousT) < kRombergAgreement)
            return t;
        // The first extrapolation cancels the leading trapezoid error. For a speed of t^2 over [0,
        // 1] the trapezoids 0.5 and 0.375 combine to (1.5 - 0.5) / 3 = 1/3, the exact integral.
        if (k == 2) {
            const double s = (4.0 * t - previousT) / 3.0;
            if (std::fabs(s - t) < kRombergAgreement)
                return s;
            column.assign(1, s);
            last = s;
        } else if (k >= 3) {
            // column holds the extrapolated row of the previous level and next the current one,
            // which is one entry longer; the factors after the first 4 are 16, 64 and so on.
            next.assign(1, (4.0 * t - previousT) / 3.0);
            for (int m = 1; m <= k - 2; ++m) {
                const double f = std::ldexp(1.0, 2 * (m + 1)); // 4^(m+1)
                next.push_back((f * next[m - 1] - column[m - 1]) / (f - 1.0));
            }
            column.swap(next);
            last = column.back();
        } else {
            last = t;
        }
        previousT = t;
    }
    // No two trapezoids agreed within the nine levels, so the most extrapolated entry of the last
    // row is returned, with no sign that the agreement was missed.
    return last;
}

void CurveLengthPack::calcLength()
{
    if (kind == 0) {
        measured = pm_curve__arc_length(radii, angles);
        valid = 1;
        return;
    }
    const int ns = curve.getns();
    std::vector<double> c(12 * static_cast<size_t>(ns));
    if (ns < 1 || curve.getPolynominal(c.data()) != 0) {
        valid = 0;
        return;
    }
    const double* k = curve.getknotp();
    // Coefficients and knots share the global parameter, so the pieces add up without scaling. The
    // sum builds on the initial 0.0 of measured, which is why an object is measured once.
    for (int i = 0; i < ns; ++i)
        measured += segmentLength(c.data() + 12 * i, k[i], k[i + 1]);
    valid = 1;
}

void CurveLengthPack::pointByDistance(double d)
{
    if (kind == 0) {
        found = pm_curve__param_at_length(radii, angles[0], d);
        valid = found >= 0.0 ? 1 : 0;
        return;
    }
    const int ns = curve.getns();
    std::vector<double> c(12 * static_cast<size_t>(ns));
    if (ns < 1 || curve.getPolynominal(c.data()) != 0) {
        found = -1.0;
        valid = 0;
        return;
    }
    found = -1.0;
    // Negative distances also end here, at the start of the curve.
    if (d < kDistanceTolerance) {
        found = 0.0;
    } else {
        const double* k = curve.getknotp();
        double before = 0.0;
        for (int i = 0; i < ns; ++i) {
            const double* ci = c.data() + 12 * i;
            const double total = before + segmentLength(ci, k[i], k[i + 1]);
            // Testing the end knot first returns its exact value without a search, and lets d
            // exceed the whole length by less than the tolerance.
            if (std::fabs(total - d) < kDistanceTolerance) {
                found = k[i + 1];
                break;
            }
            if (total > d) {
                // Only the part inside this segment is searched: with segments of length 2 and 3
                // and d = 4, the second has before = 2, total = 5 and target = 2.
                const double target = d - before;
                double q[5];
                speedSquared(ci, q);
                // Newton steps from the middle, kept inside the bracket of the segment:
                // a step that would leave it (near a standstill of the speed) bisects.
                double lo = k[i], hi = k[i + 1];
                double t = (lo + hi) / 2.0;
                for (int step = 0; step < kNewtonMaxSteps; ++step) {
                    const double e = segmentLength(ci, k[i], t) - target;
                    if (std::fabs(e) < kDistanceTolerance)
                        break;
                    // Length does not fall as t grows, so the sign of the error tells which end of
                    // the bracket to move, and the solution stays between lo and hi.
                    if (e > 0.0) {
                        hi = t;
                    } else {
                        lo = t;
                    }
                    const double v = speed(q, t);
                    // The derivative of the length is the speed, hence e / v. At a standstill lo -
                    // 1.0 is a value outside the bracket on purpose, so that the next test
                    // bisects.
                    double next = v > 0.0 ? t - e / v : lo - 1.0;
                    // Written as a negation so that a NaN also falls through to bisection.
                    if (!(next > lo && next < hi))
                        next = (lo + hi) / 2.0;
                    const double dt = t - next;
                    t = next;
                    if (std::fabs(dt) < kNewtonSmallestStep)
                        break;
                }
                found = t;
                break;
            }
            before = total;
        }
    }
    valid = found >= 0.0 && found <= 1.0 ? 1 : 0;
}
