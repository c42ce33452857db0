// Real roots of Bernstein polynomials and the intersection searches of Bezier curves with
// patches and with each other: recursive subdivision pruned by control-point boxes, Newton
// refinement of small or flat pairs, near-duplicates merged into a table of 30 results.
#pragma once

/// Rows of a search's result table.
inline constexpr int kIntersectTableSize = 30;
/// Deepest subdivision of a search; pairs still undecided there are refined as they are.
inline constexpr int kIntersectMaxDepth = 40;

/// A curve (count control points, at most 16) and its parameter interval within the curve
/// handed to the search (callers pass (0, 1)).
struct PmCurveRecord {
    const double* points = nullptr;
    int count = 0;
    const double* interval = nullptr;
};

/// A patch (m x n net, each at most 16) and its parameter rectangle u0, w0, u1, w1 within the
/// patch handed to the search (callers pass (0, 0, 1, 1)).
struct PmPatchRecord {
    const double* points = nullptr;
    int m = 0;
    int n = 0;
    const double* rect = nullptr;
};

/// Newton root of the Bernstein function c (n coefficients) in range (a, b): 1 with t and its
/// value, or -1 (no sign change or no convergence below tol).
int pm_bezier1d__newton_root(const double* c, int n, const double* range, double tol, double* t, double* value);
/// The breakpoint list of c: 0, the roots of c and its derivatives found in [0, 1], and 1, with
/// the function values, at most capacity entries; count 0 when memory runs out.
int pm_bezier1d__breakpoints(const double* c, int n, double tol, int capacity, double* ts, double* values, int* count);
/// The roots of c in [0, 1] (each once, at most capacity) with their values.
int pm_polynomial__real_roots(const double* c, int n, int capacity, double* ts, double* values, int* count);

/// Halvings after which the control polygon lies within tol (> 0) of the curve; pieces =
/// 2^(levels + 1).
int pm_bezier__flatness_depth(const double* p, int n, double tol, int* levels, int* pieces);
/// -1 when the curve piece P (box boxA) cannot meet boxB within tol (by boxes up to the depth
/// limit, by the chord beyond it), 1 when it may.
int pm_bezier__box_chord_test(const double* boxA, const double* p, int n, double tol, const double* boxB, int depth,
                              int limit);
/// 0 when either piece is small; else 1 (A still curved) + 4 (B still curved).
int pm_bezier__curve_split_flags(const double* a, int nA, const double* b, int nB, double tol, const double* boxA,
                                 const double* boxB);
/// 0 when the patch piece or the curve piece is small; else 1 (halve in u) and/or 2 (in w)
/// plus 4 (halve the curve).
int pm_bezier__patch_split_flags(const double* c, int nc, const double* s, int m, int n, double size,
                                 const double* boxC, const double* boxS);

/// 0 when the curve points at t = 0, 1/4, 1/2, 3/4 lie on the patch within tol, else -1.
int pm_bezier__lies_on_patch(const PmCurveRecord& curve, const PmPatchRecord& patch, double tol);

/// Crossings of a curve and a patch into the caller's arrays of 30 (points, t, u, w, patch
/// points, curve points): 0, or -10 when the table filled. secondTolerance is not read.
int pm_bezier__intersect_patch(const PmCurveRecord& curve, const PmPatchRecord& patch, double tol,
                               double secondTolerance, int* count, double* points, double* ts, double* us, double* ws,
                               double* patchPoints, double* curvePoints);

/// Crossings and touching approaches of two curves into the caller's arrays of 30: 0; 3 when
/// the table filled; -5 when it filled from one small region (both parameter spreads below
/// 0.05). secondTolerance is not read.
int pm_bezier__intersect_curve(const PmCurveRecord& a, const PmCurveRecord& b, double tol, double secondTolerance,
                               int* count, double* points, double* tsA, double* tsB, double* pointsA, double* pointsB);
/// The curve/curve search without results 3 and -5; returns 0.
int pm_bezier__intersect_curve_unchecked(const PmCurveRecord& a, const PmCurveRecord& b, double tol, int* count,
                                         double* points, double* tsA, double* tsB, double* pointsA, double* pointsB);

/// Removes near-duplicate curve/patch results (closer than tol on every axis), keeping of each
/// pair the one whose curve and patch points lie closer, and compacts the arrays. 0, or -1 for
/// more than 30 results.
int pm_bezier__intersect_patch_dedupe(double tol, int* count, double* points, double* ts, double* us, double* ws,
                                      double* patchPoints, double* curvePoints);

/// 1 when the curves overlap along a stretch, judged from their end points, 0 when not.
int pm_bezier__overlap_from_ends(const double* a, int nA, const double* b, int nB, double tol, const double* boxA,
                                 const double* boxB);
