// A cubic segment in power form against a line or a plane: crossings and near approaches,
// the segment's shape class and its evaluation. A segment is four coefficient vectors
// c0..c3 (12 doubles), C(t) = c0 + c1 t + c2 t^2 + c3 t^3, on a parameter interval [t0, t1].
// Result lists are arrays of the caller filled from index 0; every routine returns 0.
#pragma once

/// Room of the result lists: crossings and near approaches of the line and plane queries.
inline constexpr int kCrossLineRoom = 5;
inline constexpr int kNearLineRoom = 7;
inline constexpr int kCrossPlaneRoom = 4;
inline constexpr int kNearPlaneRoom = 5;

/// cls 1 straight (axis: unit direction), 2 planar (axis: unit normal), 0 twisted (axis and
/// base untouched); base = c0 for classes 1 and 2.
int pm_bezier__shape_class(const double* c, int& cls, double* axis, double* base);

/// point = C(t) by Horner's rule.
int pm_bezier__eval_power(const double* c, const double& t, double* point);

/// The segment on [t0, t1] against the line through P0 and P1 (P0 != P1). caseCode: 0
/// general, 1 planar segment with the line along its normal, 2 planar segment with the line
/// parallel to its plane, 3 straight segment perpendicular to the line, 4 straight segment
/// parallel to the line and apart, 5 straight segment on the line. Crossings: point (3 each,
/// the midpoint of curve point and foot), t, u (line parameter, 0 at P0, 1 at P1). Near
/// approaches: distance, t, u, curve point, foot, curve point minus foot (3 each). Runs with
/// tolerance level 0 and, when that finds no crossing, level 1.
int pm_bezier__cross_line(const double* p0, const double* p1, const double* c, const double& t0, const double& t1,
                          int& shape, int& caseCode, int& nearCount, int& crossCount, double* nearDist,
                          double* nearCurve, double* nearFoot, double* nearVec, double* crossPoints, double* nearT,
                          double* nearU, double* crossT, double* crossU);

/// The segment on [t0, t1] against the plane (P0, N), N of any non-zero length. caseCode: 0
/// general, 1 straight segment parallel to the plane and apart, 2 straight segment along the
/// normal, 3 planar segment parallel to the plane and apart, 4 planar segment perpendicular
/// to the plane, 5 segment in the plane. Crossings: point (midpoint of curve point and foot),
/// t. Near approaches: distance, t, curve point, foot, foot minus curve point. Level rule as
/// for the line.
int pm_bezier__cross_plane(const double* p0, const double* n, const double* c, const double& t0, const double& t1,
                           int& shape, int& caseCode, int& nearCount, int& crossCount, double* nearDist,
                           double* nearCurve, double* nearFoot, double* nearVec, double* crossPoints, double* nearT,
                           double* crossT);
