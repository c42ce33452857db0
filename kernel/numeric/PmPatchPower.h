// Patches and piecewise cubics in power (monomial) form: evaluation with first and second
// derivatives, curvature along a parameter direction and principal curvatures, Horner's rule,
// Aitken acceleration of a sequence and the merging of nearly equal solutions.
//
// A power-form patch holds coefficient points a(i, j), i < nu along u, j < nw along w, with
// S(u, w) = sum a(i, j) u^i w^j. Dense rows store a(i, j) at (j nu + i) 3; seven-point rows at
// (j 7 + i) 3 (nu <= 7). A derivative record is S, Su, Sw, Suu, Sww, Suw (18 doubles).
#pragma once

/// Largest order of the seven-point rows.
inline constexpr int kPowerRowWidth = 7;

/// Derivative record of a patch in seven-point rows; returns 0.
int pm_bezier_patch__eval_power_derivs(int nu, int nw, const double* a, double u, double w, double* record);
/// Derivative record of a patch in dense rows (orders up to 16); returns 0.
int pm_bezier_patch__eval_power_derivs_n(int nu, int nw, const double* a, double u, double w, double* record);
/// Point of a patch in seven-point rows; returns 0.
int pm_bezier_patch__eval_power(int nu, int nw, const double* a, double u, double w, double* point);

/// Normal curvature along u (direction other than 1) or w (1) of a dense patch: status 0 with
/// the point, the centre of curvature, the unit normal towards it and the radius; 1 flat (the
/// centre and radius not written); -1 no normal or no tangent. Returns 0.
int pm_bezier_patch__direction_curvature(int direction, int nu, int nw, const double* a, double u, double w,
                                         int* status, double* point, double* centre, double* normal, double* radius);
/// Both principal curvatures of a dense patch: per curvature status 0 with its centre, radius
/// and unit direction; 1 where the curvature vanishes (the direction stays the parameter
/// tangent); -1 with no normal or tangent. normal is the unit normal. Returns 0.
int pm_bezier_patch__principal_curvatures(int nu, int nw, const double* a, double u, double w, int* status,
                                          double* normal, double* centres, double* radii, double* directions);

/// c[0] + c[1] x + ... + c[n-1] x^(n-1).
double pm_polynomial__horner(const double* c, int n, double x);
/// Up to seven Aitken transforms of x (n values); out = the last element of the last
/// non-empty one. Fewer than three values leave out unchanged. Returns 0.
int pm_num__accelerate_sequence(int n, const double* x, double* out);

/// Merges values within 1e-8 (the later into the earlier, averaged) in place; returns 0.
int pm_num__merge_close_values(int* count, double* values);
/// Merges (u, w) pairs within 1e-8 in both, averaged, in place; returns 0.
int pm_num__merge_close_pairs(int* count, double* u, double* w);
/// Merges (u, w, t) triples within 1e-10 in all three, averaged, in place; returns 0.
int pm_surf__add_unique_solution(int* count, double* u, double* w, double* t);

/// Point, first and second derivative (9 doubles) of a piecewise power-form cubic (12
/// coefficients a segment, coefficient k of coordinate c at 3k + c, global parameter) at t
/// clamped into [0, 1] (written back); a t no span covers gives zeros. Returns 0.
int pm_surf__eval_clamped(const double* coefficients, int segments, const double* knots, double* t, double* out);
/// u and w clamped into [0, 1] (written back); the offset in doubles of the block of the patch
/// holding them in a grid of npu x npw dense blocks of nu x nw points, u index fastest.
int pm_surf__locate_param(const double* uKnots, const double* wKnots, int npu, int npw, int nu, int nw, double* u,
                          double* w);

// Boundary crossings. A grid holds npu x npw dense power-form blocks of nu x nw points, u
// index fastest, in the grid's global parameters; a curve is piecewise cubic in power form (12
// doubles a segment). Edges: 1 w = 0, 2 w = 1, 3 u = 0, 4 u = 1.

/// Point, first and second derivative (9 doubles) at s of the edge of a seven-point patch:
/// along u (alongW 0) at w = 0, or at w = 1 (farEnd 1); along w at u = 0 or 1. Returns 0.
int pm_bezier_patch__edge_curve_eval(int alongW, int farEnd, int nu, int nw, const double* a, double s, double* out);
/// The 2n - 2 coefficients of c(s) . c'(s) of that edge; returns 0.
int pm_bezier_patch__edge_dot_derivative(int alongW, int farEnd, int nu, int nw, const double* a, double* out);
/// Candidate crossings (u, w, t) of the curve with the grid's open edges (edge flags non-zero
/// are skipped) and the curve parameters nearest each corner; at most 30, merged. closed holds
/// the closure of the surface in u, in w and of the curve.
void pm_surf__boundary_cross_curve(int nu, int nw, const double* grid, const double* curve, const double* uKnots,
                                   const double* wKnots, const double* curveKnots, int npu, int npw, int segments,
                                   const int* closed, const int* edgeFlags, int* count, double* u, double* w,
                                   double* t);
/// The corners and the points of the edges (flag 1 skipped) where the distance to q is
/// stationary, as (u, w), at most 30, merged. Returns 0.
int pm_surf__boundary_candidates(const double* grid, int nu, int nw, int npu, int npw, const double* uKnots,
                                 const double* wKnots, const int* edgeFlags, const double* q, int* count, double* u,
                                 double* w);
/// Parameters where the distance from p to the curve is stationary (at most 30, merged).
int pm_curve__stationary_params(const double* curve, int segments, const double* knots, const double* p, int* count,
                                double* ts);
