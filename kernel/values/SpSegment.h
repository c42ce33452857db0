// Segment and small linear-algebra routines of the display-polygon code, on double triples.
#pragma once

#include "kernel/KqExport.h"

/// Angle in [0, pi] between a and b; 0 when |a|^2 |b|^2 <= 1e-12.
KQ_EXPORT double sp_vector__angle(const double* a, const double* b);
/// out = s a + t b.
KQ_EXPORT void sp_vector__combine(const double* a, double s, const double* b, double t, double* out);
/// Nearest point of segment p1-p2 to q: 1 with the point, -1 when rejected (q on p1, or
/// farther than limit when limited is not 0).
KQ_EXPORT int sp_segment__nearest_point(const double* p1, const double* p2, const double* q, int limited, double limit,
                                        double* out);
/// Solves a (n x n, row by row, destroyed) x = rhs (n x m, row by row) in place by
/// Gauss-Jordan with row pivoting: 0, or -1 when a pivot is not above tol.
[[nodiscard]] KQ_EXPORT int sp_linear__solve(double* a, int n, double tol, double* rhs, int m);
/// Closest points of segments p1-p2 and p3-p4: 1 with the points, -1 for parallel segments
/// or closest points beyond an end.
KQ_EXPORT int sp_segment__closest_points(const double* p1, const double* p2, const double* p3, const double* p4,
                                         double* outA, double* outB);
