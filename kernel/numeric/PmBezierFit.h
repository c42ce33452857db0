// The cubic B-spline through points with tangent and curvature conditions, the linear solver
// and basis evaluator it rests on, and small line and circle helpers. Matrices are stored
// column by column; points and vectors are three doubles.
#pragma once

/// Order and table width of `pm_bspline__basis_derivs`.
inline constexpr int kBasisOrder = 4;
inline constexpr int kBasisFunctions = 7;
/// Size of the basis table: derivative orders 0..3, function orders 1..4, seven functions.
inline constexpr int kBasisTableSize = 4 * kBasisOrder * kBasisFunctions;

/// Index of (derivative l, function order k from 1, function m) in the basis table; function
/// m is N(span - 3 + m), so m 0..3 are the four cubics that do not vanish at x.
constexpr int pm_bspline__table_index(int l, int k, int m)
{
    return (l * kBasisOrder + (k - 1)) * kBasisFunctions + m;
}

/// Values and derivatives of the B-spline basis at x on the knots (count of them). span is the
/// index s with knots[s] <= x < knots[s + 1] (for x >= 1 the last interval ending at 1); the
/// search starts at the fifth knot. order and functions must be 4 and 7. Terms over a knot
/// difference of zero are dropped.
void pm_bspline__basis_derivs(const double* knots, const int& count, const int& order, const int& functions,
                              const double& x, double* table, int& span);

/// Solves A X = B in place by Gaussian elimination with partial pivoting: A is n x n by
/// columns, B holds n rows of m values each and receives X. status 0, or -1 for a singular
/// matrix (A and B are then partly eliminated).
void pm_line__solve(double* a, double* b, const int& n, const int& m, int& status);

/// Inputs of `pm_bezier__fit_points`. Point types 0..8: 0 no condition; 1, 2 tangent along
/// the chord to the next / from the previous point with zero second derivative; 3 unit
/// tangent times chord length times scale; 4 tangent as given; 5, 6 as 3, 4 with curvature C
/// times |D1|^2; 7 as 3 with C times (L s / |T|)^2; 8 tangent and second derivative as
/// given. tangents and scales hold one entry per point of types 3..8, curvatures one per
/// point of types 5..8, both in point order. A closed curve repeats its first point (with its
/// type) as the last.
struct PmFitInput {
    int closed = 0;
    int count = 0;
    const double* points = nullptr;
    const int* types = nullptr;
    const double* tangents = nullptr;
    const double* scales = nullptr;
    const double* curvatures = nullptr;
};

/// Upper bound of the knot count of a fit of `count` points: 3 knots per point and 6 ends.
constexpr int pm_bezier__fit_knot_room(int count)
{
    return 3 * count + 6;
}

/// The interpolating cubic B-spline: chord length L, knots (d of them) and d solution rows
/// (x, y, z each); rows 2 .. d - 3 (from 0) are the d - 4 control points. knots and rows
/// must hold `pm_bezier__fit_knot_room(count)` knots and rows. 0, or -1 for a singular
/// system, too few points, a bad type or no memory.
int pm_bezier__fit_points(const PmFitInput& in, double& length, double* knots, double* rows, int& d);

/// Where the lines P1 + s d1 and P2 + t d2 meet (the midpoint of their nearest points): 0;
/// -5 parallel or coincident; -10 passing farther apart than the crossing tolerance; the
/// relation's negative class for a degenerate line.
int pm_line__meeting_point(const double* d1, const double* p1, const double* d2, const double* p2, double* point);

/// Closest points Q1 = P1 + t1 d1 and Q2 = P2 + t2 d2 of two lines and their distance: 0,
/// or -1 (nothing written) for parallel directions.
int pm_rel__closest_points_two_lines(const double* p1, const double* d1, const double* p2, const double* d2,
                                     double& dist, double& t1, double& t2, double* q1, double* q2);

/// The two points where tangents from P (x, y used) touch the circle of radius r about the
/// origin in the xy plane; a point on or inside the circle gives the circle point towards P
/// twice. P must not be the origin.
void pm_circle__tangent_points(const double* p, const double& r, double* first, double* second);

/// The angle in [0, 2pi) with the given sine and the sign of the given cosine.
double pm_angle__from_sine(const double& sine, const double& cosine);
