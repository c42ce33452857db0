// Relations of points, lines and planes in space, with the constructions that go with them:
// feet, closest points, the common plane of two lines, crossings of lines and planes.
// Points and vectors are three doubles; frames follow the numeric layer's storage. Routines
// that rest on a tolerance test run with tolerance level 0 and, unless that pass reached the
// outcome named, again with level 1; the outputs of the last pass are the result.
#pragma once

/// flag 1 when P lies on the line A + s d (level rule, ends on flag 1); dist = its distance.
int pm_rel__point_on_line(const double* a, const double* d, const double* p, int& flag, double& dist);
/// Foot F of P on the line through A and B (A != B), parameter t (0 at A, 1 at B, not
/// clamped), V = F - P (zero when P is on the line, flag 1), ok always 1. Level rule.
int pm_rel__point_segment_project(const double* a, const double* b, const double* p, int& flag, int& ok, double& dist,
                                  double* foot, double* v, double& t);
/// Foot F of P on the line B + s d, along = |d| |s|, V = F - B (zero with flag 1 when the foot
/// is the base point), ok always 1. Level rule.
int pm_rel__point_line_project(const double* p, const double* d, const double* b, int& flag, int& ok, double& along,
                               double* foot, double* v);

/// Outputs of `pm_rel__line_line`.
/// kind: -1 degenerate, 0 general, 1 perpendicular, 2 parallel, 3 collinear.
int pm_rel__line_line(const double* a1, const double* a2, const double* b1, const double* b2, int& cross, int& kind,
                      int& third, double& dist, double* foot1, double* foot2, double* gap, double* mid, double& t1,
                      double& t2, double& angle);
/// The two angles between the lines (smaller first); status 1 for a degenerate or skew pair.
int pm_rel__line_line_angles(const double* a1, const double* a2, const double* b1, const double* b2, double* angles,
                             int& status);
/// Common plane of two lines: centre (mean of the four points), unit normal, world-to-local
/// and local-to-world frames, in-plane coordinates of A1, A2, B1, B2 (2 doubles each).
/// status 1 when the lines span no single plane (skew, collinear, a line too short, or exactly
/// parallel directions); the other outputs are then untouched.
int pm_rel__two_lines(const double* a1, const double* a2, const double* b1, const double* b2, int& status,
                      double* centre, double* normal, double* worldToLocal, double* localToWorld, double* coords);
/// As `pm_vector__direction_relation` with an angle tolerance of 1e-5 and no chord test.
int pm_vector__direction_relation_coarse(const double* a, const double* b, int& status);
/// Common plane of a plane (P1, N1) and a second plane (kind 2, normal V2) or a line (other
/// kinds, through P2 with direction V2): status 0 with point and normal, -1 none. Level rule.
int pm_rel__common_plane(const double* p1, const double* n1, const double* p2, const double* v2, const int& kind,
                         int& status, double* point, double* normal);
/// Line A-B against the plane (Q, n): status 1 crossing, 0 parallel off the plane, -1 in the
/// plane; cls -1 crossing beyond 1e6, 0 general, 1 parallel, 2 perpendicular, 3 in the plane.
/// Level rule, ends on status 1.
int pm_rel__line_plane(const double* a, const double* b, const double* q, const double* n, int& status, int& cls,
                       int& third, double& dist, double* point, double* vector, double* point2, double& t,
                       double& angle);
/// Plane (P1, N1) against plane (P2, N2): status 1 crossing, 0 parallel, -1 the same plane;
/// cls 0 general, 1 perpendicular, 2 parallel, 3 coincident. Level rule, ends on status 1.
int pm_rel__plane_plane(const double* p1, const double* n1, const double* p2, const double* n2, int& status, int& cls,
                        int& third, double& dist, double* vector, double* point, double& angle);
