// Basis matrices of Bezier curves and the changes of form they give: the sample matrix (the
// curve through points at equally spaced parameters) and the power matrix (coefficients of
// 1, t, t^2, ...). Matrices are n x n doubles row by row; points three doubles.
#pragma once

/// Cached sample matrix of order n: S[i][j] = Bernstein j of degree n - 1 at i / (n - 1).
/// Null for n outside 2..32 or when memory runs out.
const double* pm_bezier__sample_matrix(int n);
/// Cached inverse of the sample matrix; null in the same cases or when it does not invert.
const double* pm_bezier__sample_matrix_inverse(int n);
/// out = control points of the curve through the n points q at parameters i / (n - 1).
/// 0, or -1 (out untouched) when the inverse sample matrix is unavailable.
[[nodiscard]] int pm_bezier__interpolate_points(const double* q, int n, double* out);
/// Writes the power matrix of order n (1..16) into out; 0, or -1 for another order.
int pm_bezier__power_matrix(double* out, int n);
/// Writes the inverse power matrix of order n (1..16) into out; 0, or -1 for another order.
int pm_bezier__power_matrix_inverse(double* out, int n);
/// out = the n power coefficients of the curve (M * P); 0, or -1 for an order outside 1..16.
int pm_bezier__to_power_basis(const double* p, int n, double* out);
/// Power coefficients, in a global parameter over [0, 1], of a curve piece occupying
/// [interval[0], interval[1]] of it; 0, or -1 for an order outside 1..16.
int pm_bezier__power_coefficients(const double* p, int n, const double* interval, double* out);
/// Control points of the piece s[0]..s[1] of the polynomial curve with power coefficients a;
/// 0, or -1 for an order outside 1..16.
int pm_bezier__from_power_coefficients(const double* a, int n, const double* s, double* out);
/// 2-D twin of `pm_bezier__from_power_coefficients`.
int pm_bezier2d__from_power_coefficients(const double* a, int n, const double* s, double* out);
