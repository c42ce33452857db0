// Polynomial helpers of the numeric layer and the sign table of the tangent-circle cases.
#pragma once

/// Roots of a x^2 + b x + c = 0. Coefficients below 1e-12 of the largest are set to 0 in the
/// caller's storage first. status: -1 no equation (a and b vanish), 1 linear or a double root
/// at 0 (r1 = r2), 2 two real roots, 3 a double root (r1 = r2), 0 a complex pair (r1 the real
/// part, r2 the imaginary part). Returns 0.
int pm_polynomial__quadratic(double& a, double& b, double& c, int& status, double& r1, double& r2);
/// c = coefficients of the product of a (m coefficients) and b (n), m + n - 1 of them.
int pm_polynomial__multiply(const double* a, const double* b, const int& m, const int& n, double* c);
/// The three signs of case k (1 to 8, s1 changing slowest, -1 for a set bit of k - 1); any
/// other k writes nothing. Returns 0.
int pm_case__three_signs(const int& k, double& s1, double& s2, double& s3);
