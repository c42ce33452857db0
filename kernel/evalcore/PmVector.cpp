// Point and vector arithmetic of the evaluation core.
#include "kernel/evalcore/PmVector.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmScalar.h"

#include <cmath>
#include <initializer_list>

// Provides arithmetic on plain arrays of three doubles, then plane vectors and segment tests on
// arrays of two. Results go to arrays the caller owns, and the componentwise routines may write
// over an input. Lengths, unit vectors and distances build on the dot product, and the plane
// angles on one signed angle of unit vectors. The segment intersection falls back on the
// point-near-segment test when its direct solution does not hold. The last two routines read their
// tolerance at run time through pm_tolerance__get, while the others use constants or the caller's
// value.
double pm_vector__add(const double* a, const double* b, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] + b[i];
    return 0.0;
}

void pm_vector__subtract(const double* a, const double* b, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] - b[i];
}

void pm_vector__add_scaled(const double* a, const double* b, double t, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] + t * b[i];
}

void pm_vector__subtract_scaled(const double* a, const double* b, double t, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] - t * b[i];
}

void pm_vector__scale(const double* a, double s, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = s * a[i];
}

// s must not be zero; there is no check, and the components would become infinite or NaN.
void pm_vector__divide(const double* a, double s, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] / s;
}

void pm_vector__midpoint(const double* a, const double* b, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = (a[i] + b[i]) * 0.5;
}

// t = 0 gives a and t = 1 gives b without rounding error. t is not limited to that range, and
// values outside it extrapolate.
void pm_vector__lerp(const double* a, const double* b, double t, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = (1.0 - t) * a[i] + t * b[i];
}

void pm_vector__negate(double* a)
{
    for (int i = 0; i < 3; ++i)
        a[i] = -a[i];
}

void pm_vector__negated(const double* a, double* b)
{
    for (int i = 0; i < 3; ++i)
        b[i] = -a[i];
}

double pm_vector__copy(const double* a, double* b)
{
    for (int i = 0; i < 3; ++i)
        b[i] = a[i];
    return 0.0;
}

void pm_vector__clear(double* a)
{
    a[0] = a[1] = a[2] = 0.0;
}

double pm_vector__dot_product(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// c must not be the same array as a or b: c[0] is written before a[0] and b[0] are read for the
// other components.
void pm_vector__cross_product(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

double pm_vector__length(const double* a)
{
    return std::sqrt(pm_vector__dot_product(a, a));
}

// Returns the length from before the division. A zero vector is left as it is and returns 0, so a
// caller that needs a real direction has to test the result.
double pm_vector__normalize(double* a)
{
    const double l = pm_vector__length(a);
    if (l > 0.0) {
        for (int i = 0; i < 3; ++i)
            a[i] /= l;
    }
    return l;
}

double pm_vector__unit_of(const double* a, double* b)
{
    pm_vector__copy(a, b);
    return pm_vector__normalize(b);
}

// Points from a to b and returns their distance, which lets a caller get direction and coincidence
// test from one call. Coincident points give the zero vector.
double pm_vector__unit_direction(const double* a, const double* b, double* c)
{
    pm_vector__subtract(b, a, c);
    return pm_vector__normalize(c);
}

double pm_vector__distance(const double* a, const double* b)
{
    return std::sqrt(pm_vector__distance_squared(a, b));
}

double pm_vector__distance_squared(const double* a, const double* b)
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return pm_vector__dot_product(d, d);
}

// 1 for a, 2 for b, and 0 when the two distances differ by less than the point tolerance, so a
// near tie is not decided by rounding.
int pm_vector__nearer_end(const double* a, const double* b, const double* p)
{
    const double d1 = pm_vector__distance(a, p);
    const double d2 = pm_vector__distance(b, p);
    if (std::fabs(d1 - d2) < kPmPointTol)
        return 0;
    return d1 < d2 ? 1 : 2;
}

// The test per axis rejects distant points early; the distance then decides. With tol 1, an offset
// of (0.8, 0.8, 0) passes each axis but fails on 1.28 > 1. The limit is inclusive, so identical
// points match even at tol 0.
int pm_vector__equal_within(const double* a, const double* b, double tol)
{
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a[i] - b[i]) > tol)
            return 0;
    }
    return pm_vector__distance_squared(a, b) <= tol * tol ? 1 : 0;
}

// Gives the first match in array order, which need not be the nearest. The limit is strict, so tol
// 0 finds nothing, and index is left untouched when 0 is returned.
int pm_vector__find_within(const double* p, const double* pts, int n, double tol, int* index)
{
    for (int k = 0; k < n; ++k) {
        const double* q = pts + 3 * k;
        if (std::fabs(q[0] - p[0]) < tol && std::fabs(q[1] - p[1]) < tol && std::fabs(q[2] - p[2]) < tol &&
            pm_vector__distance(p, q) < tol) {
            *index = k;
            return 1;
        }
    }
    return 0;
}

double pm_vector__angle_between_units(const double* a, const double* b)
{
    // Rounding can push the dot product of unit vectors slightly past 1, which would make the
    // product under the root negative; hence the clamp.
    double c = pm_vector__dot_product(a, b);
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    const double s = std::sqrt((1.0 + c) * (1.0 - c));
    // The arcsine is taken for c >= s, angles up to 45 degrees. Larger ones, obtuse angles
    // included, need the arccosine, because the sine alone cannot tell 60 degrees from 120.
    return c < s ? safe_acos(c) : safe_asin(s);
}

void pm_vector2__subtract(const double* a, const double* b, double* c)
{
    c[0] = a[0] - b[0];
    c[1] = a[1] - b[1];
}

double pm_vector2__distance(const double* a, const double* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

double pm_vector2__length(const double* a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1]);
}

double pm_vector2__cross(const double* a, const double* b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// Angle from a to b, positive counterclockwise; both must be unit vectors. r is the angle folded
// into the first quadrant, taken from the smaller of sine and cosine, where the inverse function
// is well conditioned. For (1, 0) and (-0.6, -0.8), c is -0.6 and s is -0.8, so r is 0.927 and the
// result r - pi = -2.214. Opposite vectors give pi.
double pm_vector2__signed_angle(double ax, double ay, double bx, double by)
{
    const double pi = 3.141592653589793;
    const double c = ax * bx + ay * by;
    const double s = ax * by - ay * bx;
    const double r = std::fabs(c) < std::fabs(s) ? safe_acos(std::fabs(c)) : safe_asin(std::fabs(s));
    if (s >= 0.0)
        return c >= 0.0 ? r : pi - r;
    return c >= 0.0 ? -r : r - pi;
}

double pm_vector2__angle_between(const double* a, const double* b)
{
    const double la = pm_vector2__length(a);
    const double lb = pm_vector2__length(b);
    // A zero vector has no direction; returning 0 avoids the division by its length.
    if (la == 0.0 || lb == 0.0)
        return 0.0;
    return pm_vector2__signed_angle(a[0] / la, a[1] / la, b[0] / lb, b[1] / lb);
}

double pm_vector2__angle_at(const double* a, const double* v, const double* b)
{
    double da[2], db[2];
    pm_vector2__subtract(a, v, da);
    pm_vector2__subtract(b, v, db);
    return pm_vector2__angle_between(da, db);
}

// Tries the perpendicular foot first, then the two ends. out may have been written even when the
// result is -1, so its content counts only with 1.
int pm_segment2d__near_point(double tol, const double* s0, const double* s1, const double* q, double* out)
{
    const double d[2] = {s1[0] - s0[0], s1[1] - s0[1]};
    const double l = d[0] * d[0] + d[1] * d[1];
    if (l > kNumVanishing) {
        const double t = ((q[0] - s0[0]) * d[0] + (q[1] - s0[1]) * d[1]) / l;
        if (t >= 0.0 && t <= 1.0) {
            out[0] = s0[0] + t * d[0];
            out[1] = s0[1] + t * d[1];
            if (pm_vector2__distance(q, out) <= tol)
                return 1;
        }
    }
    // Covers points just past an end and segments too short to have a direction. With tol 0.1 on
    // (0, 0)-(10, 0), the point (10.05, 0) has t = 1.005, is skipped above and matches the end
    // (10, 0).
    for (const double* s : {s0, s1}) {
        if (pm_vector2__distance(q, s) <= tol) {
            out[0] = s[0];
            out[1] = s[1];
            return 1;
        }
    }
    return -1;
}

int pm_segment2d__intersect(double tol, const double* a0, const double* a1, const double* b0, const double* b1,
                            double* out)
{
    const double da[2] = {a1[0] - a0[0], a1[1] - a0[1]};
    const double db[2] = {b1[0] - b0[0], b1[1] - b0[1]};
    // Minus the cross product of the directions, zero for parallel segments. For (0, 0)-(4, 0) and
    // (1, -1)-(1, 3), e is -16, s and t are both 0.25 and the crossing is (1, 0).
    const double e = -(da[0] * db[1]) + da[1] * db[0];
    if (std::fabs(e) > kNumVanishing) {
        const double g[2] = {b0[0] - a0[0], b0[1] - a0[1]};
        const double s = (-db[1] * g[0] + db[0] * g[1]) / e;
        if (s >= 0.0 && s <= 1.0) {
            const double t = (da[0] * g[1] - da[1] * g[0]) / e;
            if (t >= 0.0 && t <= 1.0) {
                const double pa[2] = {a0[0] + s * da[0], a0[1] + s * da[1]};
                const double pb[2] = {b0[0] + t * db[0], b0[1] + t * db[1]};
                // Both parameters must lead to the same point. With nearly parallel segments the
                // division by a small e magnifies rounding, and such a result goes on to the end
                // point tests.
                if (std::fabs(pa[0] - pb[0]) + std::fabs(pa[1] - pb[1]) <= kPmPointTol) {
                    out[0] = pa[0];
                    out[1] = pa[1];
                    return 1;
                }
            }
        }
    }
    // Parallel, touching or numerically doubtful: try the end points against the other
    // segment.
    if (pm_segment2d__near_point(tol, a0, a1, b1, out) == 1)
        return 1;
    // The order of the tests decides which point stands for an overlap. For (0, 0)-(4, 0) and (2,
    // 0)-(6, 0), b1 is off the first segment and a1 lies on the second, so (4, 0) is returned.
    if (pm_segment2d__near_point(tol, b0, b1, a1, out) == 1)
        return 1;
    if (pm_segment2d__near_point(tol, a0, a1, b0, out) == 1)
        return 1;
    if (pm_segment2d__near_point(tol, b0, b1, a0, out) == 1)
        return 1;
    return -1;
}

// Finds the nearest point of the segment to q. With check 0 the distance does not matter and the
// result is 1; otherwise q must lie closer than tol. foot is written only on success.
int pm_segment2d__point_within(const double* s0, const double* s1, const double* q, int check, double tol, double* foot)
{
    if (check != 0) {
        double gap[2];
        for (int i = 0; i < 2; ++i) {
            const double lo = std::fmin(s0[i], s1[i]);
            const double hi = std::fmax(s0[i], s1[i]);
            // Distance by which q lies outside the segment's bounding box on this axis. The box
            // contains the segment, so a q too far from the box is too far from the segment.
            gap[i] = q[i] < lo ? lo - q[i] : (q[i] > hi ? q[i] - hi : 0.0);
            if (gap[i] > tol)
                return -1;
        }
        if (gap[0] * gap[0] + gap[1] * gap[1] > tol * tol)
            return -1;
    }
    const double d[2] = {s1[0] - s0[0], s1[1] - s0[1]};
    const double ld2 = d[0] * d[0] + d[1] * d[1];
    const double w[2] = {q[0] - s0[0], q[1] - s0[1]};
    const double lw2 = w[0] * w[0] + w[1] * w[1];
    // Starts at s0, which remains the answer for a segment without length, for q at s0 and for a
    // projection before the start.
    double f[2] = {s0[0], s0[1]};
    if (ld2 > kNumVanishing && lw2 > kNumVanishing) {
        const double ld = std::sqrt(ld2);
        const double u[2] = {d[0] / ld, d[1] / ld};
        // Length along the segment, not a fraction, so it is compared with ld. For (0, 0)-(3, 4)
        // and q = (6, 0), m is 3.6 and the foot (2.16, 2.88).
        const double m = u[0] * w[0] + u[1] * w[1];
        if (m >= ld) {
            f[0] = s1[0];
            f[1] = s1[1];
        } else if (m > 0.0) {
            f[0] = s0[0] + m * u[0];
            f[1] = s0[1] + m * u[1];
        }
    }
    if (check != 0) {
        const double e[2] = {f[0] - q[0], f[1] - q[1]};
        if (!(e[0] * e[0] + e[1] * e[1] < tol * tol))
            return -1;
    }
    foot[0] = f[0];
    foot[1] = f[1];
    return 1;
}

namespace {
constexpr double kHalfPi = 1.5707963267948966;
} // namespace

// Gives the angle of two vectors of any length when it is at most 90 degrees, right angle
// included. Otherwise status is -1 and angle keeps its old value.
void pm_vector__angle_if_acute(const double* a, const double* b, double* angle, int* status)
{
    *status = 0;
    const double eps = pm_tolerance__get(0);
    double ua[3], ub[3], c[3];
    pm_vector__unit_of(a, ua);
    pm_vector__unit_of(b, ub);
    pm_vector__cross_product(ua, ub, c);
    if (pm_vector__length(c) < eps) {
        // Parallel vectors are settled by the sign of the dot product: the same direction is angle
        // 0, opposite ones are refused. A zero vector has dot product 0 and is refused too.
        if (pm_vector__dot_product(ua, ub) > 0.0) {
            *angle = 0.0;
        } else {
            *status = -1;
        }
        return;
    }
    // The angle about the unit cross product runs from 0 to pi.
    const double t = pm_vector__angle_between_units(ua, ub);
    if (t > kHalfPi && t < 3.0 * kHalfPi) {
        *status = -1;
        return;
    }
    *angle = t;
}

// Cramer's rule with m stored by rows: m[0] x + m[1] y = rhs[0] and m[2] x + m[3] y = rhs[1]. For
// {2, 1, 1, 3} and {5, 10}, det is 5, x is 1 and y is 3.
void pm_vector2__solve_2x2(const double* m, const double* rhs, double* x, double* y, int* status)
{
    const double eps = pm_tolerance__get(0);
    const double det = m[0] * m[3] - m[2] * m[1];
    // Rejects two nearly equal rows and a determinant within eps of zero; the negated comparison
    // also catches NaN. eps is absolute, so a system with very small coefficients can be refused
    // although its rows are independent. x and y are then left unchanged.
    if ((std::fabs(m[0] - m[2]) < eps && std::fabs(m[1] - m[3]) < eps) || !(std::fabs(det) > eps)) {
        *status = -1;
        return;
    }
    *x = (rhs[0] * m[3] - m[1] * rhs[1]) / det;
    *y = (m[0] * rhs[1] - rhs[0] * m[2]) / det;
    *status = 0;
}
