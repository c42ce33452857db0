// Exact quadratic rational forms of circles, arcs, ellipses and elliptic arcs.
#include "kernel/numeric/PmRationalConic.h"

#include "kernel/numeric/PmConicBezier.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kRootHalf = 0.7071067811865476;
// A shortfall whose sagitta is this small closes the conic.
constexpr double kClosingSagitta = 1e-6;
// Shortfalls of arcs beyond this never close them.
constexpr double kClosingAngle = 0.1;
// A crossing's parameter, coordinate (mm) or angle (rad) within this of 0 is 0: the rounding
// of its solution, a hundredth of the point tolerance, so no point moves by snapping.
constexpr double kSnap = 1e-8;
// Radians: a sweep short of a full turn by less than this is not drawn as a partial arc.
constexpr double kFullSweepRad = 1e-6;
// A discriminant within this of 0 is a double root; below -this, no root.
constexpr double kDiscriminantZero = 1e-6;
// The cosine of a crossing's eccentric angle (its offset along the first axis over that radius)
// within this of 1 or -1 puts the crossing on the vertex: a line touching there is a double root,
// solved only to about the square root of the rounding, and acos is steepest there. The snap
// moves an angle by at most 1.4e-3 rad.
constexpr double kVertexCosine = 1e-6;

// The row-vector placement of the plane of normal n at c: axes in rows 0..2, origin in row 3.
void planeFrame(const double* c, const double* n, double* m)
{
    double f[16];
    pm_frame__from_normal(n, c, f);
    // The numeric layer stores its frames column by column: axis r is f[r], f[4 + r], f[8 + r].
    for (int r = 0; r < 4; ++r) {
        // This transposes the frame: row 1 of m takes f[1], f[5] and f[9], and row 3 takes the
        // origin from f[3], f[7] and f[11], the layout place() reads.
        for (int k = 0; k < 4; ++k)
            m[4 * r + k] = f[4 * k + r];
    }
}

void place(const double* m, double* p)
{
    // The result overwrites p, so the old coordinates are copied first; each new coordinate needs
    // all three of them.
    const double x = p[0], y = p[1], z = p[2];
    for (int k = 0; k < 3; ++k)
        p[k] = x * m[k] + y * m[4 + k] + z * m[8 + k] + m[12 + k];
}

// Segment count of a sweep.
int countOf(double sweep)
{
    // A segment spans at most a quarter turn, so its half angle stays within 45 degrees and the
    // division by its cosine in the arc code stays well away from 0. The limits are inclusive: a
    // sweep of exactly kPi gives 2 segments, and a sweep of 2.0 gives 2 segments of 1.0 each.
    if (sweep <= kHalfPi)
        return 1;
    if (sweep <= kPi)
        return 2;
    if (sweep <= 3.0 * kHalfPi)
        return 3;
    return 4;
}

} // namespace

// Four quarter segments run counter-clockwise. Each middle point is the corner of the square
// around the circle, where the tangents at the segment's ends cross, and each joint is stored
// twice, as the end of one segment and the start of the next.
int pm_rbezier__circle_local(double r, double* p, double* w)
{
    const double pts[12][2] = {{r, 0},  {r, r},   {0, r},  {0, r},  {-r, r}, {-r, 0},
                               {-r, 0}, {-r, -r}, {0, -r}, {0, -r}, {r, -r}, {r, 0}};
    for (int i = 0; i < 12; ++i) {
        p[3 * i] = pts[i][0];
        p[3 * i + 1] = pts[i][1];
        p[3 * i + 2] = 0.0;
        // The middle point of a quarter segment weighs the cosine of its half angle, 45 degrees.
        w[i] = i % 3 == 1 ? kRootHalf : 1.0;
    }
    return 0;
}

void pm_rbezier__full_circle(const double* centre, double r, const double* normal, const double* /*xaxis*/,
                             double* points, double* weights)
{
    pm_rbezier__circle_local(r, points, weights);
    double m[16];
    planeFrame(centre, normal, m);
    for (int i = 0; i < 12; ++i)
        place(m, points + 3 * i);
}

int pm_rbezier__from_arc(const PmArcRecord& a, double* points, double* weights, int* count, int* order, int* closed)
{
    // An end angle below the start means the arc runs through 0, so a turn is added: start 5.5 and
    // end 0.5 give 0.5 + 6.2832 - 5.5 = 1.2832.
    const double sweep = a.end >= a.start ? a.end - a.start : a.end + kTwoPi - a.start;
    const double delta = std::fabs(kTwoPi - sweep);
    *order = 3;
    // At radius 100 the sagitta limit lets a shortfall of about 1.4e-4 rad close the circle. The
    // separate limit on delta is needed because equal start and end angles give a delta of a full
    // turn, whose cosine is also 1; without it an empty arc would become a full circle.
    if (std::fabs((1.0 - std::cos(delta)) * a.radius) <= kClosingSagitta && std::cos(delta) > 0.0 &&
        delta < kClosingAngle) {
        pm_rbezier__full_circle(a.centre, a.radius, a.normal, a.xaxis, points, weights);
        *count = 4;
        *closed = 1;
        return 0;
    }
    const int n = countOf(sweep);
    const double sigma = sweep / n;
    double m[16];
    planeFrame(a.centre, a.normal, m);
    const double r = a.radius;
    for (int i = 0; i < n; ++i) {
        double s = a.start + i * sigma, e = a.start + (i + 1) * sigma;
        // Both ends of the segment are brought back by at most one turn, so a segment that passes
        // 0 ends up with s above e.
        for (double* v : {&s, &e}) {
            if (*v < 0.0)
                *v += kTwoPi;
            if (*v > kTwoPi)
                *v -= kTwoPi;
        }
        double mid = (s + e) / 2.0, half = (e - s) / 2.0;
        // For a segment through 0 the plain mean lies on the far side of the circle, so both
        // values are shifted by half a turn. With s = 5.5 and e = 0.5, mid goes from 3.0 to 6.1416
        // and half from -2.5 to 0.6416.
        if (s > e) {
            mid += kPi;
            half += kPi;
        }
        double* p = points + 9 * i;
        if (i == 0) {
            p[0] = r * std::cos(s), p[1] = r * std::sin(s), p[2] = 0.0;
            place(m, p);
        } else {
            // The previous end point is already placed in space. Copying it makes the joint
            // identical in both segments, and placing it again would move it twice.
            std::copy(p - 3, p, p);
        }
        // The end tangents cross on the bisector at r / cos(half), and the matching weight is
        // cos(half). A quarter of radius 10 gets its middle point at distance 14.142 with weight
        // 0.7071.
        const double rm = r / std::cos(half);
        p[3] = rm * std::cos(mid), p[4] = rm * std::sin(mid), p[5] = 0.0;
        p[6] = r * std::cos(e), p[7] = r * std::sin(e), p[8] = 0.0;
        place(m, p + 3);
        place(m, p + 6);
        weights[3 * i] = 1.0;
        weights[3 * i + 1] = std::cos(half);
        weights[3 * i + 2] = 1.0;
    }
    *count = n;
    *closed = 0;
    return 0;
}

void pm_ellipse__placement_matrix(const double* centre, const double* normal, const double* /*xaxis*/, double phi,
                                  double* m)
{
    double f[16];
    planeFrame(centre, normal, f);
    // The turn by phi acts in the local plane before the placement, so phi counts from the first
    // axis of the frame built from the normal, not from the record's x axis.
    pm_frame__turned(f, phi, m);
}

// The product is written while f is still being read, so out must not overlap f.
void pm_frame__turned(const double* f, double angle, double* out)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Row 0 is the image of the local x axis: a turn of 90 degrees sends it to the local y axis.
    const double turn[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            double v = 0.0;
            for (int q = 0; q < 4; ++q)
                v += turn[4 * r + q] * f[4 * q + k];
            out[4 * r + k] = v;
        }
    }
}

int pm_rbezier__ellipse_local(double r1, double r2, double* p, double* w)
{
    // The joints lie at parameter angles of 45 degrees and its odd multiples, and the middle
    // points on the axes. With r1 = 2 and r2 = 1 the first segment runs from (1.4142, -0.7071) to
    // (1.4142, 0.7071) with its middle point at (2.8284, 0), and its halfway point is the vertex
    // (2, 0).
    const double g = r1 * std::cos(kPi / 4.0), h = r2 * std::sin(kPi / 4.0);
    const double a = r1 / std::cos(kPi / 4.0), b = r2 / std::sin(kPi / 4.0);
    const double pts[12][2] = {{g, -h}, {a, 0},  {g, h},   {g, h},   {0, b},  {-g, h},
                               {-g, h}, {-a, 0}, {-g, -h}, {-g, -h}, {0, -b}, {g, -h}};
    for (int i = 0; i < 12; ++i) {
        p[3 * i] = pts[i][0];
        p[3 * i + 1] = pts[i][1];
        p[3 * i + 2] = 0.0;
        const int seg = i / 3;
        // Both branches give the weight of a quarter segment, about 0.7071.
        w[i] = i % 3 != 1 ? 1.0 : (seg % 2 == 0 ? std::cos(kPi / 4.0) : std::sin(kPi / 4.0));
    }
    return 0;
}

void pm_rbezier__full_ellipse(const PmEllipseRecord& e, double* points, double* weights)
{
    pm_rbezier__ellipse_local(e.r1, e.r2, points, weights);
    double m[16];
    pm_ellipse__placement_matrix(e.centre, e.normal, e.xaxis, e.phi, m);
    for (int i = 0; i < 12; ++i)
        place(m, points + 3 * i);
}

void pm_rbezier__from_ellipse(const PmEllipseRecord& e, double start, double end, double* points, double* weights,
                              int* count, int* order, int* closed)
{
    // The given angles are converted to parameter angles, the t of (r1 cos t, r2 sin t), before
    // the sweep is taken, because the segments are split evenly in t.
    const double m0 = pm_ellipse__circle_angle(e.r1, e.r2, start);
    const double n0 = pm_ellipse__circle_angle(e.r1, e.r2, end);
    const double sweep = n0 >= m0 ? n0 - m0 : n0 + kTwoPi - m0;
    const double delta = std::fabs(kTwoPi - sweep);
    *order = 3;
    if (std::fabs(e.r1 * (1.0 - std::cos(delta))) <= kClosingSagitta && std::cos(delta) > 0.0) {
        pm_rbezier__full_ellipse(e, points, weights);
        *count = 4;
        *closed = 1;
        return;
    }
    // A sweep this close to a full turn gets past the closing test only when r1 exceeds about 2e6.
    // The count then comes from the caller, so it must be positive on entry: sigma divides by it.
    if (sweep < kTwoPi - kFullSweepRad)
        *count = countOf(sweep);
    const double sigma = sweep / *count;
    for (int i = 0; i < *count; ++i) {
        // The end angle of one segment and the start angle of the next come from the same
        // expression, so the joints agree. The angles may exceed a full turn; the range test wraps
        // them later.
        pm_rbezier__ellipse_segment(e, m0 + i * sigma, m0 + (i + 1) * sigma, points + 9 * i, weights + 3 * i);
    }
    *closed = 0;
}

int pm_rbezier__ellipse_segment(const PmEllipseRecord& e, double t0, double t1, double* p, double* w)
{
    // All three points are found in local coordinates, since the tangent formula needs the centre
    // at the origin and the radii along x and y. Only then are they placed.
    p[0] = e.r1 * std::cos(t0), p[1] = e.r2 * std::sin(t0), p[2] = 0.0;
    p[6] = e.r1 * std::cos(t1), p[7] = e.r2 * std::sin(t1), p[8] = 0.0;
    // This value remains when no weight can be derived for the middle point.
    double w1 = 1.0;
    pm_rbezier__conic_middle(p, p + 6, t0, t1, e.r1, e.r2, p + 3, &w1);
    w[0] = 1.0;
    w[1] = w1;
    w[2] = 1.0;
    double m[16];
    pm_ellipse__placement_matrix(e.centre, e.normal, e.xaxis, e.phi, m);
    for (int i = 0; i < 3; ++i)
        place(m, p + 3 * i);
    return 0;
}

int pm_rbezier__conic_middle(const double* p0, const double* p2, double t0, double t1, double r1, double r2, double* p1,
                             double* w1)
{
    (void)pm_ellipse__tangent_crossing(r1, r2, p0, p2, p1);
    // Ends that coincide have parallel tangents and no usable crossing, so the segment collapses
    // to one point of weight 1, replacing whatever the crossing wrote.
    if (pm_vector__near_equal(p0, p2, kPmPointTol) == 1) {
        std::copy(p0, p0 + 3, p1);
        *w1 = 1.0;
        return 0;
    }
    (void)pm_rbezier__conic_weight(r1, r2, p0, p2, t0, t1, p1, w1);
    return 0;
}

int pm_ellipse__tangent_at(double r1, double r2, const double* p, double* t)
{
    // The derivative of (r1 cos t, r2 sin t) is (-r1 sin t, r2 cos t); putting x / r1 for cos t
    // and y / r2 for sin t avoids needing t. Both radii must be non-zero.
    t[0] = -p[1] * r1 / r2;
    t[1] = p[0] * r2 / r1;
    t[2] = 0.0;
    return 0;
}

int pm_ellipse__tangent_crossing(double r1, double r2, const double* p0, const double* p2, double* p1)
{
    double t0[3], t2[3];
    pm_ellipse__tangent_at(r1, r2, p0, t0);
    pm_ellipse__tangent_at(r1, r2, p2, t2);
    const double a1[2] = {p0[0] + t0[0], p0[1] + t0[1]};
    const double b1[2] = {p2[0] + t2[0], p2[1] + t2[1]};
    double s = 0.0, u = 0.0;
    int state = 0;
    const int r = pm_line2d__crossing(p0, a1, p2, b1, &s, &u, &state, p1);
    // On -1 the middle point has not been written, because the crossing stops before that for
    // parallel tangents.
    return state != 0 && r != 999 ? 0 : -1;
}

int pm_line2d__crossing(const double* a0, const double* a1, const double* b0, const double* b1, double* t1, double* t2,
                        int* state, double* point)
{
    const double d1[2] = {a1[0] - a0[0], a1[1] - a0[1]};
    const double d2[2] = {b1[0] - b0[0], b1[1] - b0[1]};
    const double D[2] = {a0[0] - b0[0], a0[1] - b0[1]};
    // For the unit circle's tangents at (1, 0) and (0, 1), d1 = (0, 1), d2 = (-1, 0) and D = (1,
    // -1), so m = -1, t1 = 1, t2 = -1 and the crossing is (1, 1).
    const double m = d2[0] * d1[1] - d1[0] * d2[1];
    if (m == 0.0) { // EXACT: parallel lines have no crossing
        *state = 0;
        return 999;
    }
    *t1 = (d2[1] * D[0] - d2[0] * D[1]) / m;
    *t2 = (D[0] * d1[1] - d1[0] * D[1]) / m;
    // Snapping comes before the point is computed, so a crossing at the start of the first line
    // begins from exactly a0.
    pm_num__snap_small(t1, kSnap);
    pm_num__snap_small(t2, kSnap);
    point[0] = a0[0] + *t1 * d1[0];
    point[1] = a0[1] + *t1 * d1[1];
    point[2] = 0.0;
    pm_vector__snap_small(point, kSnap);
    *state = 1;
    return 0;
}

int pm_vector__near_equal(const double* a, const double* b, double tol)
{
    for (int k = 0; k < 3; ++k) {
        // The negated comparison makes a NaN coordinate count as unequal.
        if (!(std::fabs(a[k] - b[k]) <= tol))
            return 0;
    }
    return 1;
}

int pm_rbezier__conic_weight(double r1, double r2, const double* p0, const double* p2, double t0, double t1,
                             const double* p1, double* w1)
{
    const double mid[3] = {(p0[0] + p2[0]) / 2.0, (p0[1] + p2[1]) / 2.0, 0.0};
    const double centre[3] = {0, 0, 0}, radii[2] = {r1, r2};
    const double range[2] = {t0, t1};
    // An empty range leaves the count unwritten, so it must start at 0 to end in 944 below.
    int count = 0;
    double ts[2], angles[2], pts[6];
    pm_ellipse__line_crossing_in_range(centre, radii, range, mid, p1, &count, ts, angles, pts);
    if (count != 1)
        return 944;
    // The line from the chord's middle M to P1 meets the arc at S = (M + w P1) / (1 + w), so w is
    // the ratio of the distances from S to M and to P1. On a unit quarter circle these are 0.2929
    // and 0.4142, giving 0.7071.
    const double* s = pts;
    const double toP1 = std::hypot(s[0] - p1[0], s[1] - p1[1]);
    if (toP1 == 0.0)
        return 988; // EXACT: the crossing is the middle point itself
    *w1 = std::hypot(s[0] - mid[0], s[1] - mid[1]) / toP1;
    return 0;
}

int pm_ellipse__line_crossing(const double* c, const double* radii, const double* a, const double* b, int* count,
                              double* ts, double* angles, double* points)
{
    const double r1 = radii[0], r2 = radii[1];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double ex = a[0] - c[0], ey = a[1] - c[1];
    // These are the coefficients in t after putting a + t (b - a) into the ellipse equation
    // multiplied by r1^2 r2^2, so t is 0 at a and 1 at b.
    const double qa = r2 * r2 * dx * dx + r1 * r1 * dy * dy;
    const double qb = 2.0 * (r2 * r2 * dx * ex + r1 * r1 * dy * ey);
    const double qc = r2 * r2 * ex * ex + r1 * r1 * ey * ey - r1 * r1 * r2 * r2;
    double roots[2];
    *count = 0;
    pm_polynomial__quadratic_simple(qa, qb, qc, roots, count);
    for (int i = 0; i < *count; ++i) {
        double t = roots[i];
        pm_num__snap_small(&t, kSnap);
        ts[i] = t;
        double* p = points + 3 * i;
        p[0] = a[0] + t * dx;
        p[1] = a[1] + t * dy;
        p[2] = 0.0;
        double h = (p[0] - c[0]) / r1;
        // Rounding can push the ratio just past 1, where acos would return NaN.
        h = std::clamp(h, -1.0, 1.0);
        if (h > 1.0 - kVertexCosine)
            h = 1.0;
        if (h < kVertexCosine - 1.0)
            h = -1.0;
        // acos covers only the upper half, so points below the centre take the mirrored angle. The
        // result is the parameter angle, comparable with the segment's t0 and t1.
        double angle = p[1] - c[1] >= 0.0 ? std::acos(h) : kTwoPi - std::acos(h);
        pm_num__snap_small(&angle, kSnap);
        angles[i] = angle;
    }
    return *count <= 0 ? -1 : 0;
}

void pm_ellipse__line_crossing_in_range(const double* centre, const double* radii, const double* range, const double* a,
                                        const double* b, int* count, double* ts, double* angles, double* points)
{
    int n = 0;
    double t[2], an[2], p[6];
    pm_ellipse__line_crossing(centre, radii, a, b, &n, t, an, p);
    const double s = pm_angle__wrap_closed(range[0]), e = pm_angle__wrap_closed(range[1]);
    // A single crossing is passed on without a range test; only a pair is filtered.
    if (n != 2) {
        *count = n;
        for (int i = 0; i < n; ++i) {
            ts[i] = t[i];
            angles[i] = an[i];
            std::copy(p + 3 * i, p + 3 * i + 3, points + 3 * i);
        }
        return;
    }
    if (e == s)
        return; // EXACT: an empty range keeps nothing and writes no count
    int kept = 0;
    for (int i = 0; i < 2; ++i) {
        // A range from 6.0 to 7.0 wraps to s = 6.0 and e = 0.7168, and then keeps angles from 6.0
        // up to a full turn and from 0 up to 0.7168.
        const bool in =
            e > s ? (an[i] >= s && an[i] <= e) : ((an[i] >= s && an[i] <= kTwoPi) || (an[i] >= 0.0 && an[i] <= e));
        if (!in)
            continue;
        ts[kept] = t[i];
        angles[kept] = an[i];
        std::copy(p + 3 * i, p + 3 * i + 3, points + 3 * kept);
        ++kept;
    }
    *count = kept;
}

int pm_polynomial__quadratic_simple(double a, double b, double c, double* roots, int* count)
{
    *count = 0;
    if (a == 0.0) { // EXACT: not a quadratic
        if (b == 0.0)
            return 888;
        roots[0] = -c / b;
        *count = 1;
        return 0;
    }
    const double d = b * b - 4.0 * a * c;
    // Near zero the root term is dropped and one root is reported; roots[1] is filled but not
    // counted.
    if (std::fabs(d) < kDiscriminantZero) {
        roots[0] = -b / (2.0 * a);
        roots[1] = 0.0;
        *count = 1;
        return 0;
    }
    if (d <= -kDiscriminantZero)
        return 0;
    const double s = std::sqrt(d);
    // With a positive a the larger root comes first: x^2 - 5x + 6 has d = 1 and gives 3, then 2.
    roots[0] = (-b + s) / (2.0 * a);
    roots[1] = (-b - s) / (2.0 * a);
    *count = 2;
    return 0;
}

double pm_angle__wrap_closed(double angle)
{
    // An infinity would keep the loops below running forever, since taking off a turn does not
    // change it.
    if (!std::isfinite(angle))
        return angle;
    // fmod bounds the number of loop passes for large angles. It keeps the sign, so the loops must
    // still follow. A full turn itself stays as it is instead of becoming 0.
    if (std::fabs(angle) > 4.0 * kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    while (angle < 0.0)
        angle += kTwoPi;
    while (angle > kTwoPi)
        angle -= kTwoPi;
    return angle;
}

int pm_vector__snap_small(double* v, double tol)
{
    for (int k = 0; k < 3; ++k)
        pm_num__snap_small(v + k, tol);
    return 0;
}

int pm_num__snap_small(double* v, double tol)
{
    if (std::fabs(*v) < tol)
        *v = 0.0;
    return 0;
}
