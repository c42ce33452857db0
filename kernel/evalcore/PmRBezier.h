// Rational Bezier segments in homogeneous form (x w, y w, z w, w): conversions to and from
// the Euclidean form, the exact circle and ellipse nets, uniform knots, point and derivative
// evaluation, boxes, transforms, halving and callback-driven subdivision. Segments have at
// most 16 control points; routines that divide by a weight refuse a zero or non-finite one.
#pragma once

/// Largest segment order of the rational routines.
inline constexpr int kRBezierMaxOrder = 16;
/// Largest derivative order of `pm_rbezier__derivatives`.
inline constexpr int kRBezierMaxDerivative = 255;

/// out = (w p, w) for n points of d - 1 coordinates; returns 0.
int pm_rbezier__to_homogeneous(const double* pts, const double* w, int n, int d, double* out);
/// out = (p / w, w) with the same stride: 0, or -1 (out untouched) for a weight that is zero
/// or not finite.
int pm_rbezier__divide_by_weight(const double* h, int n, int d, double* out);
/// out = p / w without the weights (n (d - 1) doubles): 0, or -1 as above.
int pm_rbezier__to_euclidean(const double* h, int n, int d, double* out);
/// The circle and ellipse nets: four quadratic segments (12 points, 12 weights) about the
/// origin in the xy plane, counter-clockwise; the circle starts on +x, the ellipse at -45
/// degrees. Return 0.
int pm_rbezier__circle_net(double r, double* pts, double* w);
int pm_rbezier__ellipse_net(double a, double b, double* pts, double* w);
/// knots[i] = i / n for i = 0..n; returns 0.
int pm_knots__uniform(int n, double* knots);
/// The homogeneous point at t (not divided). 0, or -1 for an order outside 1..16.
int pm_rbezier__homogeneous_point(const double* h, int n, double t, double* out);
/// Each homogeneous point times the row-ordered 4x4 matrix; out may be h. Returns 0.
int pm_rbezier__transform(const double* h, int n, const double* m, double* out);
/// Box of the Euclidean control points: 0, or -1 for a zero or non-finite weight.
int pm_rbezier__bounding_box(const double* h, int n, double* box);
/// rows[0..k] = the homogeneous point and its derivatives at t (orders n..k zero). 0, or -1
/// for an order outside 1..16 or k outside 0..255.
int pm_rbezier__homogeneous_derivatives(const double* h, int n, double t, double* rows, int k);
/// out[0..k] = the Euclidean point and derivatives of the rational curve at t. 0, or -1 as
/// above or when the weight at t is zero or not finite.
int pm_rbezier__derivatives(const double* h, int n, double t, double* out, int k);
/// c[i] = j! / (i! (j - i)!) for i = 0..j.
void pm_math__binomial_row(int j, double* c);
/// Splits at 1/2 in homogeneous space. 0, or -1 for an order outside 1..16.
int pm_rbezier__halve(const double* h, int n, double* left, double* right);
/// Subdivision test: 0 ends the branch, anything else halves the piece.
using PmRBezierTest = int (*)(const double* h, int n, const double* interval);
/// Calls test on the piece and on every half it asks for, with global parameter intervals.
/// 0, or -1 for an order outside 1..16.
int pm_rbezier__subdivide(PmRBezierTest test, const double* h, int n, const double* interval);
