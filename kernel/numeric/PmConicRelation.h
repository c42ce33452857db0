// Points and planes against circles and ellipses in space: feet of a point, crossings and
// stationary pairs with a plane, the case code of two circles and the circle through three
// points. Points and vectors are three doubles; lists of points three doubles an entry.
// A circle is centre, radius and normal (any non-zero length), its angles polar angles in
// the frame `pm_frame__from_normal` builds; an ellipse adds the turn q of its own x axis about
// the normal (radius a along it, b across). Each routine returns 0.
#pragma once

/// Feet of P on the circle (two-level rule, ends on class 5). cls: -1 no foot, 0 general, 2 P
/// on the axis, 3 P in the plane, 4 P at the centre, 5 P on the circle (onPoint the foot);
/// count 0..2 feet with distances, feet, vectors foot - P and angles (2 entries each).
int pm_rel__point_circle(const double* c, const double& r, const double* n, const double* p, int& cls, int& count,
                         double* dist, double* feet, double* vectors, double* onPoint, double* angles);
/// Feet of P on the ellipse (one pass): cls 0 general (also rejected input), 2 on the axis, 3
/// in the plane, 4 at the centre, 5 on the ellipse (within 0.01); count 0..4 entries.
int pm_rel__point_ellipse(const double* c, const double& a, const double& b, const double* n, const double& q,
                          const double* p, int& cls, int& count, double* dist, double* feet, double* vectors,
                          double* onPoint, double* angles);
/// The conic (a = b = r for a circle) against the plane (Q, m): crossing points and the pairs
/// where the distance to the plane is stationary (at most 4 entries in all). cls -1 degenerate
/// (both counts -1), 0 general, 1 the plane's normal lies in the conic's plane, 2 parallel
/// planes apart (pair count 2), 3 the conic in the plane (count -1).
int pm_rel__conic_plane(const double* c, const double& a, const double& b, const double* n, const double& q,
                        const double* planePoint, const double* m, int& crossCount, int& cls, int& pairCount,
                        double* pairDist, double* pairConic, double* pairPlane, double* pairVectors,
                        double* crossPoints, double* pairAngles, double* crossAngles, double& normalAngle);
/// Solutions t in [0, 2pi] of A cos t + B sin t + C = 0: count 0 or 2 (a double root twice).
int pm_trig__solve_cos_sin(const double& a, const double& b, const double& c, int& count, double* t);
/// Case code 1..15 of two circles (centres coincide / normals parallel, perpendicular or
/// general, and the centre line against each normal); a configuration without a code leaves
/// caseCode. length = |w| (0 when the centres coincide), angle between the normals.
int pm_rel__circle_pair_case(const double* o1, const double* o2, const double* n1, const double* n2, const double* w,
                             const double& n12, const double& n11, const double& n22, int& caseCode, double& length,
                             double& angle);
/// Circle through three points: status 0 with unit normal, centre and radius (the mean of the
/// three distances), -1 when the points span no plane.
int pm_circle__through_3_points(const double* p1, const double* p2, const double* p3, double* normal, double* centre,
                                double& radius, int& status);
