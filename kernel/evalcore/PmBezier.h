// Evaluation of one Bezier curve given as a plain array of control points: points and
// derivatives by de Casteljau's scheme, splitting, sub-curves, degree elevation, control
// polygon boxes and the planarity test. A curve of order n has n control points of three
// doubles (2-D twins two, scalar twins one). Evaluation, derivatives and splitting work in
// stack tables of 16 points a level: larger orders are refused with -1 and nothing written.
// t = 0 and t = 1 return the end points without arithmetic, bit for bit.
#pragma once

/// Largest order the de Casteljau tables hold.
inline constexpr int kBezierMaxOrder = 16;

/// out = C(t) (three doubles); n = 1 gives P0 for every t. 0, or -1 for an order outside 1..16.
int pm_bezier__point(const double* p, int n, double t, double* out);
/// 2-D twin of `pm_bezier__point`.
int pm_bezier2d__point(const double* p, int n, double t, double* out);
/// out[0..k] = C(t) and its derivatives of orders 1..k (three doubles each), 0 <= k < n.
/// 0, or -1 (nothing written) for an order outside 1..16 or k outside 0..n-1.
int pm_bezier__derivatives(const double* p, int n, double t, double* out, int k);
/// Scalar twin of `pm_bezier__derivatives` on n coefficients, k + 1 doubles out.
int pm_bezier1d__derivatives(const double* c, int n, double t, double* out, int k);
/// out = the k-th derivative alone. 0, or -1 (nothing written) for an order outside 2..16 or k
/// outside 0..n-1.
int pm_bezier__derivative_at(const double* p, int n, double t, double* out, int k);

/// left, right = the pieces on [0, t] and [t, 1], each reparametrised to [0, 1] (n points each,
/// not overlapping p); t outside [0, 1] extrapolates. 0, or -1 for an order outside 1..16.
int pm_bezier__split(const double* p, int n, double t, double* left, double* right);
/// `pm_bezier__split` at 1/2 with averages.
int pm_bezier__halve(const double* p, int n, double* left, double* right);
/// 2-D twin of `pm_bezier__split`.
int pm_bezier2d__split(const double* p, int n, double t, double* left, double* right);
/// out = the piece between s[0] and s[1] reparametrised to [0, 1]; outside [0, 1]
/// extrapolates. 0, or -1 for an order outside 1..16.
int pm_bezier__sub_curve(const double* p, int n, const double* s, double* out);
/// 2-D twin of `pm_bezier__sub_curve`.
int pm_bezier2d__sub_curve(const double* p, int n, const double* s, double* out);
/// out = n + 1 control points of the same curve.
void pm_bezier__elevate_degree(const double* p, int n, double* out);
/// Scalar twin of `pm_bezier__elevate_degree`.
void pm_bezier1d__elevate_degree(const double* c, int n, double* out);

/// 3-D box of n points (n >= 1).
void pm_points__bounding_box(const double* p, int n, double* box);
/// 2-D box (xmin, ymin, xmax, ymax) of n 2-D points (n >= 1).
void pm_points2d__bounding_box(const double* p, int n, double* box);
/// Each point as (x, y, z, 1) times the 4x4 row-vector transform M; returns 0.
int pm_points__transform(const double* p, int n, const double* m, double* out);
/// Planarity test of a control polygon: 1 with a unit normal when the points lie in one plane,
/// 0 with a zero normal when not; collinear = 1 when every point lies on the chord line.
int pm_points__plane_normal(const double* p, int n, int* collinear, double* normal);
