// Vector primitives of the numeric layer.
#include "kernel/numeric/PmNumVector.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmNumTolerance.h"

#include <cmath>

namespace {

double length3(const double* a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Angles closer than this to a snap point (0, pi/2, 2pi) are taken as on it.
constexpr double kAngleSnapRad = 6.98e-9;

} // namespace

double pm_vector__dot_n(const int& n, const double* a, const double* b)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

int pm_vector__difference_n(const int& n, const double* a, const double* b, double* c)
{
    for (int i = 0; i < n; ++i)
        c[i] = a[i] - b[i];
    return 0;
}

int pm_vector__subtract_scaled(double* r, const double* b, const double* d, const double& t)
{
    // t may refer to an element of r, so it is copied before the first write. Each step reads only
    // its own index of b and d, which is what lets r be either of them.
    const double tt = t;
    for (int i = 0; i < 3; ++i)
        r[i] = b[i] - tt * d[i];
    return 0;
}

int pm_vector__cross_unscaled(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
    return 0;
}

int pm_vector__unit_cross(const double* a, const double* b, double* c)
{
    pm_vector__cross_unscaled(a, b, c);
    const double l = length3(c);
    // The test is on the raw length, which shrinks with the inputs as well as with the angle, so
    // short vectors can stay unscaled too.
    if (l >= pm_num__constants().epsilon) {
        for (int i = 0; i < 3; ++i)
            c[i] /= l;
    }
    return 0;
}

int pm_vector__unit_between(const double* a, const double* b, double* u, int& status)
{
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double l = length3(d);
    // The limit is a hundredth of the epsilon, so points that count as coincident elsewhere can
    // still give a direction here.
    if (l < pm_num__constants().epsilon / 100.0) {
        status = 1;
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        u[i] = d[i] / l;
    status = 0;
    return 0;
}

int pm_vector__opposite_check(const double* a, const double* b, int& status)
{
    const double eps = pm_num__constants().epsilon;
    const double la = length3(a);
    const double lb = length3(b);
    if (la < eps || lb < eps) {
        status = 0;
        return 0;
    }
    double m[3];
    // Opposite unit vectors cancel to a mean of length 0, equal ones give 1 and perpendicular ones
    // about 0.707.
    for (int i = 0; i < 3; ++i)
        m[i] = (a[i] / la + b[i] / lb) / 2.0;
    status = length3(m) >= eps ? 1 : -1;
    return 0;
}

int pm_vector__direction_relation(const double* a, const double* b, int& status)
{
    const PmNumConstants& k = pm_num__constants();
    const double la = length3(a);
    const double lb = length3(b);
    if (la < k.epsilon || lb < k.epsilon) {
        status = -1;
        return 0;
    }
    // The absolute value folds the angle into 0 to pi/2, so opposite directions are treated as
    // parallel.
    double c = std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    // Rounding can push the quotient just above 1, where acos would return NaN.
    if (c > 1.0)
        c = 1.0;
    if (std::fabs(c - 1.0) < kNumCosineSnap)
        c = 1.0;
    const double w = std::acos(c);
    if (std::fabs(w) < kAngleSnapRad) {
        status = 2;
        return 0;
    }
    if (std::fabs(w - k.halfPi) < kAngleSnapRad) {
        status = 1;
        return 0;
    }
    status = 0;
    // The cosine loses resolution near 0 and 90 degrees; the chord between the unit vectors
    // (0 or 2 for parallel, sqrt 2 for perpendicular) settles those cases.
    double g3[3];
    // The signed unit vectors are used here, without the folding above, hence the two parallel
    // values 0 and 2.
    for (int i = 0; i < 3; ++i)
        g3[i] = a[i] / la - b[i] / lb;
    const double g = length3(g3);
    if (std::fabs(g - 2.0) < k.epsilon || g < k.epsilon)
        status = 2;
    if (std::fabs(g - std::sqrt(2.0)) < k.epsilon)
        status = 1;
    return 0;
}

int pm_vector2__polar(const double& x, const double& y, int& status, double& length, double& angle)
{
    const PmNumConstants& k = pm_num__constants();
    status = 0;
    // Copies, because length is written before the components are used for the last time and may
    // be the caller's x or y.
    const double xx = x;
    const double yy = y;
    length = std::sqrt(xx * xx + yy * yy);
    if (length < k.epsilon) {
        status = 1;
        return 0;
    }
    double c = xx / length;
    if (c >= 1.0)
        c = 1.0;
    if (c <= -1.0)
        c = -1.0;
    // Directions within rounding of the x axis are put exactly on it, as acos magnifies small
    // errors near 1 and -1.
    if (std::fabs(c - 1.0) <= kNumCosineSnap)
        c = 1.0;
    if (std::fabs(c + 1.0) <= kNumCosineSnap)
        c = -1.0;
    double a = std::acos(c);
    // acos covers only the upper half plane, so the lower half is mirrored: (0, -1) gives pi/2,
    // then 3 pi/2.
    if (yy < 0.0)
        a = k.twoPi - a;
    // Keeps the range half open: a point just below the positive x axis has its cosine snapped to
    // 1, becomes 2 pi in the step above, and ends as 0.
    if (std::fabs(k.twoPi - a) < kAngleSnapRad)
        a = 0.0;
    angle = a;
    return 0;
}
