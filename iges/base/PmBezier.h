// igesconv's own copies of the kernel's procedural Bezier, matrix and vector routines. They stay
// inside the library (hidden namespace): the importer also links the kernel, whose routines
// carry the same names. Points are three doubles unless said otherwise; homogeneous points are
// (x*w, y*w, z*w, w); matrices are row-major and points are row vectors.
#pragma once

#include <vector>

#define IGESPM_HIDDEN __attribute__((visibility("hidden")))

namespace igespm IGESPM_HIDDEN {

/// The highest Bezier order the routines with fixed work buffers accept.
inline constexpr int kMaxOrder = 16;

void pm_bezier__point(const double* points, int n, double t, double out[3]);
/// Point and derivatives up to order k: k + 1 vectors of three doubles.
void pm_bezier__derivatives(const double* points, int n, double t, double* out, int k);
/// Point and derivatives up to order k in any dimension; orders above n - 1 give zero vectors.
void pm_bezier__derivatives_dim(const double* points, int n, int dim, double t, double* out, int k);
void pm_bezier__split(const double* points, int n, double t, double* left, double* right);
void pm_bezier__sub_curve(const double* points, int n, const double s[2], double* out);
/// de Casteljau in any dimension.
void pm_bezier__point_dim(const double* points, int n, int dim, double t, double* out);
void pm_bezier__split_dim(const double* points, int n, int dim, double t, double* left, double* right);

void pm_rbezier__point_homogeneous(const double* points, int n, double t, double out[4]);
void pm_rbezier__point(const double* points, int n, double t, double out[3]);
void pm_rbezier__derivatives(const double* points, int n, double t, double* out, int k);
void pm_rbezier__halve(const double* points, int n, double* first, double* second);

/// Inverse of the order x order Bernstein matrix sampled at k/(order - 1); null when the order
/// is outside 2..16 or the matrix cannot be inverted. Cached per order.
const double* pm_bezier__sample_matrix_inverse(int order);
/// Control points of the Bezier curve through n points at parameters i/(n - 1); false when
/// the order is not supported.
bool pm_bezier__interpolate_points(const double* points, int n, int dim, double* out);

// Patches: nu x nw points, point (a, b) at a * nw + b, each of dim doubles.
/// The point of a patch at (s, t); outside [0, 1] extrapolates.
void pm_bezier_patch__point(const double* points, int nu, int nw, int dim, double s, double t, double* out);
/// Point and partial derivatives up to (du, dw), order (a, b) at a * (dw + 1) + b; orders above
/// the degree give zero vectors.
void pm_bezier_patch__derivatives(const double* points, int nu, int nw, int dim, double s, double t, double* out,
                                  int du, int dw);
/// The same patch restricted to the rectangle (u0, w0) - (u1, w1).
void pm_bezier_patch__sub_patch(const double* points, int nu, int nw, int dim, const double rect[4], double* out);
/// Halves a patch at the middle of u (direction 0) or w (direction 1).
void pm_bezier_patch__halve(const double* points, int nu, int nw, int dim, int direction, double* first,
                            double* second);
/// The net of the m x n patch through a grid sampled at a/(m - 1), b/(n - 1); false when an
/// order is not supported.
bool pm_bezier_patch__interpolate_grid(const double* grid, int m, int n, int dim, double* out);
/// The box of an m x n grid of points: minimum x, y, z then maximum x, y, z.
void pm_points__bounding_box_grid(const double* points, int m, int n, double box[6]);

/// Signed area 1/2 * integral (x dy - y dx) of a plane Bezier segment of n points (two doubles
/// each), exact from the Bernstein products; positive counter-clockwise about the origin.
double pm_bezier__d2_calc_area(const double (*points)[2], int n);
/// Newton projection of target onto the curve from t0; -1 when it does not converge within tol
/// (or leaves [0, 1]), else 0 with the parameter, the point and its distance.
int pm_bezier__project_point(const double* points, int n, double t0, const double target[3], double tol, double* t,
                             double point[3], double* distance);
/// Nearest point of a multi-segment curve (ns segments of nc points, ns + 1 knots); only
/// points nearer than limit count when has_limit is set. -1 when none, else 1 with the curve
/// parameter (in knot values) and the point.
int pm_bezier__nearest_point_segments(const double* points, int nc, int ns, const double* knots, double tol,
                                      const double point[3], int has_limit, double limit, double* parameter,
                                      double out[3]);
/// Nearest interior point of a patch grid (npu x npw patches of nu x nw points, knots in each
/// direction); -1 when none is found (or none nearer than limit with has_limit), else 1 with
/// the global (u, w) and the point.
int pm_bezier_patch__nearest_point(const double* points, int nu, int nw, int npu, int npw, const double* uknots,
                                   const double* wknots, double tol, const double point[3], int has_limit, double limit,
                                   double uw[2], double out[3]);
/// Smooths the joints of a multi-segment curve: both tangents take the mean unit direction.
/// 0 on success, 1 (unchanged) below order 4, -3 (unchanged) when a tangent is shorter than
/// 1e-6.
int pm_bezier__smooth_joints(double* points, int nc, int ns, int termination);

/// A cubic segment record of the segment merging.
struct PmSegmentRecord {
    double points[12];
    double start = 0.0, end = 1.0;
    double error = 0.0;
    int startFree = 1, endFree = 1;
};
/// Merges neighbouring cubic records while the merged cubic stays within tol.
void pm_bezier__reduce_segments(std::vector<PmSegmentRecord>& records, double tol);

/// (n x n) times (n x m).
void pm_matrix__multiply_square(const double* a, int n, int m, const double* b, double* out);
/// Gauss-Jordan with partial pivoting; -1 when a pivot is at most tol, else 0.
int pm_matrix__invert(const double* m, int n, double tol, double* out);
/// (r x n) times (n x c).
void pm_matrix__multiply(const double* a, int r, int n, const double* b, int c, double* out);
void pm_matrix__transform_point(const double p[3], const double* m, double out[3]);
void pm_matrix__transform_vector(const double v[3], const double* m, double out[3]);
void pm_matrix__identity(double* m);

double pm_vector__distance(const double* a, const double* b);
void pm_vector__subtract(const double* a, const double* b, double* c);
double pm_vector__normalize(double* v);
double pm_vector__dot_product(const double* a, const double* b);
void pm_vector__cross_product(const double* a, const double* b, double* c);
void pm_vector__copy(const double* a, double* b);
double pm_vector__length(const double* v);
/// The angle between two 3-vectors in radians; 0 when either is (nearly) null.
double pm_vector__included_angle(const double* a, const double* b);
/// Signed angle from a to b in (-pi, pi]; 0 when either is null.
double pm_vector2__signed_angle(const double* a, const double* b);

/// ns + 1 knots from 0 to 1 for a curve of ns segments of nc points, chained by the ratio of the
/// legs at each joint; -10 when work memory is missing, else 0.
int pm_knots__from_control_points(const double* points, int nc, int ns, double* knots);

} // namespace igespm
