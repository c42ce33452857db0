// Two ellipses in space: their crossing points or, where they do not cross, the pairs of
// points at which the distance between them is stationary. An ellipse is its centre, its
// radii (a along its own x axis, then b), its normal and the turn w of its x axis about the
// normal. Each routine returns 0.
#pragma once

/// Crossings (up to 4: points x, polar angles t1, t2 on each ellipse) or stationary pairs (up
/// to 16: dist, points p1, p2, polar angles a1, a2). Both counts -2 for coincident ellipses,
/// degenerate equations or no solution; -1 for congruent parallel ellipses (or concentric
/// circles) stacked along their normal; 0 for a normal or radius below 1e-6. a1 holds at
/// least 9 doubles.
int pm_rel__ellipse_ellipse(const double* o1, const double* radii1, const double* n1, const double& w1,
                            const double* o2, const double* radii2, const double* n2, const double& w2, int& pairCount,
                            int& crossCount, double* dist, double* p1, double* p2, double* x, double* a1, double* a2,
                            double* t1, double* t2);

/// All converged solutions (angle pairs) of the two-row angle system from an n x n grid of
/// starts, duplicates included, at most 100.
int pm_solve__angle_pair_newton(const double* rows, const int& n, int& count, double* solutions);
/// v = (f1, df1/da1, df1/da2, f2, df2/da2, df2/da1) of the angle system at (a1, a2).
int pm_eval__angle_pair_system(const double* rows, const double& a1, const double& a2, double* v);
/// Angle of q - p (first two elements) in [0, 2pi); returns -10 with angle 0 when q - p is
/// shorter than 1e-6.
int pm_vector2__direction_angle(const double* p, const double* q, double& angle);
