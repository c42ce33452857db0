// Nearest points on Bezier segments and piecewise curves, piecewise evaluation, knot spacing
// from control legs and polygon lengths, and the closed-and-smooth test. A piecewise curve
// holds `segments` segments of n points (three doubles each, every segment with its own copy
// of the joint point) and segments + 1 increasing knots from 0 to 1.
#pragma once

/// Projection of q onto the segment by at most three Newton steps from tStart: 1 with the
/// parameter, foot and distance when a foot within tol is reached, -1 otherwise (outputs
/// untouched).
int pm_bezier__project_point(const double* p, int n, double tStart, const double* q, double tol, double* t,
                             double* foot, double* dist);
/// The same steps without the tolerance: the distance to the last evaluated point, with t and
/// foot.
double pm_bezier__project_point_distance(const double* p, int n, double tStart, const double* q, double* t,
                                         double* foot);
/// Largest and smallest distance from q to the n points.
void pm_points__distance_range(const double* p, int n, const double* q, double* max, double* min);
/// 1 with the point and derivatives up to order k with respect to the global parameter t, -1
/// when t lies outside [0, 1] or the orders do not fit.
int pm_bezier__piecewise_derivatives(const double* p, const double* knots, int n, int segments, double t, double* out,
                                     int k);
/// Newton search of the nearest point from tStart within range (lo, hi): 0 with t, foot and
/// distance; -1 when the start is an end of the range with q on the tangent line there or the
/// second derivative vanishes; -2 after more than 10 reversals.
int pm_bezier__nearest_point_newton(const double* p, const double* knots, int n, int segments, const double* q,
                                    double tStart, const double* range, double* t, double* foot, double* dist);
/// Every nearest point of the curve to q: 0 with count entries of ts and feet and the smallest
/// distance in best; 3 when more than capacity qualify (count = capacity).
int pm_bezier__nearest_points_many(const double* p, const double* knots, int n, int segments, int capacity,
                                   const double* q, int* count, double* ts, double* feet, double* best);
/// Knots proportional to the segments' control-polygon lengths (uniform when every length is
/// 0): 0.
int pm_knots__from_polygon_lengths(const double* p, int n, int segments, double* knots);
/// Knots that give equal speeds on both sides of every joint; the polygon-length knots when a
/// leg at a joint has length 0. Returns 0.
int pm_knots__from_control_points(const double* p, int n, int segments, double* knots);
/// 1 when the curve closes within 1e-6 and its end tangents are parallel (or opposite).
int pm_bezier__is_closed_smooth(const double* p, int n, int segments);

/// When both inner points of the cubic (points, 4) lie on its chord line (squared distance
/// 1e-12), replaces the caller's malloc'ed arrays by the two end points and knots 0, 1 and sets
/// count to 2; returns 0, or -10 (arrays kept) when memory runs out. The first two arguments
/// are not read.
int pm_bezier__cubic_to_line(void* spare1, void* spare2, double** points, double** knots, int* count);
/// 0 with the two end points in ends when every point lies on the chord line (squared
/// distance 1e-12), else -1. The first two arguments are not read.
int pm_points__collinear_chord(void* spare1, void* spare2, const double* p, int n, double* ends);
/// One straight segment when the curve is a line within tol, else greedy runs of cubic
/// segments merged while seven samples of each covered segment project within tol; new
/// malloc'ed arrays (the caller frees them), nOut the points per segment. 0, or -10.
int pm_bezier__merge_cubic_segments(double tol, const double* p, const double* knots, int segments, double** points,
                                    double** knotsOut, int* count, int* nOut);
/// Shortens the faster end leg so that both end speeds match; returns 0.
int pm_bezier__balance_end_speeds(int n, int segments, const double* knots, double* p);
