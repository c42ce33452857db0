// Queries on one rational Bezier segment in homogeneous form (x w, y w, z w, w; at most 16
// points): the pick along the view z axis, the fence test of a planar segment, the search for a
// point on the segment, tangent lines from a point; and the pair services built on them: the
// crossings of two segments and the test whether two segments overlap along a stretch. The
// searches keep their state in statics and are not re-entrant.
#pragma once

#include "kernel/evalcore/PmPick.h"

/// Record of one segment handed to the crossing search: points, count, and the piece's
/// parameter interval within the segment (callers pass (0, 1)).
struct PmRCurveRecord {
    const double* points = nullptr;
    int count = 0;
    const double* interval = nullptr;
};

/// The hit of the pick ray (the view z axis through the origin after m) with the largest view
/// z within the record's aperture and depth limits: 1 with its parameter and the point mapped
/// back by v; -1 none (outputs untouched).
int pm_rbezier__project_point_at_workc(const double* h, int n, const double* interval, const Pm_project_a_point* pick,
                                       double* t, double* point, const double* m, const double* v);
/// Newton steps in view x and y towards target from the global parameter start: 1 with t and
/// (target, z) within the aperture; -1 failed.
int pm_rbezier__refine_at_workc(const double* h, int n, const double* interval, double start, const double* target,
                                double aperture, double* t, double* point);
/// Planar segment (X w, Y w, w) against the rectangle: 1 inside, -1 outside, 0 crossing.
int pm_rbezier__fence_check(const double* h, int n, const double* rect, double tol);
/// A parameter where the segment passes within tol of q: 1 with t and the foot, -1 none.
int pm_rbezier__find_point_on_curve(const double* h, int n, const double* q, double tol, double* t, double* foot);
/// Newton search of the tangent point from p started at t (scales s0 for the derivative, s1
/// for the offset): 0 tangent point, 3 converged where the line from p does not touch; -1 a
/// vanishing derivative, -2 oscillation, -3 too many steps.
int pm_rbezier__refine_tangent_from_point(const double* h, int n, const double* p, double t, const double* scales,
                                          double* point, double* tangent, double* tOut, double* sine);
/// Every tangent point from p (starts i/7): 0, or 5 when 29 were stored.
int pm_rbezier__tangents_from_point(const double* h, int n, const double* p, const double* scales, int* count,
                                    double* points, double* tangents, double* ts, double* sines);

/// Crossings of two segments into arrays of 30: 0; 3 when the table filled; -5 when it filled
/// from one small region (both parameter spreads below 0.05). secondTolerance is not read.
int pm_rbezier__intersect_curve(const PmRCurveRecord& a, const PmRCurveRecord& b, double tol, double secondTolerance,
                                int* count, double* points, double* tsA, double* tsB, double* pointsA, double* pointsB);
/// 1 when the segments overlap along a stretch (judged from their ends), else 0.
int pm_rbezier__overlap_from_ends(const PmRCurveRecord& a, const PmRCurveRecord& b, double tol, const double* boxA,
                                  const double* boxB);

/// Crossings of two piecewise rational curves (segments of n homogeneous points, knots
/// segments + 1): pairs overlapping along a stretch are skipped (overlap set to 1), the others
/// intersected within tolA; crossings within tolA of a stored one merged (the closer pair
/// kept). 0; 3 with 32 crossings; or the negative status of a segment search.
int pm_rbezier__intersect_curves(const double* hA, int nA, int segmentsA, const double* knotsA, const double* hB,
                                 int nB, int segmentsB, const double* knotsB, double tolA, double tolB, int* count,
                                 double* points, double* tsA, double* tsB, int* overlap);
