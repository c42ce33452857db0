// Point and vector arithmetic of the evaluation core on plain double arrays: three doubles a
// point in space, two in the plane. Componentwise routines may write over an input; the cross
// product may not.
#pragma once

double pm_vector__add(const double* a, const double* b, double* c);                ///< c = a + b; 0.0
void pm_vector__subtract(const double* a, const double* b, double* c);             ///< c = a - b
void pm_vector__add_scaled(const double* a, const double* b, double t, double* c); ///< a + t b
/// c = a - t b. (The numeric layer's overload with the output first computes r = b - t d.)
void pm_vector__subtract_scaled(const double* a, const double* b, double t, double* c);
void pm_vector__scale(const double* a, double s, double* c);                 ///< c = s a
void pm_vector__divide(const double* a, double s, double* c);                ///< c = a / s, s unchecked
void pm_vector__midpoint(const double* a, const double* b, double* c);       ///< (a + b) * 0.5
void pm_vector__lerp(const double* a, const double* b, double t, double* c); ///< (1-t)a + t b
void pm_vector__negate(double* a);                                           ///< a = -a
void pm_vector__negated(const double* a, double* b);                         ///< b = -a
double pm_vector__copy(const double* a, double* b);                          ///< b = a; 0.0
void pm_vector__clear(double* a);                                            ///< a = 0
double pm_vector__dot_product(const double* a, const double* b);
/// c = a x b; c must not share storage with a or b.
void pm_vector__cross_product(const double* a, const double* b, double* c);
double pm_vector__length(const double* a);
/// Divides a by its length when that is above 0 (a zero vector stays); returns the length.
double pm_vector__normalize(double* a);
/// b = a normalised as above; returns the length of a.
double pm_vector__unit_of(const double* a, double* b);
/// c = unit(b - a) as above; returns |b - a|.
double pm_vector__unit_direction(const double* a, const double* b, double* c);
double pm_vector__distance(const double* a, const double* b);
double pm_vector__distance_squared(const double* a, const double* b);
/// 0 when p is as far from a as from b within 1e-6, 1 when a is nearer, 2 when b is nearer.
int pm_vector__nearer_end(const double* a, const double* b, const double* p);
/// 1 when every coordinate differs by at most tol and the squared distance is at most tol^2.
int pm_vector__equal_within(const double* a, const double* b, double tol);
/// First of n points within tol of p (every coordinate and the distance, strictly): 1 with its
/// index, else 0.
int pm_vector__find_within(const double* p, const double* pts, int n, double tol, int* index);
/// Angle in [0, pi] between unit vectors, by acos or asin whichever is better conditioned.
double pm_vector__angle_between_units(const double* a, const double* b);

/// Angle between the directions a and b when it is at most a right angle: status 0 with the
/// angle (0 for parallel directions of the same sense); -1 for opposite or obtuse directions
/// (angle not written).
void pm_vector__angle_if_acute(const double* a, const double* b, double* angle, int* status);
/// Solves a x + b y = p, c x + d y = q for m = (a, b, c, d) and rhs = (p, q): status 0 with x
/// and y; -1 (nothing written) for equal rows or a determinant within the global epsilon.
void pm_vector2__solve_2x2(const double* m, const double* rhs, double* x, double* y, int* status);

void pm_vector2__subtract(const double* a, const double* b, double* c);
double pm_vector2__distance(const double* a, const double* b);
double pm_vector2__length(const double* a);
double pm_vector2__cross(const double* a, const double* b); ///< a.x b.y - a.y b.x
/// Signed angle from a to b in (-pi, pi], counter-clockwise positive; 0 when a or b is zero.
double pm_vector2__angle_between(const double* a, const double* b);
/// The same for two unit vectors given as four doubles.
double pm_vector2__signed_angle(double ax, double ay, double bx, double by);
/// Signed angle at vertex v from the direction to a to the direction to b.
double pm_vector2__angle_at(const double* a, const double* v, const double* b);
/// Crossing of segments a0-a1 and b0-b1 in the plane: 1 with the point, else -1.
int pm_segment2d__intersect(double tol, const double* a0, const double* a1, const double* b0, const double* b1,
                            double* out);
/// 1 with the nearest point when q lies within tol of segment s0-s1, else -1.
int pm_segment2d__near_point(double tol, const double* s0, const double* s1, const double* q, double* out);
/// Foot of q on segment s0-s1 (clamped); with check a box prefilter and a strict distance test
/// against tol. 1 with the foot, else -1 and foot untouched.
int pm_segment2d__point_within(const double* s0, const double* s1, const double* q, int check, double tol,
                               double* foot);
