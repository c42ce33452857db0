// Arc length of ellipses.
#include "kernel/numeric/PmArcLength.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmScalar.h"

#include <cmath>

namespace {

constexpr double kEmptyArcRad = 6.98e-9;
constexpr double kIntegrationTol = 1e-10;
constexpr int kRombergLevels = 9;
constexpr int kBisectionSteps = 30;
constexpr int kNewtonSteps = 100;
constexpr double kNewtonSmallestStep = 1e-8;

// Length from polar angle lower to x counter-clockwise, negative when x lies below lower;
// both may lie beyond 2pi.
double lengthBetween(const double* radii, double lower, double x) {
    const double twoPi = pm_num__constants().twoPi;
    if (x < lower) return -lengthBetween(radii, x, lower);
    if (x - lower >= twoPi) {
        const double turns = std::floor((x - lower) / twoPi);
        const double full[2] = {0.0, twoPi};
        return turns * pm_curve__arc_length(radii, full) + lengthBetween(radii, lower, x - turns * twoPi);
    }
    const double angles[2] = {std::fmod(lower, twoPi), std::fmod(x, twoPi)};
    if (x - lower < kEmptyArcRad) return 0.0;
    return pm_curve__arc_length(radii, angles);
}

// Derivative of the arc length with respect to the polar end angle at theta: the speed at
// the matching parameter times d phi / d theta.
double lengthSlope(const double* radii, double theta) {
    const double a = radii[0], b = radii[1];
    const double in[3] = {0.0, theta, theta};
    double out[3];
    pm_ellipse__polar_to_param(radii, in, out);
    const double r2[2] = {a * a, b * b};
    const double k = a / b;
    const double c = std::cos(theta), s = std::sin(theta);
    return pm_ellipse__speed(r2, out[1]) * k / (c * c + k * k * s * s);
}

}  // namespace

double pm_ellipse__speed(const double* r2, const double& phi) {
    const double s = std::sin(phi), c = std::cos(phi);
    const double v = r2[0] * s * s + r2[1] * c * c;
    pm_num__work().speedSquared = v;
    return std::sqrt(v);
}

double pm_ellipse__speed_integral(const double* r2, const double& phi0, const double& phi1) {
    const double f0 = pm_ellipse__speed(r2, phi0);
    const double f1 = pm_ellipse__speed(r2, phi1);
    double previousT = 0.0;
    double previousR[kRombergLevels + 1] = {};
    double currentR[kRombergLevels + 1] = {};
    double last = 0.0;
    for (int k = 1; k <= kRombergLevels; ++k) {
        const int intervals = 1 << (k - 1);
        const double h = (phi1 - phi0) / intervals;
        double sum = f0 + f1;
        for (int i = 1; i < intervals; ++i) sum += 2.0 * pm_ellipse__speed(r2, phi0 + i * h);
        const double t = h / 2.0 * sum;
        last = t;
        if (k >= 2) {
            if (std::fabs(t - previousT) < kIntegrationTol) return t;
            currentR[1] = (4.0 * t - previousT) / 3.0;
            last = currentR[1];
            if (k == 2 && std::fabs(currentR[1] - t) < kIntegrationTol) return currentR[1];
            double factor = 4.0;
            for (int j = 2; j <= k - 1; ++j) {
                factor *= 4.0;
                currentR[j] = (factor * currentR[j - 1] - previousR[j - 1]) / (factor - 1.0);
                last = currentR[j];
                if (std::fabs(currentR[j] - currentR[j - 1]) < kIntegrationTol) return currentR[j];
            }
            for (int j = 1; j <= k - 1; ++j) previousR[j] = currentR[j];
        }
        previousT = t;
    }
    return last;
}

int pm_ellipse__polar_to_param(const double* radii, const double* in, double* out) {
    const double twoPi = pm_num__constants().twoPi;
    out[0] = in[0];
    for (int k = 1; k <= 2; ++k) {
        const double x = std::cos(in[k]);
        const double y = radii[0] * (std::sin(in[k]) / radii[1]);
        double phi = std::atan2(y, x);
        if (phi < 0.0) phi += twoPi;
        out[k] = phi;
    }
    return 0;
}

double pm_curve__arc_length(const double* radii, const double* angles) {
    const PmNumConstants& k = pm_num__constants();
    const double r2[2] = {radii[0] * radii[0], radii[1] * radii[1]};
    const double d = std::fabs(angles[1] - angles[0]);
    if (d < kEmptyArcRad) return 0.0;
    if (std::fabs(d - k.twoPi) < kEmptyArcRad) return 4.0 * pm_ellipse__speed_integral(r2, 0.0, k.halfPi);
    const double in[3] = {0.0, angles[0], angles[1]};
    double out[3];
    pm_ellipse__polar_to_param(radii, in, out);
    if (out[2] < out[1]) out[2] += k.twoPi;
    return pm_ellipse__speed_integral(r2, out[1], out[2]);
}

double pm_curve__param_at_length(const double* radii, const double& start, const double& length) {
    const PmNumConstants& k = pm_num__constants();
    const double eps = k.epsilon;
    if (radii[0] < eps || radii[1] < eps) return -1.0;
    if (length < eps) return start;
    const double quarterAngles[2] = {0.0, k.halfPi};
    const double quarter = pm_curve__arc_length(radii, quarterAngles);
    if (std::fabs(4.0 * quarter - length) < eps) return start;
    if (4.0 * quarter < length) return -1.0;
    const double s = start;
    const double end = s < k.halfPi ? k.halfPi : (s < k.pi ? k.pi : (s < k.threeHalfPi ? k.threeHalfPi : k.twoPi));
    const double toEnd = lengthBetween(radii, s, end);
    if (std::fabs(length - toEnd) < eps) return end;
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
        if (std::fabs(e) < eps) return fold(x);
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
        if (std::fabs(e) < eps) break;
        const double step = e / lengthSlope(radii, x);
        x = pm_angle__normalize(x - step);
        if (x < lower - k.pi) x += k.twoPi;  // keep x on the turn that starts at lower
        if (std::fabs(step) < kNewtonSmallestStep) break;
    }
    return pm_angle__normalize(x);
}

double pm_polynomial__eval(const double* c, const int& n, const double& x) {
    double v = 0.0;
    for (int i = n - 1; i >= 0; --i) v = v * x + c[i];
    return v;
}
