// Two circles in space: their common points, or the pairs of points at which their distance
// is stationary (nearest, farthest and saddle pairs). A circle is centre (3), radius and
// normal (3, any non-zero length); the angle of a point is its polar angle in the frame
// `pm_frame__from_normal` builds from the normal and the centre. Lists hold three doubles
// per point entry, one per angle. Result lists have room for `capacity` entries; what does
// not fit is dropped and `surplus` is set to 1 (else 0). Each routine returns 0.
#pragma once

/// Room the relation routines need at least for common points.
inline constexpr int kCircleCommonPointRoom = 2;

/// Stationary pairs of two circles in planes that are not parallel (two-level rule, ends on a
/// touch count above 0). caseCode: in 0, out the pair's case code. touch: pairs closer than
/// the tolerance (-1 for coinciding concentric circles), the first two recorded in x, t1, t2.
/// pairs: pairs written (dist, p1, p2, d = p1 - p2, a1, a2), at most capacity.
int pm_rel__circle_circle_stationary(const double* o1, const double& r1, const double* n1, const double* o2,
                                     const double& r2, const double* n2, int& caseCode, int& touch, int& pairs,
                                     double* dist, double* p1, double* p2, double* d, double* x, double* a1, double* a2,
                                     double* t1, double* t2, const int& capacity, int& surplus);
/// The eight frame products Y1D, mY2D, mX1D, X2D, Y1X2, Y1Y2, X1X2, X1Y2 (out[0..7]) of two
/// column-ordered frames and the centre difference, snapped by the case code.
int pm_rel__circle_pair_products(const int& caseCode, const double* f1, const double* f2, const double* d,
                                 const double& cn, double* out);
/// c = (1 + t)(1 - t) / (1 + t^2), s = 2t / (1 + t^2) for t1 and t2.
int pm_angle__from_half_tangents(const double& t1, const double& t2, double& c1, double& s1, double& c2, double& s2);
/// Clears both 4 x 4 arrays.
int pm_matrix__zero_two_4x4(double* a, double* b);

/// Relation of two circles: touch 1 or 2 common points in x with their angles in a1, a2 (-1
/// when the circles coincide; more than two touching pairs near a tangent position are cut
/// to two, with surplus set); otherwise pairs stationary pairs (-1 for coaxial circles in
/// parallel planes) with dist, p1, p2, d (p1 - p2 for planes that are not parallel, p2 - p1
/// for parallel ones), a1, a2. p1, p2, d and x need room for 2 entries, the pair lists for
/// capacity (at least 2).
int pm_rel__circle_circle(const double* o1, const double& r1, const double* n1, const double* o2, const double& r2,
                          const double* n2, int& touch, int& pairs, double* dist, double* p1, double* p2, double* d,
                          double* x, double* a1, double* a2, const int& capacity, int& surplus);
/// Common points of two circles in planes that are not parallel (two-level rule): touch and
/// at most two entries of x, a1, a2. caseCode is set to 0.
int pm_rel__circle_circle_crossing(const double* o1, const double& r1, const double* n1, const double* o2,
                                   const double& r2, const double* n2, int& caseCode, int& touch, double* x, double* a1,
                                   double* a2, int& surplus);
/// Two circles in parallel planes in the frame f of the larger (radius big): the smaller has
/// radius small and centre p in that frame; sense 0 same normals, 1 opposite along z, 2
/// opposite otherwise. Outputs as for `pm_rel__circle_circle`, big circle first.
int pm_rel__circle_circle_parallel(const int& sense, const double& big, const double* p, const double& small,
                                   const double* f, int& touch, int& pairs, double* dist, double* pBig, double* pSmall,
                                   double* dw, double* x, double* aBig, double* aSmall);
/// Mean of two angles in [0, 2pi), taken across 0 when they lie more than pi apart.
double pm_angle__mean_across_zero(const double& a, const double& b);
/// w = ((a + b) / 2, 1) mapped by the frame f.
int pm_frame__map_midpoint(const double* a, const double* b, const double* f, double* w);
/// The tangent from P to the circle touching it nearest the hint H: status 0 (start = P,
/// touch = the touching point), -1 when P is not outside the circle, -2 no touching point.
int pm_circle__tangent_from_point(const double* c, const double* n, const double& r, const double* hint,
                                  const double* p, double* start, double* touch, int& status);
