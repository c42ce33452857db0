// B-spline spans: the span holding a parameter, de Boor's evaluation and the conversion of one
// span into an equivalent Bezier segment. A spline of order k (degree k - 1) over nk knots has
// nk - k control points of dim doubles each. Orders above 16 and dimensions above 4 do not
// fit the stack tables and are refused.
#pragma once

/// Largest order and dimension the span routines take.
inline constexpr int kBSplineMaxOrder = 16;
inline constexpr int kBSplineMaxDim = 4;

/// Index i of the span [u(i), u(i + 1)] holding t (at an interior knot the span ending there;
/// at the last knot the last span of non-zero length); -1 outside the knots or when no span
/// qualifies.
int pm_knots__find_span(const double* knots, int nk, double t);
/// The spline's point at t (outside the knots: extrapolated from the first or last k
/// control points). 0, or -1 for an order or dimension beyond the tables or too few knots.
int pm_bspline__point(const double* knots, int nk, int k, const double* points, int dim, double t, double* out);
/// The k Bezier control points of span c (the interval [u(c + k - 1), u(c + k)]): 0, or -1
/// (out untouched) for c out of range, an empty span or an order beyond the tables.
int pm_bspline__span_to_bezier(const double* knots, int nk, int k, const double* points, int dim, int c, double* out);
