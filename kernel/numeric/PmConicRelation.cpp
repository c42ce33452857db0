// Points and planes against circles and ellipses.
#include "kernel/numeric/PmConicRelation.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmArcExtent.h"
#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmRelation.h"

#include <algorithm>
#include <cmath>

namespace {

// Coefficients of a cos t + b sin t + c = 0, scaled by the largest, below this are zero; a
// cosine beyond 1 by more than this has no angle.
constexpr double kTrigZero = 1e-10;
double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double len(const double* a)
{
    return std::sqrt(dot(a, a));
}

// Local point (x, y, z, 1) mapped by a column-ordered frame.
void toWorld(const double* f, double x, double y, double z, double* out)
{
    const double row[4] = {x, y, z, 1.0};
    double w[4];
    pm_matrix__multiply_n(row, f, 1, 4, 4, w);
    for (int k = 0; k < 3; ++k)
        out[k] = w[k];
}

// Row r (from 0) of a column-ordered frame.
void frameRow(const double* f, int r, double* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = f[4 * k + r];
}

// Polar angle of (x, y) in [0, 2pi); 0 for a vector too short to have one.
double polar(double x, double y)
{
    int status = 0;
    double length = 0.0, angle = 0.0;
    pm_vector2__polar(x, y, status, length, angle);
    return angle;
}

// Perpendicular, parallel or general for the pair-case table.
enum class PairClass { General, Perpendicular, Parallel };

// Works on the three products of the unit components: their sum is the cosine of the angle.
// Opposite directions count as parallel, since the absolute cosine is compared with 1. For example
// (1,0,0) and (-2,0,0) give a sum of -1 and Parallel, while (1,1,0) and (1,-1,0) give 0.5 - 0.5 =
// 0 and Perpendicular. Both lengths are divisors, so the vectors should not be zero.
PairClass classify(const double* u, const double* v, double tol)
{
    const double lu = len(u), lv = len(v);
    double sum = 0.0, g = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double p = u[i] * v[i] / (lu * lv);
        sum += p;
        g = std::max(g, std::fabs(p));
    }
    // The cosine is measured against its largest term, so cancellation between the terms is judged
    // relative to their own size. With no term at all the ratio is taken as 0, which avoids a
    // division by zero.
    const double r = g == 0.0 ? 0.0 : std::fabs(sum) / g;
    const double t = std::fabs(std::fabs(sum) - 1.0) / std::max(g, 1.0);
    if (t < tol)
        return PairClass::Parallel;
    if (r < tol)
        return PairClass::Perpendicular;
    return PairClass::General;
}

} // namespace

// Finds the nearest and the farthest circle point by solving for the angles where the distance is
// stationary. How much is filled in depends on cls: feet, vectors and angles are written in the
// general and in-plane cases, onPoint when cls ends as 5. The return value is 0 in every case, so
// callers have to read cls and count.
int pm_rel__point_circle(const double* c, const double& r, const double* n, const double* p, int& cls, int& count,
                         double* dist, double* feet, double* vectors, double* onPoint, double* angles)
{
    const double twoPi = pm_num__constants().twoPi;
    pm_levels__run([&](double tol) {
        // The results are reset inside the lambda, so a run at another tolerance does not inherit
        // the class or count of an earlier one.
        cls = 0;
        count = 0;
        double f[16], x[3], y[3], w[3], pc[3];
        pm_frame__from_normal(n, c, f);
        frameRow(f, 0, x);
        frameRow(f, 1, y);
        for (int k = 0; k < 3; ++k) {
            w[k] = c[k] - p[k];
            pc[k] = p[k] - c[k];
        }
        // With the point at (px, py) in the circle's frame, the distance is stationary where px
        // sin t - py cos t = 0. Taking a from p - c and b from c - p puts the minus sign into b. A
        // point at (3, 4) gives a = 3, b = -4 and tan t = 4/3: the near angle and the one
        // opposite.
        double a = dot(x, pc), b = dot(y, w), zero = 0.0;
        const double lw = len(w);
        // At the centre every circle point is equally far, so no foot is chosen and both distances
        // are the radius. This must come before the direction test, which needs a w with a
        // direction.
        if (lw < tol) {
            cls = 4;
            count = 2;
            dist[0] = dist[1] = r;
            return false;
        }
        int s = 0;
        pm_vector__direction_relation(w, n, s);
        if (s == 2) {
            cls = 2;
            count = 1;
            // On the axis the whole circle lies at one distance, the hypotenuse of the radius and
            // the height. For r = 3 and height 4 both entries of dist become 5, although count is
            // 1.
            dist[0] = dist[1] = std::sqrt(r * r + lw * lw);
            return false;
        }
        if (s == 1)
            cls = 3;
        int solutions = 0;
        double t[2];
        pm_trig__solve_sin_cos(a, b, zero, 0.0, twoPi, solutions, t);
        if (solutions <= 0) {
            cls = -1;
            return false;
        }
        count = std::min(solutions, 2);
        for (int i = 0; i < count; ++i)
            angles[i] = t[i];
        for (int i = 0; i < count; ++i) {
            double* foot = feet + 3 * i;
            double* v = vectors + 3 * i;
            toWorld(f, r * std::cos(t[i]), r * std::sin(t[i]), 0.0, foot);
            for (int k = 0; k < 3; ++k)
                v[k] = foot[k] - p[k];
            dist[i] = len(v);
            // A foot within tolerance turns the class into 5, also over the in-plane class 3. Its
            // angle goes to angles[0] whichever root it was, while feet and dist keep the order of
            // the roots.
            if (dist[i] < tol) {
                cls = 5;
                dist[i] = 0.0;
                std::fill(v, v + 3, 0.0);
                angles[0] = t[i];
                std::copy(foot, foot + 3, onPoint);
            }
        }
        return cls == 5;
    });
    return 0;
}

// Collects parameter angles where the distance to the ellipse is stationary, by symmetry on the
// axis and by Newton iteration elsewhere, then turns up to four of them into feet. The output
// arrays need room for four entries. Degenerate radii or normal leave cls and count at 0.
int pm_rel__point_ellipse(const double* c, const double& a, const double& b, const double* n, const double& q,
                          const double* p, int& cls, int& count, double* dist, double* feet, double* vectors,
                          double* onPoint, double* angles)
{
    const PmNumConstants& k = pm_num__constants();
    const double e2 = k.epsilon * k.epsilon;
    cls = 0;
    count = 0;
    if (a < k.epsilon || b < k.epsilon || dot(n, n) < e2)
        return 0;
    // g is the frame turned by q, so that the radii lie along its axes, and h takes world points
    // into it. Feet must go back through g, not f, or the turn would be lost.
    double f[16], g[16], h[16];
    pm_frame__from_normal(n, c, f);
    pm_frame__rotate_about_z(q, f, g);
    pm_frame__inverse(g, c, h);
    const double row[4] = {p[0], p[1], p[2], 1.0};
    double local[4];
    pm_matrix__multiply_n(row, h, 1, 4, 4, local);
    const double x = local[0], y = local[1], z = local[2];
    // The comparisons are between squares, hence the squared epsilon. The centre is tested first
    // because it also meets the conditions of the axis and of the plane.
    if (x * x + y * y + z * z < e2) {
        cls = 4;
    } else if (x * x + y * y < e2) {
        cls = 2;
    } else if (z * z < e2) {
        cls = 3;
    }
    double cand[16];
    int nc = 0;
    // Seen from the axis, the distance depends on the ellipse radius alone, so the stationary
    // points are the four ends of the axes at quarter turns.
    if (cls == 2 || cls == 4) {
        for (int i = 0; i < 4; ++i)
            cand[nc++] = i * k.halfPi;
    } else {
        // These are the coefficients of kk sin t cos t + l cos t + m sin t, which is minus half
        // the derivative of the squared distance to the point. Dividing by the largest leaves the
        // roots in place and gives the zero tests below a common scale.
        double kk = a * a - b * b, l = b * y, m = -a * x;
        const double gmax = std::max({std::fabs(kk), std::fabs(l), std::fabs(m)});
        if (gmax < e2)
            return 0;
        kk /= gmax, l /= gmax, m /= gmax;
        // Eight starts, 45 degrees apart, are used because one Newton run finds a single root and
        // the equation can have up to four. Runs that do not converge are dropped.
        for (int s = 0; s < 8; ++s) {
            double t = s * k.twoPi / 8.0;
            bool converged = false;
            for (int it = 0; it < 20; ++it) {
                const double fv = kk * std::sin(t) * std::cos(t) + l * std::cos(t) + m * std::sin(t);
                if (std::fabs(fv) < e2) {
                    converged = true;
                    break;
                }
                const double d = kk * std::cos(2.0 * t) - l * std::sin(t) + m * std::cos(t);
                // A slope this small would make the Newton step blow up, so this start is
                // abandoned.
                if (std::fabs(d) < e2)
                    break;
                const double step = fv / d;
                t = std::fmod(t - step, k.twoPi);
                if (t < 0.0)
                    t += k.twoPi;
                // Adding a full turn to a tiny negative angle can round to exactly 2pi; this
                // brings it back to 0 and keeps t in [0, 2pi).
                if (t >= k.twoPi)
                    t -= k.twoPi;
                if (std::fabs(step) <= e2) {
                    converged = true;
                    break;
                }
            }
            if (!converged)
                continue;
            bool known = false;
            // Several starts usually reach the same root. The angle difference times a turns it
            // into a length that can be compared with epsilon.
            for (int j = 0; j < nc && !known; ++j)
                known = a * std::fabs(t - cand[j]) < k.epsilon;
            if (!known && nc < 16)
                cand[nc++] = t;
        }
    }
    if (nc == 0) {
        cls = 0;
        return 0;
    }
    double taken[4];
    for (int i = 0; i < nc && count < 4; ++i) {
        const double t = cand[i];
        bool skip = false;
        for (int j = 0; j < count && !skip; ++j)
            skip = a * std::fabs(t - taken[j]) < k.epsilon;
        if (skip)
            continue;
        taken[count] = t;
        double* foot = feet + 3 * count;
        double* v = vectors + 3 * count;
        toWorld(g, a * std::cos(t), b * std::sin(t), 0.0, foot);
        // The reported angle is the polar angle of the foot, not the parameter t. With a = 2, b =
        // 1 and t = 45 degrees it is atan(1/2), about 26.6 degrees.
        angles[count] = polar(a * std::cos(t), b * std::sin(t));
        for (int j = 0; j < 3; ++j)
            v[j] = foot[j] - p[j];
        dist[count] = len(v);
        ++count;
    }
    double best = 1e20;
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (dist[i] < best) {
            best = dist[i];
            at = i;
        }
    }
    // The nearest foot decides whether the point is on the ellipse, with a fixed limit of 0.01
    // instead of epsilon. angles[0] then belongs to onPoint and need not match the first entry of
    // feet.
    if (at >= 0 && best < 0.01) {
        cls = 5;
        std::copy(feet + 3 * at, feet + 3 * at + 3, onPoint);
        angles[0] = angles[at];
    }
    return 0;
}

// Gathers the angles where the conic meets the plane and those where its distance to the plane is
// stationary, then drops each one perpendicularly onto the plane. Results of zero length become
// crossings and the others become pairs. On degenerate input cls and both counts are -1 and
// normalAngle is not written.
int pm_rel__conic_plane(const double* c, const double& a, const double& b, const double* n, const double& q,
                        const double* planePoint, const double* m, int& crossCount, int& cls, int& pairCount,
                        double* pairDist, double* pairConic, double* pairPlane, double* pairVectors,
                        double* crossPoints, double* pairAngles, double* crossAngles, double& normalAngle)
{
    const PmNumConstants& k = pm_num__constants();
    const double eps = k.epsilon;
    crossCount = 0;
    pairCount = 0;
    cls = 0;
    if (a < eps || b < eps || len(n) < eps || len(m) < eps) {
        cls = -1;
        pairCount = -1;
        crossCount = -1;
        return 0;
    }
    // The clamp keeps a cosine rounded just past 1 from turning the angle into NaN.
    normalAngle = std::acos(std::clamp(dot(n, m) / (len(n) * len(m)), -1.0, 1.0));
    double f[16], g[16], h[16];
    pm_frame__from_normal(n, c, f);
    pm_frame__rotate_about_z(q, f, g);
    pm_frame__inverse(g, c, h);
    const double qRow[4] = {planePoint[0], planePoint[1], planePoint[2], 1.0};
    // The fourth component is 0 because m is a direction and must not pick up the frame's
    // translation; the plane point above carries 1.
    const double mRow[4] = {m[0], m[1], m[2], 0.0};
    double ql[4], ml[4];
    pm_matrix__multiply_n(qRow, h, 1, 4, 4, ql);
    pm_matrix__multiply_n(mRow, h, 1, 4, 4, ml);
    const double e = dot(ml, ql);
    const double hh = std::sqrt(ml[0] * ml[0] + ml[1] * ml[1]);
    double cand[4];
    int nc = 0;
    // Without an in-plane part of m the planes are parallel and no angle is special, so 0 and pi
    // serve as samples. The local height of the plane point separates coplanar (3) from offset
    // (2).
    if (hh < eps) {
        cand[nc++] = 0.0;
        cand[nc++] = k.pi;
        cls = std::fabs(ql[2]) < eps ? 3 : 2;
    } else {
        // An in-plane part of length 1 means that the planes are perpendicular, which holds for an
        // m of unit length.
        if (std::fabs(hh - 1.0) < eps)
            cls = 1;
        int count = 0;
        double t[2];
        // Putting (a cos t, b sin t, 0) into the plane equation gives the crossings. The second
        // call sets the derivative of the same expression to zero, giving the nearest and farthest
        // points. Each call yields at most two angles, which is why cand holds four.
        pm_trig__solve_cos_sin(ml[0] * a, ml[1] * b, -e, count, t);
        for (int i = 0; i < count; ++i)
            cand[nc++] = t[i];
        pm_trig__solve_cos_sin(-ml[1] * b, ml[0] * a, 0.0, count, t);
        for (int i = 0; i < count; ++i)
            cand[nc++] = t[i];
    }
    double kept[4];
    int nk = 0;
    for (int i = 0; i < nc; ++i) {
        bool dup = false;
        for (int j = 0; j < nk && !dup; ++j) {
            // Points are compared instead of angles, so 0 and 2pi count as one. For a unit circle
            // touching the plane x = 1, the crossings 0, 0 and the extremes pi, 0 reduce to two: a
            // crossing at 0 and a pair of length 2 at pi.
            dup = std::hypot(a * (std::cos(cand[i]) - std::cos(kept[j])), b * (std::sin(cand[i]) - std::sin(kept[j]))) <
                  eps;
        }
        if (!dup)
            kept[nk++] = cand[i];
    }
    const double mm = dot(ml, ml);
    for (int i = 0; i < nk; ++i) {
        const double x1 = a * std::cos(kept[i]), x2 = b * std::sin(kept[i]);
        // This is the multiple of m that leads from the conic point to its foot on the plane.
        // Dividing by the squared length of m makes it right for an m of any length.
        const double kk = (e - ml[0] * x1 - ml[1] * x2) / mm;
        double xw[3], yw[3];
        toWorld(g, x1, x2, 0.0, xw);
        toWorld(g, x1 + kk * ml[0], x2 + kk * ml[1], kk * ml[2], yw);
        const double angle = polar(x1, x2);
        double d[3];
        for (int j = 0; j < 3; ++j)
            d[j] = yw[j] - xw[j];
        const double dl = len(d);
        if (dl < eps) {
            for (int j = 0; j < 3; ++j)
                crossPoints[3 * crossCount + j] = (xw[j] + yw[j]) / 2.0;
            crossAngles[crossCount++] = angle;
        } else {
            pairDist[pairCount] = dl;
            for (int j = 0; j < 3; ++j) {
                pairConic[3 * pairCount + j] = xw[j];
                pairPlane[3 * pairCount + j] = yw[j];
                pairVectors[3 * pairCount + j] = d[j] / dl;
            }
            pairAngles[pairCount++] = angle;
        }
    }
    if (cls == 2) {
        pairCount = 2;
        crossCount = 0;
    } else if (cls == 3) {
        // A coplanar conic has no finite set of crossings, so crossCount becomes -1 as a marker,
        // even though the samples may already have been written to crossPoints.
        pairCount = 0;
        crossCount = -1;
    }
    return 0;
}

// Rewrites a cos t + b sin t as l cos(t - p), so the roots are p plus and minus acos(-c / l). For
// a = 1, b = 0, c = -0.5 this gives p = 0 and d = 60 degrees, hence 60 and 300. A double root is
// returned twice with count 2, so callers remove duplicates themselves.
int pm_trig__solve_cos_sin(const double& a0, const double& b0, const double& c0, int& count, double* t)
{
    const double twoPi = 2.0 * std::acos(-1.0);
    count = 0;
    double a = a0, b = b0, c = c0;
    double g = std::max(std::fabs(a), std::fabs(b));
    // This is tested before c joins the scale: without a and b the equation does not depend on t,
    // and no angle is reported even if c is zero too.
    if (g < kTrigZero)
        return 0;
    g = std::max(g, std::fabs(c));
    a /= g, b /= g, c /= g;
    if (std::fabs(a) < kTrigZero)
        a = 0.0;
    if (std::fabs(b) < kTrigZero)
        b = 0.0;
    if (std::fabs(c) < kTrigZero)
        c = 0.0;
    const double l = std::sqrt(a * a + b * b);
    if (l < kTrigZero)
        return 0;
    double p = std::atan2(b / l, a / l);
    if (p < 0.0)
        p += twoPi;
    double kk = -c / l;
    if (std::fabs(kk) > 1.0 + kTrigZero)
        return 0;
    // A ratio past 1 by mere rounding is a tangent case; without the clamp acos would return NaN.
    kk = std::clamp(kk, -1.0, 1.0);
    const double d = std::acos(kk);
    t[0] = p + d;
    t[1] = p - d;
    // One correction is enough, since p lies between 0 and 2pi and d between 0 and pi.
    for (int i = 0; i < 2; ++i) {
        if (t[i] > twoPi)
            t[i] -= twoPi;
        if (t[i] < 0.0)
            t[i] += twoPi;
    }
    count = 2;
    return 0;
}

// Classifies the normals against each other, then the line between the centres against each
// normal, and looks up the code. With both normals along z, w = (3,0,0) gives 5 (same plane),
// (0,0,2) gives 6 (same axis) and (1,0,1) gives 4. n12, n11 and n22 are the dot products of the
// normals and serve the angle alone.
int pm_rel__circle_pair_case(const double* /*o1*/, const double* /*o2*/, const double* n1, const double* n2,
                             const double* w, const double& n12, const double& n11, const double& n22, int& caseCode,
                             double& length, double& angle)
{
    const double tol = pm_num__constants().epsilon;
    angle = std::acos(std::clamp(n12 / std::sqrt(n11 * n22), -1.0, 1.0));
    length = len(w);
    const PairClass normals = classify(n1, n2, tol);
    // Coinciding centres leave w without a direction, so the codes 1 to 3 depend on the normals
    // alone, and classify is not called with a vanishing w.
    if (length < tol) {
        length = 0.0;
        caseCode = normals == PairClass::General ? 1 : (normals == PairClass::Parallel ? 2 : 3);
        return 0;
    }
    const PairClass w1 = classify(w, n1, tol), w2 = classify(w, n2, tol);
    using P = PairClass;
    switch (normals) {
    case P::Parallel:
        if (w1 == P::General && w2 == P::General)
            caseCode = 4;
        if (w1 == P::Perpendicular && w2 == P::Perpendicular)
            caseCode = 5;
        if (w1 == P::Parallel && w2 == P::Parallel)
            caseCode = 6;
        break;
    case P::Perpendicular:
        if (w1 == P::General && w2 == P::General)
            caseCode = 7;
        if (w1 == P::Parallel && w2 == P::Perpendicular)
            caseCode = 8;
        if (w1 == P::Perpendicular && w2 == P::Parallel)
            caseCode = 9;
        if (w1 == P::Perpendicular && w2 == P::Perpendicular)
            caseCode = 10;
        break;
    case P::General:
        if (w1 == P::Parallel && w2 == P::General)
            caseCode = 11;
        if (w1 == P::General && w2 == P::Parallel)
            caseCode = 12;
        if (w1 == P::Perpendicular && w2 == P::General)
            caseCode = 13;
        if (w1 == P::General && w2 == P::Perpendicular)
            caseCode = 14;
        if (w1 == P::General && w2 == P::General)
            caseCode = 15;
        break;
    }
    return 0;
}

// Intersects the perpendicular bisectors of p1p3 and p2p3 within the plane of the points. status
// stays -1 until the centre is found; normal may already be written by then, centre and radius are
// not.
int pm_circle__through_3_points(const double* p1, const double* p2, const double* p3, double* normal, double* centre,
                                double& radius, int& status)
{
    const double eps = pm_num__constants().epsilon;
    status = -1;
    double u[3], v[3], nn[3], m1[3], m2[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = p1[k] - p3[k];
        v[k] = p2[k] - p3[k];
        m1[k] = (p1[k] + p3[k]) / 2.0;
        m2[k] = (p2[k] + p3[k]) / 2.0;
    }
    pm_vector__cross_unscaled(u, v, nn);
    const double l = len(nn);
    // The length of the cross product is twice the triangle's area, so collinear or coinciding
    // points stop here. The negated form also rejects NaN.
    if (!(l > eps))
        return 0;
    for (int k = 0; k < 3; ++k)
        normal[k] = nn[k] / l;
    // Crossing of a line with a plane: true with the point.
    auto cross = [](const double* a, const double* b, const double* q, const double* n, double* x) {
        int st = 0, cls = 0, third = 0;
        double dist = 0.0, vec[3], x2[3], t = 0.0, angle = 0.0;
        pm_rel__line_plane(a, b, q, n, st, cls, third, dist, x, vec, x2, t, angle);
        return st == 1;
    };
    double x[3], c[3];
    // x is a second point, besides m1, on the in-plane bisector of p1p3. With a right angle at p3,
    // the line p2p3 runs parallel to the bisecting plane, so the line p2p1 is used. For (1,0,0),
    // (0,1,0) and the origin, it meets x = 0.5 at (0.5, 0.5, 0), which is also the centre.
    if (!cross(p2, p3, m1, u, x) && !cross(p2, p1, m1, u, x))
        return 0;
    if (!cross(m1, x, m2, v, c))
        return 0;
    std::copy(c, c + 3, centre);
    double d[3];
    radius = 0.0;
    for (const double* p : {p1, p2, p3}) {
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] - c[k];
        // The radius is the mean of the three distances, which spreads the rounding error of the
        // centre over the points.
        radius += len(d) / 3.0;
    }
    status = 0;
    return 0;
}
