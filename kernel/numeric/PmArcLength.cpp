// Arc length of ellipses.
#include "kernel/numeric/PmArcLength.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmScalar.h"

#include <cmath>

namespace {

// The integration ends on a piece when its two rules agree this closely (relative, with an
// absolute floor for vanishing pieces), or after this many halvings.
constexpr double kIntegrationRelTol = 1e-13;
constexpr double kIntegrationAbsTol = 1e-15;
constexpr int kMaxHalvings = 40;
constexpr int kBisectionSteps = 30;
constexpr int kNewtonSteps = 100;
constexpr double kNewtonSmallestStep = 1e-8;

// Length from polar angle lower to x counter-clockwise, negative when x lies below lower;
// both may lie beyond 2pi.
double lengthBetween(const double* radii, double lower, double x)
{
    const double twoPi = pm_num__constants().twoPi;
    if (x < lower)
        return -lengthBetween(radii, x, lower);
    if (x - lower >= twoPi) {
        const double turns = std::floor((x - lower) / twoPi);
        const double full[2] = {0.0, twoPi};
        return turns * pm_curve__arc_length(radii, full) + lengthBetween(radii, lower, x - turns * twoPi);
    }
    const double angles[2] = {std::fmod(lower, twoPi), std::fmod(x, twoPi)};
    if (x - lower < kNumAngleSnapRad)
        return 0.0;
    return pm_curve__arc_length(radii, angles);
}

// Derivative of the arc length with respect to the polar end angle at theta: the speed at
// the matching parameter times d phi / d theta.
double lengthSlope(const double* radii, double theta)
{
    const double a = radii[0], b = radii[1];
    const double in[3] = {0.0, theta, theta};
    double out[3];
    pm_ellipse__polar_to_param(radii, in, out);
    const double r2[2] = {a * a, b * b};
    const double k = a / b;
    const double c = std::cos(theta), s = std::sin(theta);
    return pm_ellipse__speed(r2, out[1]) * k / (c * c + k * k * s * s);
}

// Gauss-Kronrod pair of 7 and 15 points on [-1, 1]: abscissae of the Kronrod rule (every
// second one from the first is also a Gauss node), the Kronrod weights and the Gauss weights.
constexpr double kKronrodNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                     0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                     0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                     0.207784955007898467600689403773245, 0.0};
constexpr double kKronrodWeights[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                       0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                       0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                       0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                     0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// Integral of the speed over [a, b] by the 15-point rule, with the gap to the 7-point rule as
// its error estimate.
double kronrod(const double* r2, double a, double b, double& error)
{
    const double c = (a + b) / 2.0, h = (b - a) / 2.0;
    const double fc = pm_ellipse__speed(r2, c);
    double k = fc * kKronrodWeights[7];
    double g = fc * kGaussWeights[3];
    for (int j = 0; j < 7; ++j) {
        const double pair =
            pm_ellipse__speed(r2, c - h * kKronrodNodes[j]) + pm_ellipse__speed(r2, c + h * kKronrodNodes[j]);
        k += kKronrodWeights[j] * pair;
        if (j % 2 == 1)
            g += kGaussWeights[j / 2] * pair;
    }
    error = std::fabs((k - g) * h);
    return k * h;
}

// Halves [a, b] until each piece's error estimate is below the tolerance relative to its value.
double adaptiveIntegral(const double* r2, double a, double b, int depth)
{
    double error = 0.0;
    const double value = kronrod(r2, a, b, error);
    if (error <= std::fmax(kIntegrationRelTol * std::fabs(value), kIntegrationAbsTol) || depth >= kMaxHalvings) {
        return value;
    }
    const double m = (a + b) / 2.0;
    return adaptiveIntegral(r2, a, m, depth + 1) + adaptiveIntegral(r2, m, b, depth + 1);
}

} // namespace

double pm_ellipse__speed(const double* r2, const double& phi)
{
    const double s = std::sin(phi), c = std::cos(phi);
    const double v = r2[0] * s * s + r2[1] * c * c;
    pm_num__work().speedSquared = v;
    return std::sqrt(v);
}

double pm_ellipse__speed_integral(const double* r2, const double& phi0, const double& phi1)
{
    if (!std::isfinite(phi1 - phi0))
        return std::nan("");
    if (!(phi1 > phi0))
        return phi1 < phi0 ? -pm_ellipse__speed_integral(r2, phi1, phi0) : 0.0;
    // The speed is smallest at multiples of pi, where an eccentric ellipse bends sharply, and
    // largest half way between: quadrant pieces are monotone, and their ends catch the bends.
    const double quarter = pm_num__constants().halfPi;
    double sum = 0.0;
    double a = phi0;
    while (a < phi1) {
        double b = (std::floor(a / quarter) + 1.0) * quarter;
        if (b <= a)
            b = a + quarter; // a on a quadrant end rounded down
        if (b > phi1)
            b = phi1;
        sum += adaptiveIntegral(r2, a, b, 0);
        a = b;
    }
    return sum;
}

int pm_ellipse__polar_to_param(const double* radii, const double* in, double* out)
{
    const double twoPi = pm_num__constants().twoPi;
    out[0] = in[0];
    for (int k = 1; k <= 2; ++k) {
        const double x = std::cos(in[k]);
        const double y = radii[0] * (std::sin(in[k]) / radii[1]);
        double phi = std::atan2(y, x);
        if (phi < 0.0)
            phi += twoPi;
        out[k] = phi;
    }
    return 0;
}

double pm_curve__arc_length(const double* radii, const double* angles)
{
    const PmNumConstants& k = pm_num__constants();
    const double r2[2] = {radii[0] * radii[0], radii[1] * radii[1]};
    const double d = std::fabs(angles[1] - angles[0]);
    if (d < kNumAngleSnapRad)
        return 0.0;
    if (std::fabs(d - k.twoPi) < kNumAngleSnapRad)
        return 4.0 * pm_ellipse__speed_integral(r2, 0.0, k.halfPi);
    const double in[3] = {0.0, angles[0], angles[1]};
    double out[3];
    pm_ellipse__polar_to_param(radii, in, out);
    if (out[2] < out[1])
        out[2] += k.twoPi;
    return pm_ellipse__speed_integral(r2, out[1], out[2]);
}

double pm_curve__param_at_length(const double* radii, const double& start, const double& length)
{
    const PmNumConstants& k = pm_num__constants();
    const double eps = k.epsilon;
    if (radii[0] < eps || radii[1] < eps)
        return -1.0;
    if (length < eps)
        return start;
    const double quarterAngles[2] = {0.0, k.halfPi};
    const double quarter = pm_curve__arc_length(radii, quarterAngles);
    if (std::fabs(4.0 * quarter - length) < eps)
        return start;
    if (4.0 * quarter < length)
        return -1.0;
    const double s = start;
    const double end = s < k.halfPi ? k.halfPi : (s < k.pi ? k.pi : (s < k.threeHalfPi ? k.threeHalfPi : k.twoPi));
    const double toEnd = lengthBetween(radii, s, end);
    if (std::fabs(length - toEnd) < eps)
        return end;
    double lower = s, remaining = length, x = (s + end) / 2.0;
    if (!(length < toEnd)) {
        remaining = length - toEnd;
        double previous = end;
        for (int i = 0; i < 4; ++i) {
            if (remaining < quarter) {
                lower = previous;
                x = lower + k.halfPi / 2.0;
                break;
            }
            remaining -= quarter;
            previous += k.halfPi;
            lower = previous;
            x = lower + k.halfPi / 2.0;
        }
    }
    auto fold = [&](double v) { return v >= k.twoPi ? v - k.twoPi : v; };
    double lo = lower, hi = lower + k.halfPi;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double e = lengthBetween(radii, lower, x) - remaining;
        if (std::fabs(e) < eps)
            return fold(x);
        if (e > 0.0) {
            hi = x;
            x = (x + lo) / 2.0;
        } else {
            lo = x;
            x = (x + hi) / 2.0;
        }
    }
    for (int i = 0; i < kNewtonSteps; ++i) {
        const double e = lengthBetween(radii, lower, x) - remaining;
        if (std::fabs(e) < eps)
            break;
        const double step = e / lengthSlope(radii, x);
        x = pm_angle__normalize(x - step);
        if (x < lower - k.pi)
            x += k.twoPi; // keep x on the turn that starts at lower
        if (std::fabs(step) < kNewtonSmallestStep)
            break;
    }
    return pm_angle__normalize(x);
}

double pm_polynomial__eval(const double* c, const int& n, const double& x)
{
    double v = 0.0;
    for (int i = n - 1; i >= 0; --i)
        v = v * x + c[i];
    return v;
}
