// Scalar wrappers of the numeric layer: integer and real powers, the floating remainder, the
// normal form of an angle, and the clamped inverse cosine and sine used across the kernel.
#pragma once

/// pow(a, b) computed in doubles and cut toward zero to an integer.
int pm_math__pow_ii(const int& a, const int& b);
/// pow(x, k).
double pm_math__pow_di(const double& x, const int& k);
/// pow(x, y).
double pm_math__pow_dd(const double& x, const double& y);
/// Floating remainder of x by y with the sign of x (as fmod).
double pm_math__fmod(const double& x, const double& y);

/// An angle in radians reduced into [-m, 2pi - m) with m = 1e-8 (the global epsilon times 0.01
/// held in single precision): angles just below a whole turn come back as tiny negatives.
double pm_angle__normalize(const double& a);

/// Arc cosine of x clamped to [-1, 1]; never fails.
double safe_acos(double x);
/// Arc sine of x clamped to [-1, 1]; never fails.
double safe_asin(double x);
