// A line in space against a circle: crossing points or, where the line misses the circle, the
// pairs of a circle point and a line point at which their distance is stationary; and whether
// a line passes through an ellipse where it pierces the ellipse's plane. Points and vectors
// are three doubles; each routine returns 0.
#pragma once

/// Line A-B against the circle (centre c, radius r, normal n of any length). cls: 0 general,
/// 1 the line pierces the plane at the centre, 2 it is the axis, 3 it lies in the plane
/// through the centre, 4 parallel to the axis, 5 parallel to the plane. pairCount 0-4 (-1
/// for the axis) with per pair its distance, circle point, line point and vector (line point
/// minus circle point); crossCount 0-2 with the crossing points. angles and params hold the
/// polar angles on the circle and the line parameters (0 at A, 1 at B) of the crossings, or
/// of the pairs when there is none; angleToPlane in [0, pi/2]. Tolerance levels 0 then 1,
/// ending after level 0 when the line crosses.
int pm_rel__line_circle(const double* c, const double& r, const double* n, const double* a, const double* b, int& cls,
                        int& pairCount, int& crossCount, double* distances, double* circlePoints, double* linePoints,
                        double* vectors, double* crossPoints, double* angles, double* params, double& angleToPlane);

/// The line L + t D (in the ellipse's local frame, semi-axes a and b) against the ellipse:
/// flag 1 when it pierces the plane on the ellipse, with the point (two doubles), its polar
/// angle and t; flag 0 otherwise (also for a line parallel to the plane).
int pm_rel__line_pierces_ellipse(const double& a, const double& b, const double* l, const double* d, int& flag,
                                 double* point, double& angle, double& t);

/// Line L1-L2 against the ellipse (centre o, radii (a, b) along its own axes, turn w of its x
/// axis about the normal N). status: 0 general, 5 parallel to the plane, 3 parallel through
/// the centre crossing twice, 4 along the normal, 2 the normal through the centre, -1 no
/// solution. Crossings (up to 2, points X) or, without a crossing, stationary pairs (up to
/// 4: dist, ellipse point Pe, line point Pl, D = Pe - Pl); ae holds their polar angles in the
/// ellipse's frame and al their line parameters (0 at L1, 1 at L2); lineAngle in [0, pi/2].
/// Tolerance levels 0 then 1, ending after level 0 when the line crosses.
int pm_rel__line_ellipse(const double* o, const double* radii, const double& w, const double* n, const double* l1,
                         const double* l2, int& status, int& crossCount, int& pairCount, double* dist, double* pe,
                         double* pl, double* d, double* x, double* ae, double* al, double& lineAngle);
