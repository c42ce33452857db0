// A point on one Bezier patch: Newton projection of a 3-D point, and the pick of the highest
// patch point whose x and y lie within an aperture of a target (guided subdivision with
// predicted split points, pruning by boxes and separating lines, Newton steps in x and y, and
// a fall-back pass of plain halving). Nets follow the patch layout of PmBezierPatch.h.
#pragma once

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmPick.h"

/// Deepest level and most pieces of one guided pass.
inline constexpr int kPickMaxDepth = 60;
inline constexpr int kPickMaxPieces = 2000;

/// Newton projection of Q from start (u, w) (at most 10 steps, parameters clamped to [0, 1]):
/// out (u, w), the last evaluated point; returns its distance to Q.
double pm_bezier_patch__project_point(const double* p, int m, int n, const double* start, const double* q, double tol,
                                      double* uw, double* point);

/// The highest point of the patch within the record's aperture of its target in x and y and
/// within its z bounds: 1 with (u, w) in the rectangle's frame and the point; -1 none (outputs
/// untouched). m and n must be at least 2.
int pm_bezier_patch__pick(const double* p, int m, int n, const double* rect, const Pm_project_a_point& pick, double* uw,
                          double* point);

/// Newton in x and y from start (u, w) in the rectangle's frame towards target (x, y): 1 with
/// (u, w) and (target x, target y, patch z) when within tol; -1 failed.
int pm_bezier_patch__refine_pick(const double* p, int m, int n, const double* rect, const double* start,
                                 const double* target, double tol, double* uw, double* point);

/// As `pm_bezier_patch__subdivide_ranged` with split points predicted from the corner nearest
/// the pick target; stops at depth 60 or after 2000 pieces of one pick.
void pm_bezier_patch__subdivide_guided(PmPatchRangedTest test, const double* p, int m, int n, const double* rect);

/// The pick's piece test: 0 stop, 1 split u, 2 split w, 3 both.
int pm_bezier_patch__pick_piece_test(const double* net, int m, int n, const double* rect);

/// -1 when the x, y projection of the net cannot fold, 1 otherwise.
int pm_bezier_patch__fold_test_xy(const double* net, int m, int n);
