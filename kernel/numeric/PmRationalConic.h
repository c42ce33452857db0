// Circles, arcs, ellipses and elliptic arcs as exact quadratic rational Bezier segments: each
// segment three points (three doubles) and three weights, the end weights 1, consecutive
// segments sharing their joint point. Arcs and circles are placed by the frame the numeric
// layer builds from the normal (`pm_frame__from_normal`; the caller's x axis is carried but
// not consulted), ellipses by a turn through their rotation angle followed by that frame.
#pragma once

/// An arc to convert: centre, radius, normal, x axis, start and end angles (radians).
struct PmArcRecord {
    double centre[3] = {0, 0, 0};
    double radius = 0.0;
    double normal[3] = {0, 0, 1};
    double xaxis[3] = {1, 0, 0};
    double start = 0.0;
    double end = 0.0;
};

/// An ellipse: its frame (centre, normal, x axis), radii r1 (along the direction at phi) and r2.
struct PmEllipseRecord {
    double centre[3] = {0, 0, 0};
    double normal[3] = {0, 0, 1};
    double xaxis[3] = {1, 0, 0};
    double r1 = 0.0;
    double r2 = 0.0;
    double phi = 0.0;
};

/// 1 to 4 segments of the arc (12 points and weights room), or the full circle (4 segments,
/// closed 1) when the sweep falls short of a turn by d with (1 - cos d) r <= 1e-6 and d < 0.1.
/// order is 3. Returns 0.
int pm_rbezier__from_arc(const PmArcRecord& arc, double* points, double* weights, int* count, int* order, int* closed);
/// The full circle placed in space: 12 points and weights.
void pm_rbezier__full_circle(const double* centre, double r, const double* normal, const double* xaxis, double* points,
                             double* weights);
/// The full circle about the origin in the xy plane, starting on +x; returns 0.
int pm_rbezier__circle_local(double r, double* points, double* weights);
/// 1 to 4 segments of the ellipse between the polar angles start and end, or the full ellipse
/// (4 segments, closed 1) when the swept parameter angle falls short of a turn by d with
/// r1 (1 - cos d) <= 1e-6 and cos d > 0. A count already in *count stands for sweeps within
/// 1e-6 of a whole turn that are not full.
void pm_rbezier__from_ellipse(const PmEllipseRecord& e, double start, double end, double* points, double* weights,
                              int* count, int* order, int* closed);
/// The full ellipse placed in space (its first segment starts at parameter angle -pi/4).
void pm_rbezier__full_ellipse(const PmEllipseRecord& e, double* points, double* weights);
/// The full ellipse about the origin with r1 along x; returns 0.
int pm_rbezier__ellipse_local(double r1, double r2, double* points, double* weights);
/// out = R(angle) x f for row-vector 4x4 matrices: the local xy plane turned by angle, then
/// placed by f.
void pm_frame__turned(const double* f, double angle, double* out);
/// Row-vector placement of the ellipse's plane: a turn by phi, then the plane frame.
void pm_ellipse__placement_matrix(const double* centre, const double* normal, const double* xaxis, double phi,
                                  double* m);
/// One segment between the parameter angles t0 and t1, placed; returns 0.
int pm_rbezier__ellipse_segment(const PmEllipseRecord& e, double t0, double t1, double* points, double* weights);
/// Middle point and weight of the segment from P0 to P2 (local, parameter angles t0, t1).
int pm_rbezier__conic_middle(const double* p0, const double* p2, double t0, double t1, double r1, double r2, double* p1,
                             double* w1);
/// Tangent of the local ellipse at the point; returns 0.
int pm_ellipse__tangent_at(double r1, double r2, const double* point, double* tangent);
/// Where the tangents at P0 and P2 cross: 0, or -1 when they do not.
int pm_ellipse__tangent_crossing(double r1, double r2, const double* p0, const double* p2, double* p1);
/// Crossing of the plane lines a0-a1 and b0-b1 (x, y): 0 with t1, t2, state 1 and the point;
/// 999 for parallel lines (state 0, point not written).
int pm_line2d__crossing(const double* a0, const double* a1, const double* b0, const double* b1, double* t1, double* t2,
                        int* state, double* point);
/// 1 when every coordinate agrees within tol.
int pm_vector__near_equal(const double* a, const double* b, double tol);
/// Weight of the middle point P1: 0; 944 when the line from the chord's middle to P1 does not
/// meet the arc once; 988 when it meets it at P1.
int pm_rbezier__conic_weight(double r1, double r2, const double* p0, const double* p2, double t0, double t1,
                             const double* p1, double* w1);
/// Crossings of the line a-b with the ellipse about centre, kept within the parameter range
/// (ranges[0] to ranges[1], through 0 when the end lies below the start).
void pm_ellipse__line_crossing_in_range(const double* centre, const double* radii, const double* range, const double* a,
                                        const double* b, int* count, double* ts, double* angles, double* points);
/// Crossings of the line a-b with the ellipse: 0, or -1 when there are none.
int pm_ellipse__line_crossing(const double* centre, const double* radii, const double* a, const double* b, int* count,
                              double* ts, double* angles, double* points);
/// Real roots of a x^2 + b x + c: 0, or 888 when a and b both vanish.
int pm_polynomial__quadratic_simple(double a, double b, double c, double* roots, int* count);
/// The angle brought into [0, 2pi] by whole turns.
double pm_angle__wrap_closed(double angle);
/// Components (or the value) below tol in magnitude become 0; returns 0.
int pm_vector__snap_small(double* v, double tol);
int pm_num__snap_small(double* v, double tol);
