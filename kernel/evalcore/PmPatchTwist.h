// Whole patch sets laid out as grids (patch (i, j) stored at i npw + j, point (r, c) of a patch
// at r nw + c): twist matching at the patch corners and along open edges, the continuity
// checks across the joints and the check for too short knot intervals.
#pragma once

/// Result of the twist matching at a degenerate corner or edge.
inline constexpr int kTwistDegenerate = -5;

/// Makes the handles across every joint of a bicubic set (4 x 4 points a patch) collinear in the ratio of the knot
/// intervals and gives the four patches at each corner one common twist: 0, or -5 at the first
/// degenerate corner or edge (the changes made up to there stay).
int pm_bezier_patch__match_twist(double* points, const double* uKnots, const double* wKnots, const int* closed,
                                 const int* navel, int npu, int npw);
/// The twist matching without knots: the same corners, edges and common twists, the
/// neighbour points left where they are.
int pm_bezier_patch__match_twist_uniform(double* points, const int* closed, const int* navel, int npu, int npw);
/// Continuity across the joints: 0; -1 a gap (or a closure switch other than 0 or 1); -2 a
/// kink; -3 a jump of the handle ratio (not tested with skipRatio). Mode 2 stops at the first
/// failure, otherwise the last one found decides.
int pm_bezier_patch__check_connection(const double* points, int nu, int nw, int npu, int npw, const int* closed,
                                      int mode, int skipRatio);
/// As above; at the first failure `where` receives the point of the earlier patch there.
int pm_bezier_patch__check_connection_at(const double* points, int nu, int nw, int npu, int npw, const int* closed,
                                         int mode, int skipRatio, double* where);
/// 0, or -1 when a knot interval is shorter than 1e-6.
int pm_bezier_patch__check_micro_knots(int npu, int npw, const double* uKnots, const double* wKnots);

// Patch-set utilities (sets of npu x npw patches of nu x nw points, patch (i, j) at i npw + j).

/// Point of the set at global (u, w): the first patch row whose end knot is at or beyond u
/// (the last when none is), local parameter 0 in an interval of at most 1e-6; returns 1.
int pm_bezier_patch_set__point(const double* points, int nu, int nw, int npu, int npw, const double* uKnots,
                               const double* wKnots, double u, double w, double* out);
/// Knot vectors from estimated arc lengths (chord plus control-polygon length of the columns
/// of each patch row, the rows of each patch column), each running from 0 to 1. 0, or -10.
int pm_bezier_patch__chord_knots(const double* points, int nu, int nw, int npu, int npw, double* uKnots,
                                 double* wKnots);
/// The same from the control-polygon lengths alone.
int pm_bezier_patch__polygon_knots(const double* points, int nu, int nw, int npu, int npw, double* uKnots,
                                   double* wKnots);
/// Makes the coincident corner points at every inner corner of a bicubic set the mean of the
/// four, and the two coincident points at each joint of the open boundaries their mean.
void pm_bezier_patch__average_joints(double* points, int npu, int npw);
/// Joins every inner joint (and the closing one of a closed direction), u joints first, with
/// `pm_bezier_patch__join_boundaries` in the given mode.
void pm_bezier_patch__join_all_boundaries(double* points, int nu, int nw, int npu, int npw, const int* closed,
                                          int mode);

/// How the handles across a joint compare: whether each side's handle lengths are the same all
/// along the joint, the ratio of the second side's lengths to the first's, and the side to
/// rescale (0 the first, 1 the second).
struct PmJointRatio {
    int firstConstant = 0;
    int secondConstant = 0;
    double ratio = 1.0;
    int rescale = 1;
};
/// Compares the handles across the joint of two nets of m x n points: A's edge u = 1 with B's
/// edge u = 0 (direction 0), or A's w = 1 with B's w = 0 (other directions). -1 when every pair
/// of handles has equal lengths (within 1e-6) and no angle between their x-y projections
/// (within 1e-6 rad); -2 for nets smaller than 2 x 2 or a handle of length 1e-6 or less;
/// otherwise 0 with the comparison: a side is constant when its lengths stay within 1e-6 of
/// the first, the ratio is that of the mean lengths, and a varying side is rescaled before a
/// constant one (the second when both are alike).
int pm_bezier_patch__joint_ratio(const double* a, const double* b, int m, int n, int direction, PmJointRatio* out);
/// The same deciding by variances (threshold 1e-16): a side is constant when the variance of
/// its lengths is at most that, -1 when the variance of the per-handle ratios is (and no
/// projected angle exceeds 1e-6 rad), and the side of larger variance is rescaled.
int pm_bezier_patch__joint_ratio_by_variance(const double* a, const double* b, int m, int n, int direction,
                                             PmJointRatio* out);

/// The n x n matrix (row by row) turning power coefficients into Bezier control points: the
/// inverse of the power matrix (pivot tolerance 1e-6), entries below 1e-6 cleared after the
/// first row. 0, or -1 for n outside 1..16 or a matrix that does not invert.
int pm_bezier__power_to_bernstein_matrix(int n, double* out);
/// The net over rect (u0, w0, u1, w1) of the patch with power coefficients a (m rows along u
/// of n points along w): 0, or -1 for orders outside 1..8.
int pm_bezier_patch__sub_patch_from_power(const double* a, int m, int n, const double* rect, double* out);
/// The power coefficients of the same patch in a new parameter rectangle: the old rectangle's
/// u range taken over by the new one's, then the w range. 0, or -1 for orders outside 1..8.
int pm_power_patch__remap(const double* a, int m, int n, const double* oldRect, const double* newRect, double* out);
