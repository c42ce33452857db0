// Conversion of circles, arcs, ellipses and elliptic arcs into piecewise cubic Bezier curves
// within a tolerance, with the small angle and root helpers the conic value types lean on.
// Points are three doubles; 4x4 matrices here are stored row by row and apply to row vectors
// (x, y, z, 1) on the left, as in the value types.
#pragma once

/// Most segments a conversion produces; callers give room for this many plus one.
inline constexpr int kConicMaxSegments = 100;

/// Largest radial deviation of the one-segment cubic of a circle of radius r over the sweep
/// theta (radians, 0 < theta <= pi); 0 when the cubic never leaves the circle outward.
/// tauAt (optional) receives the segment parameter of the deviation.
double pm_arc__cubic_error(const double& r, const double& theta, double* tauAt = nullptr);
/// Smallest count n in 1..100 with S/n <= pi/6 whose one-segment error is strictly below tol:
/// n, or -1 (also for a sweep that is not positive). segmentAngle receives S/n of the last try.
int pm_arc__cubic_segment_count(const double& r, const double& sweep, const double& tol, double& segmentAngle);
/// Cubic segments of the arc about (cx, cy) from start to end counter-clockwise (end below
/// start passes through 2pi) in the plane z = 0: n, 4n control points, n + 1 knots k/n.
/// 0, or -1 (n = -1) when no count fits the tolerance.
int pm_arc__cubic_local(const double& tol, double cx, double cy, double cz, const double& r, const double& start,
                        const double& end, int& n, double* points, double* knots);
/// The same for the arc about centre in the plane of normal, angles from xaxis; 0 or -1.
int pm_bezier__from_circle(const double& tol, const double* centre, const double& r, const double* normal,
                           const double* xaxis, const double& start, const double& end, int& n, double* points,
                           double* knots);
/// The ellipse with radii r1 (along the direction at phi from xaxis) and r2 through the
/// circle of radius max(r1, r2); angles from the r1 direction. 0, or -1.
int pm_bezier__from_ellipse(const double& tol, const double& r1, const double& r2, const double& phi,
                            const double* centre, const double* normal, const double* xaxis, const double& start,
                            const double& end, int& n, double* points, double* knots);
/// Parameter angle on the auxiliary circle of the ellipse point at polar angle (0..2pi).
double pm_ellipse__circle_angle(const double& r1, const double& r2, const double& angle);
/// E maps the ellipse (r1, r2, phi) onto the circle of radius max(r1, r2); inv its inverse.
/// 0, or -1 for r2 below 1e-6 or a singular matrix.
int pm_conic__ellipse_transform(const double& r1, const double& r2, const double& phi, double* e, double* inv);
/// Polar angles of s and e about centre in the numeric frame of normal: status 0, -1 for a
/// normal shorter than the global epsilon, 1 when a point lies at the centre (its angle not
/// written). Returns 0.
int FtRlvarc(const double* normal, const double* centre, const double* s, const double* e, double& startAngle,
             double& endAngle, int& status);
/// 1 when a lies on the counter-clockwise range from s to e (margins 1e-8), 0 when not or when
/// s and e coincide, 999 when the widened ends meet.
int pm_angle__in_range(const double& a, const double& s, const double& e);
/// Roots of a x^2 + b x + c: count 0 (none, or a complex pair: x1 real part, x2 imaginary
/// part), 1 (linear), 2 (two roots), 3 (a double root). Returns 0.
int pm_polynomial__quadratic_stable(const double& a, const double& b, const double& c, int& count, double& x1,
                                    double& x2);
/// The discriminant of the last `pm_polynomial__quadratic_stable` call with a != 0.
double pm_polynomial__last_discriminant();
