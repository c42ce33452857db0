// Boxes and end points of circular and elliptic arcs in space, found exactly from the angles
// at which a coordinate is extreme, and the solver of A sin x + B cos x + C = 0.
//
// An arc is its centre (3), radii a and b (2), the angle triple (rotation psi of its own x
// axis about the normal, polar start angle, polar end angle) and its normal (3); it runs
// counter-clockwise about the normal. A circle is an ellipse with equal radii and psi 0.
#pragma once

/// Solutions of A sin x + B cos x + C = 0 in [lo, hi] (A, B, C may be cleared in place):
/// count -1 when every angle solves it, else 0..2 angles.
int pm_trig__solve_sin_cos(double& a, double& b, double& c, const double& lo, const double& hi, int& count,
                           double* angles);
/// Start and end points of the arc.
int pm_arc__end_points(const double* centre, const double* radii, const double* triple, const double* normal,
                       double* start, double* end);
/// Box of the arc in single precision: z min, z max, x min, x max, y min, y max; untouched
/// when a projection is degenerate.
int pm_arc__axis_range(const double* centre, const double* radii, const double* triple, const double* normal,
                       float* box);
/// Projection of the arc onto columns 1 and 2 of the orthonormal axis matrix (3 x 3, column
/// by column): status 0 with the plane ellipse (centre, radii, triple), 1 with the ranges
/// along columns 1 and 2 in direct (min 1, min 2, min 3, max 1, max 2, max 3), -1 degenerate.
int pm_arc__project_to_axes(const double* centre, const double* radii, const double* triple, const double* normal,
                            const double* axes, int& status, double* planeCentre, double* planeRadii,
                            double* planeTriple, double* direct);
/// The plane ellipse u = p1 cos phi + p2 sin phi, v = p3 cos phi + p4 sin phi as radii (major
/// first) and a triple whose angles are those of the start and end offsets (0 and 2pi when
/// full). status 0, or -1 for a vanishing equation.
int pm_ellipse2d__principal_axes(const double* p, const double* uOffsets, const double* vOffsets, const int& full,
                                 int& status, double* radii, double* triple, double* uTurned, double* vTurned);
/// Ranges (x min, x max, y min, y max) of a plane elliptic arc.
int pm_ellarc2d__range(const double* centre, const double* radii, const double* triple, double* ranges);
int pm_ellarc2d__range_float(const double* centre, const double* radii, const double* triple, float* ranges);
/// Ranges of a full plane ellipse.
int pm_ellipse2d__range(const double* centre, const double* radii, const double* triple, double* ranges);
int pm_ellipse2d__range_float(const double* centre, const double* radii, const double* triple, float* ranges);
