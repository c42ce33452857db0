// Control nets built or adjusted from other data: the patch through a grid of points at
// equally spaced parameters, degree elevation of scalar grids, boundary rows with their legs
// and the joining of two neighbouring nets. Nets and grids follow PmBezierPatch.h's layout;
// orders are 1 to 16.
#pragma once

/// The order-n sample matrix S(i, k) = B(k, n - 1)(i / (n - 1)), row by row.
int pm_grid__sample_matrix(double* out, int n);
/// Inverse of the order-n sample matrix.
int pm_grid__sample_matrix_inverse(double* out, int n);
/// out = the net whose patch passes through g(i, j) at (i / (m - 1), j / (n - 1)). 0, or -1 for
/// orders outside 1..16.
int pm_bezier_patch__interpolate_grid(const double* g, int m, int n, double* out);
/// The same scalar function with one more row (u) / column (w); at most 15 values a column /
/// row. 0, or -1 beyond that.
int pm_scalar_grid__elevate_u(const double* s, int m, int n, double* out);
int pm_scalar_grid__elevate_w(const double* s, int m, int n, double* out);
/// Side 0 (u = 0), 1 (w = 0), 2 (w = 1), 3 (u = 1): the edge points and, when withLegs is
/// set, the legs from the inner row or column to the edge. 0, or -1 for another side.
int pm_bezier_patch__boundary(const double* p, int m, int n, int side, int withLegs, double* points, double* legs);
/// Makes A's edge u = 1 (direction 0) or w = 1 (other directions) agree with B's opposite edge
/// where they differ by more than 1e-12, when apply is set: mode 1 copies A into B, mode 0 B
/// into A, other modes write the midpoint into both. Returns 0.
int pm_bezier_patch__join_boundaries(double* a, double* b, int m, int n, int direction, int mode, int apply);
