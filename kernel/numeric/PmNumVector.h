// Vector primitives of the numeric layer. Arguments are references or arrays of the caller;
// points and vectors are three doubles (plane vectors two). Statuses come back through
// out-arguments; an out-argument a path does not write keeps what the caller left in it.
#pragma once

/// Sum of a[i] * b[i] over n elements.
double pm_vector__dot_n(const int& n, const double* a, const double* b);
/// c[i] = a[i] - b[i] over n elements; returns 0.
int pm_vector__difference_n(const int& n, const double* a, const double* b, double* c);
/// r = b - t * d (three elements); returns 0. r may be b or d.
int pm_vector__subtract_scaled(double* r, const double* b, const double* d, const double& t);
/// c = a x b; c must not be a or b; returns 0.
int pm_vector__cross_unscaled(const double* a, const double* b, double* c);
/// c = a x b divided by its length, left unnormalised when the length is below the global
/// epsilon; returns 0.
int pm_vector__unit_cross(const double* a, const double* b, double* c);
/// u = unit(b - a), status 0; status 1 and u untouched when |b - a| is below epsilon / 100.
int pm_vector__unit_between(const double* a, const double* b, double* u, int& status);
/// status 0 when a or b is shorter than epsilon; else -1 when the directions are opposite
/// (the mean of the unit vectors is shorter than epsilon), 1 otherwise.
int pm_vector__opposite_check(const double* a, const double* b, int& status);
/// Relation of two directions: -1 degenerate, 2 parallel or opposite, 1 perpendicular,
/// 0 otherwise (angle snap 6.98e-9 rad, then a chord test at the global epsilon).
int pm_vector__direction_relation(const double* a, const double* b, int& status);
/// Length and polar angle in [0, 2pi) of the plane vector (x, y); status 1 (angle untouched)
/// when the length is below the global epsilon. An angle within 6.98e-9 of 2pi becomes 0.
int pm_vector2__polar(const double& x, const double& y, int& status, double& length, double& angle);
