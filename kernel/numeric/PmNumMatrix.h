// Matrix and frame primitives of the numeric layer. Matrices are stored column by column:
// element (i, j) of a matrix with n rows, counted from 1, sits at index (j - 1) * n + (i - 1).
// A frame matrix holds the unit x, y and z axes of a local frame in rows 1 to 3 and its
// origin in row 4 and maps local row vectors (x, y, z, 1) to world. Outputs never share
// storage with inputs. Each routine returns 0.
#pragma once

/// C = A * B for n x n matrices.
int pm_matrix__multiply_1based(const double* a, const double* b, const int& n, double* c);
/// C (p x r) = A (p x q) * B (q x r).
int pm_matrix__multiply_n(const double* a, const double* b, const int& p, const int& q, const int& r, double* c);
/// B = inverse of the n x n matrix A by Gauss-Jordan elimination; A is overwritten. A singular
/// matrix (a zero pivot after row exchange) gives B all zeros.
int pm_matrix__invert_n(double* a, const int& n, double* b);
/// M = reflection in the plane through q with normal v (v not zero, not checked).
int pm_matrix__mirror_plane(const double* q, const double* v, double* m);
/// M = rotation by t (radians, right-hand rule) about the axis through p with unit direction u.
int pm_matrix__rotation_about_axis(const double* p, const double* u, const double& t, double* m);

/// F = frame whose z axis is v normalised and whose origin is p; the x axis is
/// unit(-vy, vx, 0), or (1, 0, 0) when vx and vy are negligible (below 1e-12 of the largest
/// component). Elements below 1e-12 of the largest element are cleared.
int pm_frame__from_normal(const double* v, const double* p, double* f);
/// G = world-to-local matrix of the frame with the axes of F (rows 1-3) and origin p.
int pm_frame__inverse(const double* f, const double* p, double* g);
/// G = F turned about its own z axis by t.
int pm_frame__rotate_about_z(const double& t, const double* f, double* g);
/// dist = |q - p| (three elements), p2 = p * F, q2 = q * F (homogeneous), d = q2 - p2.
int pm_frame__map_two_points(const double* p, const double* q, const double* f, double* p2, double* q2, double* d,
                             double& dist);
