// Polynomial helpers of the numeric layer.
#include "kernel/numeric/PmPolynomial.h"

#include "kernel/numeric/PmNumTolerance.h"

#include <algorithm>
#include <cmath>

// status tells how to read the roots: -1 no equation, 0 a complex pair with real part r1 and
// imaginary part r2, 1 a single root, 2 two real roots, 3 a double root. The coefficients are
// references, and negligible ones are set to zero in the caller.
int pm_polynomial__quadratic(double& a, double& b, double& c, int& status, double& r1, double& r2)
{
    status = -1;
    // c is left out of this test because a constant alone has no root to offer.
    double g = std::max(std::fabs(a), std::fabs(b));
    if (g < kNumVanishing)
        return 0;
    g = std::max(g, std::fabs(c));
    if (std::fabs(a) / g < kNumRelativeZero)
        a = 0.0;
    if (std::fabs(b) / g < kNumRelativeZero)
        b = 0.0;
    if (std::fabs(c) / g < kNumRelativeZero)
        c = 0.0;
    if (a == 0.0 && b == 0.0)
        return 0;
    if (a == 0.0) {
        status = 1;
        r1 = r2 = -c / b;
        return 0;
    }
    if (b == 0.0 && c == 0.0) {
        status = 1;
        r1 = r2 = 0.0;
        return 0;
    }
    if (c == 0.0) {
        status = 2;
        r1 = 0.0;
        r2 = -b / a;
        return 0;
    }
    if (b == 0.0) {
        const double w = -c / a;
        if (w < 0.0) {
            status = 0;
            r1 = 0.0;
            r2 = std::sqrt(std::fabs(w));
        } else {
            status = 2;
            r1 = std::sqrt(w);
            r2 = -std::sqrt(w);
        }
        return 0;
    }
    const double d = b * b - 4.0 * a * c;
    const double h = std::max(std::fabs(b * b), std::fabs(4.0 * a * c));
    // The discriminant is compared with its own two terms, so the double root test does not depend
    // on scale.
    if (std::fabs(d) / h < kNumRelativeZero) {
        status = 3;
        r1 = r2 = -b / (2.0 * a);
    } else if (d > 0.0) {
        // The root whose terms add without cancellation first, the other from the product.
        status = 2;
        const double s = std::sqrt(d);
        // For 1, 5, 6: d = 1, r1 = (-5 - 1) / 2 = -3 and r2 = 6 / -3 = -2.
        r1 = b < 0.0 ? (s - b) / (2.0 * a) : (-b - s) / (2.0 * a);
        r2 = c / (a * r1);
    } else {
        status = 0;
        r1 = -b / (2.0 * a);
        r2 = std::sqrt(std::fabs(d)) / (2.0 * a);
    }
    return 0;
}

int pm_polynomial__multiply(const double* a, const double* b, const int& m, const int& n, double* c)
{
    // c needs m + n - 1 places and must not overlap a or b.
    std::fill(c, c + m + n - 1, 0.0);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j)
            c[i + j] += a[i] * b[j];
    }
    return 0;
}

int pm_case__three_signs(const int& k, double& s1, double& s2, double& s3)
{
    if (k < 1 || k > 8)
        return 0;
    // k - 1 is read as three sign bits: k = 6 gives 101, so the signs are -1, 1, -1. Outside 1 to
    // 8 the outputs stay unchanged.
    const int bits = k - 1;
    s1 = (bits & 4) ? -1.0 : 1.0;
    s2 = (bits & 2) ? -1.0 : 1.0;
    s3 = (bits & 1) ? -1.0 : 1.0;
    return 0;
}
