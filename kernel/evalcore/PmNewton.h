// Newton refiners: from a start guess found by subdivision, pull the parameters onto the
// exact crossing or closest approach of two elements. Control points are arrays of 3-D points
// (homogeneous 4-D points where a rational flag is set); ranges are [lo, hi]; every variable
// is clamped into its range after each step. Results come through out-pointers and a status;
// all state lives in locals.
#pragma once

/// Most entries of an iteration history.
inline constexpr int kNewtonHistory = 25;
/// Step cap of the refiners that have no step limit of their own.
inline constexpr int kNewtonStepCap = 100;

/// Normal mode: x unchanged; fine mode: x / 25, at least 1e-6.
double pm_tolerance__fine_scaled(double x);
/// Sets the fine-mode switch (0 normal). Set it only while no intersection runs.
void pm_tolerance__set_fine_mode(int on);

/// Iterated Aitken delta-squared extrapolation of the history x[0..k-1] (k at most 30):
/// out = the extrapolated limit, or the last entry when there is too little history.
int pm_newton__accelerate(const double* x, int k, double& out);

/// Curve C(t) against patch S(u, w) (orders m x n) from start (u, w, t): params = the last
/// Newton (u, w, t); patch point, curve point and their midpoint at the accelerated values;
/// dist2 = their squared distance. 0 met (dist2 < 1e-12); 4 / 5 close (below the fine-scaled
/// 0.01) at the curve's end (t > 0.99) / start (t < 0.01); 3 otherwise; -1 singular (nothing
/// written).
int pm_newton__curve_patch(int rational, const double* patch, int m, int n, const double* uRange, const double* wRange,
                           const double* curve, int count, const double* tRange, const double* start, double* mid,
                           double* params, double* patchPoint, double* curvePoint, double* dist2);

/// Foot of P on the patch from start (u, w) in [0, 1]^2: 0, or 999 for a singular Hessian
/// (nothing written).
int pm_newton__point_patch(const double* patch, int m, int n, const double* point, const double* start,
                           double* patchPoint, double* params, double* dist2);

/// Closest approach of C1(s) and C2(t) from start (s, t): 0 (distance at most 1e-8), 3
/// (farther), -1 singular (nothing written).
int pm_newton__curve_curve(int rational, const double* c1, int n1, const double* r1, const double* c2, int n2,
                           const double* r2, const double* start, double* p1, double* p2, double* params, double* dist);

/// Crossing of C1(s) and C2(t) from start (s, t) by Gauss-Newton steps on C1(s) - C2(t) = 0:
/// unlike `pm_newton__curve_curve` it only goes downhill in the distance, so it never stops
/// at a saddle between two crossings. Same results and statuses.
int pm_newton__curve_curve_crossing(int rational, const double* c1, int n1, const double* r1, const double* c2, int n2,
                                    const double* r2, const double* start, double* p1, double* p2, double* params,
                                    double* dist);

/// As `pm_newton__curve_curve` without acceleration: -2 after more than 10 oscillations, -3
/// after 31 steps.
int pm_newton__curve_curve_plain(const int* rational, const double* c1, int n1, const double* r1, const double* c2,
                                 int n2, const double* r2, const double* start, double* p1, double* p2, double* params,
                                 double* dist);

/// Patch against the line A + t (B - A) from start (u, w, t): 0 met (below 1e-8), -2 apart or
/// oscillating, -1 singular.
int pm_newton__line_patch(const double* patch, int m, int n, const double* uRange, const double* wRange,
                          const double* a, const double* b, const double* tRange, const double* start, double* mid,
                          double* params, double* patchPoint, double* linePoint);

/// Patch against the segment A-B, alternating a foot on the segment and a Gauss-Newton step
/// on the patch: 0 (success point written), -3 apart (over 1e-6), -5 singular, -999
/// oscillating (nothing written).
int pm_newton__segment_patch(const double* patch, int m, int n, const double* uRange, const double* wRange,
                             const double* a, const double* b, const double* tRange, const double* start,
                             double* success, double* params, double* patchPoint, double* segmentPoint);

/// A point of two patches on the plane N.X = N.Q from start (u1, w1, u2, w2): 0, -3 apart
/// (over 1e-6), -5 both steps singular, -10 no target point or oscillating.
int pm_newton__patch_patch_plane(const double* patch1, int m1, int n1, const double* u1Range, const double* w1Range,
                                 const double* patch2, int m2, int n2, const double* u2Range, const double* w2Range,
                                 const double* q, const double* normal, const double* start, double* p1, double* p2,
                                 double* params, double* dist);

/// Where the curve meets z = 0 or comes nearest to it, from start t: 0 (|z| at most 1e-8), 3,
/// -1 flat, -2 oscillating or over the step cap.
int pm_newton__curve_plane_z(int rational, const double* curve, int count, const double* tRange, double start,
                             double* point, double* t, double* z);

/// Where the elevation of the curve point seen from the origin is stationary: 0, -1 singular
/// or not met, -2 oscillating or over the step cap, -3 a flat curve.
int pm_newton__curve_view_extremum(const double* curve, int count, const double* tRange, double start, double* point,
                                   double* t);
