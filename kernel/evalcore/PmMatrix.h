// Small dense matrices and 4x4 frames of the evaluation core. Scalar matrices are stored row
// by row from index 0; a point matrix holds three doubles an element. A 4x4 transform applies
// to row vectors: (x, y, z, 1) times M, the axes in rows 0 to 2 and the translation in row 3.
// Products may not write over their inputs; the point transforms copy their input first.
#pragma once

/// M = 4x4 identity; returns 0.
int pm_matrix__identity4(double* m);
/// C (r x c) = A (r x n) * B (n x c); returns 0.
int pm_matrix__multiply(const double* a, int r, int n, const double* b, int c, double* out);
/// C (n x m) = A (n x n) * B (n x m); returns 0.
int pm_matrix__multiply_square(const double* a, int n, const double* b, int m, double* out);
/// Point matrix Q (r x c) = scalar A (r x n) * point matrix P (n x c); returns 0.
int pm_matrix__multiply_by_points(const double* a, int r, int n, const double* p, int c, double* q);
/// Point matrix Q (r x c) = point matrix P (r x n) * scalar A (n x c); returns 0.
int pm_matrix__multiply_points_by(const double* p, int r, int n, const double* a, int c, double* q);
/// q = first three components of (p, 1) * M; q may be p.
void pm_matrix__transform_point(const double* p, const double* m, double* q);
/// w = first three components of (v, 0) * M; w may be v.
void pm_matrix__transform_vector(const double* v, const double* m, double* w);
/// X = inverse of the n x n matrix A (destroyed) by Gauss-Jordan with partial pivoting:
/// 0, or -1 when a column's largest pivot candidate is at most tol (A and X part-reduced).
[[nodiscard]] int pm_matrix__invert(double* a, int n, double tol, double* x);
/// Solves A X = B in place (B, n x m, becomes X); A destroyed; 0 or -1 as above.
[[nodiscard]] int pm_matrix__solve(double* a, int n, double tol, double* b, int m);
/// As `pm_matrix__solve`; *det = the product of the chosen pivots (0 on failure).
[[nodiscard]] int pm_matrix__solve_det(double* a, int n, double tol, double* b, int m, double* det);
/// F = rows x, unit(z x x), z, o; Inv = its inverse (tol 1e-12): 1, or 0 when that fails.
[[nodiscard]] int pm_matrix__frame_inverse(const double* o, const double* z, const double* x, double* inv, double* f);
/// As `pm_matrix__frame_inverse` with row 1 = z x x unnormalised: 1 or 0.
[[nodiscard]] int pm_matrix__axes_frame_inverse(const double* o, const double* z, const double* x, double* inv,
                                                double* f);
/// As `pm_matrix__axes_frame_inverse`, the inversion's status ignored; returns 0.
int pm_matrix__axes_frame_inverse_unchecked(const double* o, const double* z, const double* x, double* inv, double* f);
/// F = the numeric layer's frame of normal n at o (`pm_frame__from_normal`) in row layout;
/// the third argument is not read; returns 1.
int pm_matrix__plane_frame(const double* o, const double* n, const double* ignored, double* f);
/// F by `pm_matrix__plane_frame`, Inv its inverse (status ignored); returns 0.
int pm_matrix__plane_frame_inverse(const double* o, const double* n, double* inv, double* f);
/// Frame of origin o and normal n, x axis from the normal's two larger components; returns 0,
/// F untouched when n has length 0.
int pm_matrix__normal_frame(double ox, double oy, double oz, double nx, double ny, double nz, double* f);
/// F by `pm_matrix__normal_frame`, Inv the inverse of a copy (status ignored); returns 0.
int pm_matrix__normal_frame_inverse(double ox, double oy, double oz, double nx, double ny, double nz, double* inv,
                                    double* f);
/// x = the x axis of the numeric layer's frame for the normal n.
void pm_frame__x_axis(const double* n, double* x);
/// x = unit(p1 - p0), z = unit(x x unit(q1 - q0)), y = z x x; no test for parallel lines.
void pm_matrix__axes_from_two_lines(const double* p0, const double* p1, const double* q0, const double* q1, double* x,
                                    double* y, double* z);
/// R = Inv * S * F with S = diag(sx, sy, 1, 1): type 0 mirrors y, 1 x, 2 both, others none.
void pm_matrix__mirror_in_frame(const double* f, const double* inv, int type, double* r);
/// M keeps base fixed and turns and scales p1 onto p2: 0; 1 and the identity when p2 is at
/// base; -1 (M untouched) when p1 is at base.
int pm_matrix__stretch_to_point(const double* base, const double* p1, const double* p2, double* m);
/// Prints M on standard output, one line per row; returns the last print call's result.
int pm_matrix__print(const double* m);
/// Closest points q1 = p1 + t1 d1, q2 = p2 + t2 d2 of two lines with unit directions; sep =
/// |q2 - q1|. 0, or -1 (nothing written) when the lines are parallel within tol.
int pm_line__closest_points(const double* p1, const double* d1, const double* p2, const double* d2, double tol,
                            double* sep, double* t1, double* t2, double* q1, double* q2);
/// Start angle, end angle and sweep (out[0..2]) of two vectors from an arc's centre about the
/// normal n, in the numeric layer's frame of n; an angle of a vector whose in-plane part is
/// shorter than the global epsilon (or every angle, for a normal that short) is not written.
/// Returns 0.
int pm_arc__angles_from_points(const double* u, const double* w, const double* n, double* out);
