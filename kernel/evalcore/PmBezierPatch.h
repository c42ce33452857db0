// Tensor-product Bezier patches as plain arrays: evaluation with derivatives and normals,
// splitting, halving, reversing and transposing nets, parameter rectangles, the recursive
// subdivision drivers and the search for the smallest piece near a point.
//
// A net of orders m x n holds m rows (u) of n points (w), three doubles a point: point (i, j)
// is element i n + j. Row 0 is the edge u = 0, column 0 the edge w = 0. A patch set stores its
// npu x npw patches one after another with the u patch index outer. A parameter rectangle is
// u0, w0, u1, w1. Orders above 16 per direction or 256 points per net are refused with -1.
#pragma once

/// Largest order per direction.
inline constexpr int kPatchMaxOrder = 16;
/// Most points in one net.
inline constexpr int kPatchMaxPoints = 256;

/// Patch of the set holding (u, w): the u span is the first knot index i with u <= uknots[i]
/// (1 when that is 0, npu when none), likewise w. rect = that patch's rectangle, out = its
/// points. 0, or -1 for orders outside 1..16 or patch counts below 1.
int pm_bezier_patch__patch_at_param(const double* points, int nu, int nw, int npu, int npw, const double* uknots,
                                    const double* wknots, double u, double w, double* rect, double* out);
/// As `pm_bezier_patch__patch_at_param` with the net written transposed: nw rows of nu
/// points (u and w exchanged), for any orders.
int pm_bezier_patch__patch_at_param_transposed(const double* points, int nu, int nw, int npu, int npw,
                                               const double* uknots, const double* wknots, double u, double w,
                                               double* rect, double* out);
/// out = the net of the part of p over rect of its unit square. 0 or -1.
int pm_bezier_patch__sub_patch(const double* p, int m, int n, const double* rect, double* out);

/// Point at (u, w); the corners and edges u, w in {0, 1} come without arithmetic. 0 or -1.
int pm_bezier_patch__point(const double* p, int m, int n, double u, double w, double* out);
/// Derivative table: entry j (dw' + 1) + k holds the derivative of order j in u and k in w,
/// with du' = min(du, m - 1), dw' = min(dw, n - 1). 0, or -1 for orders or a table beyond
/// the limits ((dw' + 1) m at most 256).
int pm_bezier_patch__derivatives(const double* p, int m, int n, double u, double w, double* out, int du, int dw);
/// The mixed derivative of order ku in u and kw in w. 0 or -1.
int pm_bezier_patch__partial_derivative(const double* p, int m, int n, double u, double w, double* out, int ku, int kw);
/// 1 with the unit normal (the next derivative stands in at a collapsed edge), -1 when none
/// can be formed (out untouched).
int pm_bezier_patch__unit_normal(const double* p, int m, int n, double u, double w, double* out);
/// Each point mapped by the row-ordered 4x4 matrix under the row-vector rule; out may be p.
void pm_points__transform_grid(const double* p, int m, int n, const double* matrix, double* out);
/// The nets of [0, t] and [t, 1] in u or in w; either output may be p. 0 or -1.
int pm_bezier_patch__split_u(const double* p, int m, int n, double t, double* low, double* high);
int pm_bezier_patch__split_w(const double* p, int m, int n, double t, double* low, double* high);
/// Split at 1/2 (closed form for order 4); outputs distinct from p. 0 or -1.
int pm_bezier_patch__halve_u(const double* p, int m, int n, double* low, double* high);
int pm_bezier_patch__halve_w(const double* p, int m, int n, double* low, double* high);
/// Rows or columns in reverse order; out distinct from p.
void pm_bezier_patch__reverse_u(const double* p, int m, int n, double* out);
void pm_bezier_patch__reverse_w(const double* p, int m, int n, double* out);
/// The n x m net with u and w exchanged; out distinct from p.
void pm_bezier_patch__transpose(const double* p, int m, int n, double* out);
/// Scalar grids (one double per entry) split at 1/2. 0 or -1.
int pm_scalar_grid__halve_u(const double* s, int m, int n, double* low, double* high);
int pm_scalar_grid__halve_w(const double* s, int m, int n, double* low, double* high);

void pm_param_rect__halve_u(const double* r, double* low, double* high);
void pm_param_rect__halve_w(const double* r, double* low, double* high);
void pm_param_rect__split_u(const double* r, double t, double* low, double* high);
void pm_param_rect__split_w(const double* r, double t, double* low, double* high);

/// Subdivision test: 0 stops at this net; bit 1 asks for a split in u, bit 2 in w.
using PmPatchTest = int (*)(const double* net, int m, int n);
using PmPatchRangedTest = int (*)(const double* net, int m, int n, const double* rect);

/// Calls test on p and on every half it asks for. 0, or -1 when the orders are refused or
/// work space for a split could not be had (the rest of the subdivision still runs).
int pm_bezier_patch__subdivide(PmPatchTest test, const double* p, int m, int n);
/// As `pm_bezier_patch__subdivide` with the rectangles, the higher half (by the z of its first
/// control point) first, the depth counter and the cancel flag: a raised flag stops every
/// level at once and leaves the counter at 0. 0, or -1 for refused orders.
int pm_bezier_patch__subdivide_ranged(PmPatchRangedTest test, const double* p, int m, int n, const double* rect);
/// The depth counter of the ranged subdivision (levels whose test asked for a split).
int& pm_bezier_patch__depth();
/// The smallest piece (all extents within tol) nearest the point: 1 with its box and
/// rectangle, -1 when no piece comes within tol.
int pm_bezier_patch__cross_area_with_point(const double* p, int m, int n, const double* rect, const double* point,
                                           double tol, double* box, double* outRect);
