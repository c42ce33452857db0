// Recursive halving of one Bezier curve driven by a caller's test, and the planar queries
// that run on it: crossings with axis lines, the angle swept around a point, the fence test
// and the pick test. The queries keep their working values in the core's state and are not
// re-entrant. Orders up to 16 (3-D) and 24 (2-D); halving stops at depth 64 whatever the test
// says, so a tolerance of 0 or NaN cannot recurse without end.
#pragma once

#include "kernel/evalcore/PmPick.h"

/// Deepest halving of the drivers.
inline constexpr int kCurveMaxDepth = 64;

using PmCurveTest = int (*)(const double* piece, int n, int depth);
using PmCurve2dTest = int (*)(const double* piece, int n);
using PmCurveRangedTest = int (*)(const double* piece, int n, const double* interval);

/// Calls test on the curve (depth 0) and on both halves of every piece it asks to split.
/// 0, or -1 for an order outside 1..16.
int pm_bezier__subdivide(PmCurveTest test, const double* p, int n);
/// 2-D twin (orders up to 24).
int pm_bezier2d__subdivide(PmCurve2dTest test, const double* p, int n);
/// As `pm_bezier__subdivide` with each piece's parameter interval.
int pm_bezier__subdivide_ranged(PmCurveRangedTest test, const double* p, int n, const double* interval);
/// The depth counter of the 3-D driver (0 outside any run).
int pm_bezier__subdivide_depth();

/// One box of a crossing piece (xmin, ymin, xmax, ymax); the caller frees every node with free().
struct PmCrossingNode {
    PmCrossingNode* next;
    double box[4];
};
/// Pieces of the curve within tol of the line y = c (x = c), highest parameter first.
PmCrossingNode* pm_bezier2d__cross_with_horizontal(const double* p, int n, double c, double tol);
PmCrossingNode* pm_bezier2d__cross_with_vertical(const double* p, int n, double c, double tol);
/// Signed angle the curve sweeps around q; onCurve = 0 when q lies on it within tol, else 1.
double pm_bezier2d__angle_around_point(const double* p, int n, const double* q, double tol, int* onCurve);
/// 1 the curve lies inside the rectangle (xmin, ymin, xmax, ymax), -1 outside, 0 crossing.
int pm_bezier2d__fence_check(const double* p, int n, const double* rect, double tol);
/// 1 when the curve passes through the pick rectangle, -1 when not.
int pm_bezier2d__pick(const double* p, int n, const double* rect, double tol);

/// The curve seen along the view: p transformed by the row-ordered view matrix m, the piece
/// nearest the pick ray (the view z axis through the origin) with the largest view z: 1 with
/// its parameter and view point, -1 when nothing lies within the aperture.
int pm_bezier__project_point_at_workc(const double* p, int n, const double* interval, const Pm_project_a_point* pick,
                                      double* t, double* point, const double* m);
/// Newton search in view x and y for the point of the piece over interval nearest target:
/// 1 with the global parameter and (target x, target y, z), -1 otherwise.
int pm_bezier__project_point_xy(const double* p, int n, const double* interval, double tStart, const double* target,
                                double tol, double* t, double* point);
/// The point of the curve within tol of target found by subdivision and Newton steps: 1 with
/// its parameter and point, -1 (outputs untouched) when none.
int pm_bezier__project_point_by_subdivision(const double* p, int n, const double* target, double tol, double* t,
                                            double* point);
