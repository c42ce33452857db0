// Editing and inspecting piecewise cubic curves held as plain arrays: merging adjacent cubic
// segments within a tolerance (and the segment reduction built on it), smoothing the joints,
// knot utilities, re-parametrising a power-basis polynomial, pruning segments that cannot hold
// a nearest point, and a Newton projection through an evaluation callback.
#pragma once

/// One cubic segment of a merge list: its points, its parameter interval, the deviation its
/// merges accumulated and whether it may still merge with its neighbours.
struct PmMergeRecord {
    double points[12];
    double t0;
    double t1;
    double deviation;
    int mergePrevious;
    int mergeNext;
};

struct PmSegmentNode {
    PmMergeRecord* record;
    PmSegmentNode* next;
};

/// Merges neighbouring segments of the list in place while every merged cubic stays within
/// tol of what it replaces (deviations accumulate).
void pm_bezier__merge_segments(PmSegmentNode* head, double tol);
/// Frees every node and record of a list.
void pm_segment_list__free(PmSegmentNode* head);
/// Fewer cubic segments within tol: new malloc'ed point (12 per segment) and knot arrays
/// that the caller frees; count 0 and null arrays on failure. Returns 0, or -10 when memory
/// runs out.
int pm_bezier__reduce_segments(double tol, const double* p, int segments, const double* knots, double** pointsOut,
                               int* countOut, double** knotsOut);
/// Joint tangents made equal (the mean direction, handle lengths kept): 0; 1 for segments of
/// three points or fewer; -3 for a handle shorter than 1e-6 (curve unchanged).
int pm_bezier__smooth_joints(double* p, int n, int count, int closed);
/// Knots mapped onto [0, 1]; returns knots.
double* pm_knots__normalize(double* knots, int count);
/// Local parameter of x in the segment whose interval holds it (1 at or beyond the last
/// knot; below the first knot out is not written).
void pm_knots__local_parameter(double x, const double* knots, int count, double* out);
/// The union of two increasing knot lists, entries within tol taken once; outCount receives
/// the number of intervals.
void pm_knots__merge(const double* a, int m, const double* b, int k, double tol, double* out, int* outCount);
/// q(s) = p(t) with t running over [a0, a1] as s runs over [b0, b1]; at most 8 coefficients.
int pm_power__remap(const double* c, int count, const double* a, const double* b, double* out);
/// Flags (malloc'ed, caller frees) of the segments that can hold the nearest point to q:
/// 0, or -10 with a null array when memory runs out.
int pm_bezier__prune_segments(const double* p, int n, int count, const double* q, double tol, int** flags);
/// Evaluation callback: point and first derivative (out, 6 doubles) at t.
using PmCurveEvaluate = int (*)(const double* data, int count, double t, double* out, int order);
/// Newton projection through the callback from t: 1 with t, point and distance when within
/// tol, -1 otherwise (at most 10 steps).
int pm_curve__project_point_newton(PmCurveEvaluate f, const double* data, int count, double tStart,
                                   const double* target, double tol, double* t, double* point, double* dist);

/// Turns the handles at the joint whose knot lies within 1e-6 of x to direction dir (turned
/// round when it points against the current handle), keeping their lengths: 0; 1 for segments
/// of three points or fewer; -1 no such knot; -11 a handle or the reference shorter than 1e-6
/// (curve unchanged).
int pm_bezier__set_tangent_at_knot(double* p, const double* knots, int n, int count, int closed, double x,
                                   const double* dir);
/// Replaces the end points and recomputes the knots from the control legs: 0; -1 for a closed
/// curve; -2 when a new end lies within 1e-6 of its neighbouring control point.
int pm_bezier__set_end_points(double* p, double* knots, int n, int count, int closed, const double* start,
                              const double* end);

/// Callbacks of the overlap checks: a point of a curve at t; whether a point lies on a curve
/// within tol (1 with its parameter and the curve point).
using PmOverlapEvaluate = int (*)(const double* points, int count, double t, double* out);
using PmOverlapOnCurve = int (*)(const double* points, int count, const double* q, double tol, double* t, double* foot);
struct PmOverlapCurves {
    PmOverlapEvaluate evaluate;
    PmOverlapOnCurve onCurve;
    const double* a;
    int countA;
    const double* b;
    int countB;
};
/// Overlap of two curves that share an end: p1 and p2 their far ends, c A's parameter at the
/// shared end; the boxes (six doubles) of A and B. 1 overlap, 0 not.
int pm_overlap__check_from_shared_end(const PmOverlapCurves& r, const double* p1, const double* p2, double c,
                                      double tol, const double* boxA, const double* boxB);
/// Overlap judged from the four end points. 1 overlap, 0 not.
int pm_overlap__check_ends(const PmOverlapCurves& r, const double* startA, const double* startB, const double* endA,
                           const double* endB, double tol);
/// out(i, j) = a_i - b_j row by row; returns 0.
int pm_points__difference_grid(const double* a, int m, const double* b, int k, double* out);
