// The point of a multi-patch surface or of a piecewise curve nearest to a 3-D point, by branch
// and bound: box bounds per patch (segment), candidates nearest first, the squared distance as
// a Bezier function whose control values bound it, and the exact minimum from that function
// (the roots of its derivative on a segment, the patch pick on the gradient net of a patch).
// Patches and segments have at most 8 control points per direction.
#pragma once

/// Most control points per direction of the searches' distance functions.
inline constexpr int kNearestMaxOrder = 8;
/// Most results of `pm_bezier_patch__nearest_points_many`.
inline constexpr int kNearestManyRoom = 9;
/// Result of a search that could not get memory for its candidate list.
inline constexpr int kNearestNoMemory = -2;

/// Squared distance |P(u, w) - Q|^2 as an M x N scalar grid (M = 2m - 1, N = 2n - 1).
int pm_bezier_patch__distance_function(const double* net, int m, int n, const double* q, double* out);
/// Squared distance |P(t) - Q|^2 as N = 2n - 1 Bernstein values.
int pm_bezier__distance_function(const double* p, int n, const double* q, double* out);
/// Lower and upper bound of the squared distance from the control points' box: 1 candidate,
/// -1 when mode is set and limit^2 < lower (the many variant allows 1e-6 of slack).
int pm_nearest__patch_box_test(const double* net, int m, int n, const double* q, int mode, double limit, double* lower,
                               double* upper);
int pm_nearest__patch_box_test_many(const double* net, int m, int n, const double* q, int mode, double limit,
                                    double* lower, double* upper);
int pm_nearest__segment_box_test(const double* p, int n, const double* q, int mode, double limit, double* lower,
                                 double* upper);
/// Smallest and largest of count values.
void pm_values__min_max(const double* v, int count, double* lo, double* hi);

/// Nearest stationary point of the surface (npu x npw patches of m x n, w-patch index fastest;
/// u knots npu + 1, w knots npw + 1), within limit when mode is 1: 1 with (u, w) in knot
/// parameters and the point; -1 none or orders above 8 (outputs untouched); -2 no memory.
int pm_bezier_patch__nearest_point(const double* p, int m, int n, int npu, int npw, const double* uKnots,
                                   const double* wKnots, double tol, const double* q, int mode, double limit,
                                   double* uw, double* point);
/// The nearest stationary point of every candidate patch within the running bound: 1, 3 when
/// more than 9 existed (9 returned), -1 none, -2 no memory.
int pm_bezier_patch__nearest_points_many(const double* p, int m, int n, int npu, int npw, const double* uKnots,
                                         const double* wKnots, double tol, const double* q, int mode, double limit,
                                         int* count, double* uw, double* points);
/// Nearest point of the curve (ns segments of n points, knots ns + 1), within limit when mode
/// is 1: 1 with t and the point; -1 none (outputs untouched) or orders above 8; -2 no memory.
int pm_bezier__nearest_point(const double* p, int n, int ns, const double* knots, double tol, const double* q, int mode,
                             double limit, double* t, double* point);
/// As `pm_bezier__nearest_point` over the segments' interior minima only.
int pm_bezier__nearest_point_segments(const double* p, int n, int ns, const double* knots, double tol, const double* q,
                                      int mode, double limit, double* t, double* point);
