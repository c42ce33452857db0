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
int pm_bezier__reduce_segments(double tol, const double* p, int segments, const double* knots,
                               double** pointsOut, int* countOut, double** knotsOut);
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
void pm_knots__merge(const double* a, int m, const double* b, int k, double tol, double* out,
                     int* outCount);
/// q(s) = p(t) with t running over [a0, a1] as s runs over [b0, b1]; at most 8 coefficients.
int pm_power__remap(const double* c, int count, const double* a, const double* b, double* out);
/// Flags (malloc'ed, caller frees) of the segments that can hold the nearest point to q:
/// 0, or -10 with a null array when memory runs out.
int pm_bezier__prune_segments(const double* p, int n, int count, const double* q, double tol,
                              int** flags);
/// Evaluation callback: point and first derivative (out, 6 doubles) at t.
using PmCurveEvaluate = int (*)(const double* data, int count, double t, double* out, int order);
/// Newton projection through the callback from t: 1 with t, point and distance when within
/// tol, -1 otherwise (at most 10 steps).
int pm_curve__project_point_newton(PmCurveEvaluate f, const double* data, int count, double tStart,
                                   const double* target, double tol, double* t, double* point,
                                   double* dist);
