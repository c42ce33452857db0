/*
 * Relates a line through two points to a circle or an ellipse: where they cross or, failing that,
 * where their distance is stationary. Each relation moves the line into the conic's own frame,
 * picks a case by the line's direction against the plane's normal, solves there and maps the
 * points back through a small output struct. The work runs as a pass that is repeated with the
 * second tolerance level when the first finds no crossing. A pass therefore resets its counts at
 * the start, and the results of the last pass run are the ones the caller sees.
 */
#include "kernel/numeric/PmLineConic.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmArcExtent.h"
#include "kernel/numeric/PmBicubic.h"
#include "kernel/numeric/PmCirclePair.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmPolynomial.h"
#include "kernel/numeric/PmRelation.h"

#include <algorithm>
#include <cmath>

namespace {

// Radians: crossings found at angles this close are one crossing.
constexpr double kSameCrossingRad = 1e-8;
// A pass stores no more pairs or circle crossings than these, so the caller's pair arrays need
// room for four entries and the circle's crossing points for two. Further finds are dropped
// without notice.
constexpr int kPairRoom = 4;
constexpr int kCrossRoom = 2;
constexpr int kZeroRoom = 16;

double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double polarAngle(double x, double y)
{
    int status = 0;
    double length = 0.0, angle = 0.0;
    pm_vector2__polar(x, y, status, length, angle);
    return angle;
}

/// Stores pair k: its distance, conic point, line point and vector.
void putPair(int k, double g, const double* onConic, const double* onLine, const double* vec, double* dist,
             double* conicPoints, double* linePoints, double* vectors)
{
    dist[k] = g;
    for (int i = 0; i < 3; ++i) {
        conicPoints[3 * k + i] = onConic[i];
        linePoints[3 * k + i] = onLine[i];
        vectors[3 * k + i] = vec[i];
    }
}

/// Results of one pass, written to the caller's arrays as they are found.
struct LineCircleOut {
    // Local-to-world frame of the circle, used to map the points handed to pair and cross.
    const double* f;
    double* distances;
    double* circlePoints;
    double* linePoints;
    double* vectors;
    double* crossPoints;
    double* angles;
    double* params;
    int& pairCount;
    int& crossCount;
    // Angles and parameters of pairs are kept apart until the pass knows whether it crossed.
    double pairAngles[kPairRoom] = {};
    double pairParams[kPairRoom] = {};
    double crossAngles[kCrossRoom] = {};
    double crossParams[kCrossRoom] = {};

    void pair(const double* x, const double* l, double dist, double angle, double t)
    {
        // x is the point on the circle and l the one on the line, both in the circle's frame. The
        // given distance is stored as it is; the one computed by the mapping is discarded.
        if (pairCount >= kPairRoom)
            return;
        const int k = pairCount++;
        const double p[4] = {x[0], x[1], x[2], 1.0}, q[4] = {l[0], l[1], l[2], 1.0};
        double p2[4], q2[4], d[3], unused = 0.0;
        pm_frame__map_two_points(p, q, f, p2, q2, d, unused);
        putPair(k, dist, p2, q2, d, distances, circlePoints, linePoints, vectors);
        pairAngles[k] = angle;
        pairParams[k] = t;
    }
    void cross(const double* x, const double* l, double angle, double t)
    {
        if (crossCount >= kCrossRoom)
            return;
        const int k = crossCount++;
        double w[4];
        // The two points are less than the tolerance apart but seldom equal, so the crossing is
        // reported at their middle.
        pm_frame__map_midpoint(x, l, f, w);
        for (int i = 0; i < 3; ++i)
            crossPoints[3 * k + i] = w[i];
        crossAngles[k] = angle;
        crossParams[k] = t;
    }
    /// Angles and parameters of the crossings, or of the pairs when there is none.
    void publish()
    {
        // Pairs and crossings share the caller's angle and parameter arrays, so just one kind can
        // be published, and crossings win.
        if (crossCount > 0) {
            pairCount = 0;
            std::copy(crossAngles, crossAngles + crossCount, angles);
            std::copy(crossParams, crossParams + crossCount, params);
        } else {
            // At least one entry is copied even without a pair, so params[0] then still carries
            // the parameter the pass put into pairParams[0] beforehand.
            std::copy(pairAngles, pairAngles + std::max(pairCount, 1), angles);
            std::copy(pairParams, pairParams + std::max(pairCount, 1), params);
        }
    }
};

} // namespace

int pm_rel__line_circle(const double* c, const double& r, const double* n, const double* a, const double* b, int& cls,
                        int& pairCount, int& crossCount, double* distances, double* circlePoints, double* linePoints,
                        double* vectors, double* crossPoints, double* angles, double* params, double& angleToPlane)
{
    pm_levels__run([&](double tol) {
        cls = 0;
        pairCount = 0;
        crossCount = 0;
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double ld = std::sqrt(dot3(d, d)), ln = std::sqrt(dot3(n, n));
        // Too short a direction or normal, or too small a radius, leaves cls and both counts at 0
        // and angleToPlane unwritten. Returning false lets the second level try again with its own
        // tolerance.
        if (ld < tol || ln < tol || r < tol)
            return false;
        // The sine of the angle to the plane is the cosine of the angle to the normal. The limit
        // of 1 keeps asin from returning NaN when rounding pushes the quotient above it.
        angleToPlane = std::asin(std::min(std::fabs(dot3(d, n)) / (ld * ln), 1.0));
        double f[16];
        pm_frame__from_normal(n, c, f);
        const double ax[3] = {f[0], f[4], f[8]}, ay[3] = {f[1], f[5], f[9]}, az[3] = {f[2], f[6], f[10]};
        const double ac[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
        // In the circle's frame the line is A + t D, with t = 0 at a and t = 1 at b. Parameters
        // are thus multiples of the distance from a to b and may lie outside 0..1, since the line
        // is unbounded.
        const double A[3] = {dot3(ax, ac), dot3(ay, ac), dot3(az, ac)};
        const double D[3] = {dot3(ax, d), dot3(ay, d), dot3(az, d)};
        LineCircleOut out{f,           distances, circlePoints, linePoints, vectors,
                          crossPoints, angles,    params,       pairCount,  crossCount};
        int s = 0;
        pm_vector__direction_relation(d, n, s);
        // The line runs parallel to the plane. G is its point nearest to the circle's axis and h
        // their distance, which settles whether the line, seen along the axis, passes outside,
        // touches or cuts the circle.
        if (s == 1) {
            cls = 5;
            const double dd = D[0] * D[0] + D[1] * D[1], da = D[0] * A[0] + D[1] * A[1];
            const double t0 = -da / dd;
            const double G[3] = {A[0] + t0 * D[0], A[1] + t0 * D[1], A[2]};
            const double h = std::hypot(G[0], G[1]);
            out.pairParams[0] = t0;
            // Outside or touching, one nearest point remains, the rim point in the direction of G.
            // For r = 5, h = 8 and no height the gap is 3. Since h is not below r by more than the
            // tolerance here, the division by h does not meet a line through the axis.
            if (h > r || std::fabs(h - r) < tol) {
                const double X[3] = {r * G[0] / h, r * G[1] / h, 0.0};
                const double angle = polarAngle(X[0], X[1]);
                const double dist =
                    std::sqrt((G[0] - X[0]) * (G[0] - X[0]) + (G[1] - X[1]) * (G[1] - X[1]) + G[2] * G[2]);
                if (dist < tol) {
                    out.cross(X, G, angle, t0);
                } else {
                    out.pair(X, G, dist, angle, t0);
                }
            } else {
                int count = 0;
                double t[2] = {};
                // Roots are the parameters at which the projected line cuts the circle. For r = 5,
                // A = (0, 3, 0) and D = (1, 0, 0) this is t * t - 16 = 0, so t = -4 and 4 and the
                // points are (-4, 3) and (4, 3).
                pm_polynomial__quadratic_stable(dd, 2.0 * da, A[0] * A[0] + A[1] * A[1] - r * r, count, t[0], t[1]);
                const int roots = count == 2 ? 2 : (count == 1 || count == 3 ? 1 : 0);
                if (roots == 2 && t[1] < t[0])
                    std::swap(t[0], t[1]); // along the line
                double crossAngle[2] = {};
                for (int k = 0; k < roots; ++k) {
                    const double L[3] = {A[0] + t[k] * D[0], A[1] + t[k] * D[1], A[2]};
                    const double X[3] = {L[0], L[1], 0.0};
                    const double angle = polarAngle(X[0], X[1]);
                    // The circle point is the line point dropped into the plane, so their gap is
                    // the height |A[2]|. Within the tolerance the two meet, otherwise both cuts
                    // are pairs at that same distance.
                    if (std::fabs(A[2]) < tol) {
                        crossAngle[k] = angle;
                        out.cross(X, L, angle, t[k]);
                    } else {
                        out.pair(X, L, std::fabs(A[2]), angle, t[k]);
                    }
                }
                // Crossings half a turn apart lie at the ends of a diameter, so the line goes
                // through the centre.
                if (crossCount == 2 && std::fabs(std::fabs(crossAngle[0] - crossAngle[1]) - M_PI) < kNumAngleSnapRad)
                    cls = 3;
            }
        } else if (s == 2) {
            cls = 4;
            const double P[3] = {A[0], A[1], 0.0};
            const double t0 = -A[2] / D[2];
            const double h = std::hypot(P[0], P[1]);
            out.pairParams[0] = t0;
            // On the axis every rim point is equally far away. The point at angle 0 is stored as a
            // representative with distance r, and the pair count of -1 tells the caller that the
            // entry is not a single solution.
            if (h < tol) {
                const double X[3] = {r, 0.0, 0.0};
                out.pair(X, P, r, 0.0, t0);
                cls = 2;
                out.publish();
                pairCount = -1;
                return false;
            }
            const double X[3] = {r * P[0] / h, r * P[1] / h, 0.0};
            const double dist = std::fabs(h - r);
            if (dist < tol) {
                out.cross(X, P, polarAngle(X[0], X[1]), t0);
            } else {
                out.pair(X, P, dist, polarAngle(X[0], X[1]), t0);
            }
        } else {
            const double t0 = -A[2] / D[2];
            const double W[3] = {A[0] + t0 * D[0], A[1] + t0 * D[1], 0.0};
            const double h = std::hypot(W[0], W[1]);
            out.pairParams[0] = t0;
            bool searched = false;
            // An oblique line meets the plane in one point W. If W is the centre the direction W /
            // h does not exist, so the rim test is skipped and the search below does the work.
            if (!(h > tol)) {
                cls = 1;
            } else {
                const double X[3] = {r * W[0] / h, r * W[1] / h, 0.0};
                if (std::fabs(h - r) < tol) {
                    out.cross(X, W, polarAngle(X[0], X[1]), t0);
                    searched = true;
                }
            }
            // Missing the rim in the plane does not rule out a crossing: the shortest gap of a
            // shallow line can be smaller than |h - r|, so the search applies the tolerance again
            // to the true distance.
            if (!searched) {
                // Angles at which the distance from the circle point to the line is
                // stationary: common zeros in (v, u) of the unit circle and the condition.
                const double c2 = dot3(D, D), c1 = dot3(D, A);
                // Entry 4 * i + j multiplies v^i u^j, with u the cosine and v the sine of the
                // circle angle. The condition is the derivative of the squared distance between
                // the circle point and its foot on the line, multiplied by c2 and divided by 2r.
                double unit[16] = {}, cond[16] = {};
                unit[0] = -1.0;
                unit[8] = 1.0; // v^2
                unit[2] = 1.0; // u^2
                cond[4] = c2 * A[0] - c1 * D[0];
                cond[1] = c1 * D[1] - c2 * A[1];
                cond[8] = r * D[0] * D[1];
                cond[2] = -r * D[0] * D[1];
                cond[5] = r * (D[0] * D[0] - D[1] * D[1]);
                int status = 0, count = 0, surplus = 0;
                double vl[kZeroRoom], ul[kZeroRoom];
                pm_bicubic__common_zeros(unit, cond, -1.0, 1.0, -1.0, 1.0, status, count, vl, ul, kZeroRoom, surplus);
                // The common zeros do not depend on the order of the two polynomials, so a failed
                // attempt is repeated with them exchanged. The outputs keep their meaning, v first
                // and u second.
                if (status == -1)
                    pm_bicubic__common_zeros(cond, unit, -1.0, 1.0, -1.0, 1.0, status, count, vl, ul, kZeroRoom,
                                             surplus);
                int crossings = 0;
                for (int i = 0; i < (status == 1 ? count : 0); ++i) {
                    const double u = std::clamp(ul[i], -1.0, 1.0), v = std::clamp(vl[i], -1.0, 1.0);
                    const double angle = polarAngle(u, v);
                    // Parameter of the foot of the circle point on the line. It makes the vector
                    // from X to L perpendicular to D, so dist is the distance from X to the whole
                    // line.
                    const double t = (r * (D[0] * u + D[1] * v) - c1) / c2;
                    const double X[3] = {r * u, r * v, 0.0};
                    const double L[3] = {A[0] + t * D[0], A[1] + t * D[1], A[2] + t * D[2]};
                    const double dist = std::sqrt((L[0] - X[0]) * (L[0] - X[0]) + (L[1] - X[1]) * (L[1] - X[1]) +
                                                  (L[2] - X[2]) * (L[2] - X[2]));
                    if (dist < tol) {
                        // A touching line can show its touching point more than twice: one
                        // crossing is reported then.
                        if (++crossings == 3) {
                            crossCount = 1;
                            break;
                        }
                        out.cross(X, L, angle, t);
                    } else {
                        out.pair(X, L, dist, angle, t);
                    }
                }
            }
        }
        out.publish();
        return crossCount > 0;
    });
    return 0;
}

// Works in the ellipse's own frame with the line l + t d. A line almost parallel to the plane
// returns at once with flag 0, leaving angle and t unwritten; otherwise both are set even if the
// line misses the curve.
int pm_rel__line_pierces_ellipse(const double& a, const double& b, const double* l, const double* d, int& flag,
                                 double* point, double& angle, double& t)
{
    flag = 0;
    const double e = pm_num__constants().epsilon;
    if (std::fabs(d[2]) < e * e)
        return 0;
    t = -l[2] / d[2];
    const double w[2] = {l[0] + t * d[0], l[1] + t * d[1]};
    int status = 0;
    double length = 0.0;
    pm_vector2__polar(w[0], w[1], status, length, angle);
    // k scales w along its ray onto the ellipse, so the gap is measured radially. With a = 4, b =
    // 2 and w = (5, 0), k is 8 / 10 = 0.8, the ellipse point (4, 0) and the gap 1. For w at the
    // centre k is infinite and g NaN, the comparison fails and flag stays 0.
    const double k = a * b / std::sqrt(a * a * w[1] * w[1] + b * b * w[0] * w[0]);
    const double g = std::hypot(w[0], w[1]) * std::fabs(1.0 - k);
    if (g < e) {
        flag = 1;
        // The middle of w and its radial image k w.
        point[0] = (1.0 + k) * w[0] / 2.0;
        point[1] = (1.0 + k) * w[1] / 2.0;
    }
    return 0;
}

namespace {

/// Outputs of one pass of the line-ellipse relation.
struct LineEllipseOut {
    // Local-to-world frame of the ellipse. Unlike the circle's struct this one counts nothing: the
    // caller passes the index and sets the counts, and angles and parameters go straight into
    // arrays shared by pairs and crossings.
    const double* e;
    int& pairCount;
    int& crossCount;
    double* dist;
    double* pe;
    double* pl;
    double* d;
    double* x;
    double* ae;
    double* al;

    /// Pair of the line point L and the ellipse point P (local); false when it is a crossing.
    double gap(const double* l, const double* p, double* lw, double* pw, double* dv) const
    {
        // Returns the distance itself, leaving the comparison with the tolerance to the caller.
        // The line point comes first here, whereas pair stores the ellipse point first.
        const double lh[4] = {l[0], l[1], l[2], 1.0}, ph[4] = {p[0], p[1], p[2], 1.0};
        double g = 0.0;
        pm_frame__map_two_points(lh, ph, e, lw, pw, dv, g);
        return g;
    }
    void pair(int k, double g, const double* lw, const double* pw, const double* dv, double angle, double s)
    {
        putPair(k, g, pw, lw, dv, dist, pe, pl, d);
        ae[k] = angle;
        al[k] = s;
    }
    void cross(int k, const double* p, const double* l, double angle, double s)
    {
        double w[4];
        pm_frame__map_midpoint(p, l, e, w);
        for (int i = 0; i < 3; ++i)
            x[3 * k + i] = w[i];
        ae[k] = angle;
        al[k] = s;
    }
};

double angleGap(double a, double b)
{
    // The shorter way round the circle: 0.1 and 6.2 are about 0.18 apart, not 6.1.
    const double g = std::fabs(a - b);
    return std::min(g, 2.0 * M_PI - g);
}

} // namespace

int pm_rel__line_ellipse(const double* o, const double* radii, const double& w, const double* n, const double* l1,
                         const double* l2, int& status, int& crossCount, int& pairCount, double* dist, double* pe,
                         double* pl, double* d, double* x, double* ae, double* al, double& lineAngle)
{
    const double a = radii[0], b = radii[1];
    pm_levels__run([&](double tol) {
        status = 0;
        crossCount = 0;
        pairCount = 0;
        const double dir[3] = {l2[0] - l1[0], l2[1] - l1[1], l2[2] - l1[2]};
        double c = std::fabs(dot3(n, dir)) / std::sqrt(dot3(n, n) * dot3(dir, dir));
        // Rounding can push the quotient past 1, where asin is NaN, and close to 1 asin magnifies
        // small errors. Snapping makes a perpendicular line report exactly a quarter turn.
        if (c > 1.0 || std::fabs(c - 1.0) < kNumCosineSnap)
            c = 1.0;
        lineAngle = std::asin(c);
        double f[16], e[16], inv[16];
        pm_frame__from_normal(n, o, f);
        pm_frame__rotate_about_z(w, f, e);
        pm_frame__inverse(e, o, inv);
        double q[3], v[3];
        for (int i = 0; i < 3; ++i) {
            const double* g = inv + 4 * i;
            // The point takes the translation g[3] and the direction does not. Afterwards the line
            // is q + s v in the ellipse's frame, with s = 0 at l1 and s = 1 at l2.
            q[i] = g[0] * l1[0] + g[1] * l1[1] + g[2] * l1[2] + g[3];
            v[i] = g[0] * dir[0] + g[1] * dir[1] + g[2] * dir[2];
        }
        LineEllipseOut out{e, pairCount, crossCount, dist, pe, pl, d, x, ae, al};
        int rel = 0;
        pm_vector__direction_relation(n, dir, rel);
        if (rel == 1) {
            status = 5;
            v[2] = 0.0;
            // The two solutions are the ellipse points whose tangent runs parallel to the line.
            // They bound the ellipse across the line's direction, so their distances to the line
            // tell whether it passes beside the ellipse or through it.
            double sa = a * v[1], cb = b * v[0], zero = 0.0, t[2] = {};
            int count = 0;
            pm_trig__solve_sin_cos(sa, cb, zero, 0.0, 2.0 * M_PI, count, t);
            if (count < 2) {
                status = -1;
                return false;
            }
            double E[2][3], F[2][3], dk[2], sk[2];
            const double vv = v[0] * v[0] + v[1] * v[1];
            for (int k = 0; k < 2; ++k) {
                E[k][0] = a * std::cos(t[k]);
                E[k][1] = b * std::sin(t[k]);
                E[k][2] = 0.0;
                sk[k] = (v[0] * (E[k][0] - q[0]) + v[1] * (E[k][1] - q[1])) / vv;
                for (int i = 0; i < 3; ++i)
                    F[k][i] = q[i] + sk[k] * v[i];
                F[k][2] = q[2];
                dk[k] = std::hypot(F[k][0] - E[k][0], F[k][1] - E[k][1]);
            }
            int flag = 0;
            double w1 = 0.0, w2 = 0.0;
            pm_rel__point_on_line(E[0], v, E[1], flag, w1);
            pm_rel__point_on_line(E[1], v, E[0], flag, w2);
            const double width = (w1 + w2) / 2.0;
            const int nearK = dk[1] > dk[0] ? 0 : 1, farK = 1 - nearK;
            // The line misses the ellipse when the farther tangent point is at least a full width
            // away. For a = 4, b = 2 and a line along x at y = 3 the distances are 1 and 5 and the
            // width 4, so there is one nearest pair. At y = 1 they are 1 and 3, and the line cuts
            // through.
            if (dk[nearK] < tol || width <= dk[farK]) {
                double lw[4], pw[4], dv[3];
                const double g = out.gap(F[nearK], E[nearK], lw, pw, dv);
                const double angle = polarAngle(E[nearK][0], E[nearK][1]);
                if (g >= tol) {
                    pairCount = 1;
                    out.pair(0, g, lw, pw, dv, angle, sk[nearK]);
                } else {
                    crossCount = 1;
                    out.cross(0, F[nearK], E[nearK], angle, sk[nearK]);
                }
                return crossCount > 0;
            }
            // The line put into the ellipse equation, multiplied by a * a * b * b. For a = 4, b =
            // 2, q = (0, 1) and v = (1, 0) it reads 4 s * s - 48 = 0, so the cuts are at s = about
            // -3.46 and 3.46. Writing (q[0] - a)(q[0] + a) loses fewer digits than a difference of
            // squares when q[0] is close to a.
            double qa = a * a * v[1] * v[1] + b * b * v[0] * v[0];
            double qb = 2.0 * (a * a * v[1] * q[1] + b * b * v[0] * q[0]);
            double qc = a * a * q[1] * q[1] + (q[0] - a) * (q[0] + a) * b * b;
            int qs = 0;
            double s[2] = {};
            pm_polynomial__quadratic(qa, qb, qc, qs, s[0], s[1]);
            if (qs != 2 && qs != 3 && qs != 1) {
                status = -1;
                return false;
            }
            for (int k = 0; k < 2; ++k) {
                const double L[3] = {q[0] + s[k] * v[0], q[1] + s[k] * v[1], q[2]};
                const double P[3] = {L[0], L[1], 0.0};
                const double angle = polarAngle(P[0], P[1]);
                if (std::fabs(q[2]) >= tol) {
                    double lw[4], pw[4], dv[3];
                    out.pair(k, out.gap(L, P, lw, pw, dv), lw, pw, dv, angle, s[k]);
                    pairCount = k + 1;
                } else {
                    out.cross(k, P, L, angle, s[k]);
                    crossCount = k + 1;
                }
            }
            if (crossCount == 2 && std::fabs(std::fabs(ae[0] - ae[1]) - M_PI) < kNumAngleSnapRad)
                status = 3;
            return crossCount > 0;
        }
        if (rel == 2) {
            status = 4;
            const double P[3] = {q[0], q[1], 0.0};
            // For the ellipse's axis the two points (0, b) and (0, -b) are reported, both at
            // distance b; gap is called for the mapped points and the vector only. A line along
            // the normal but off the axis goes on to the general search with status 4.
            if (std::hypot(q[0], q[1]) < tol) {
                status = 2;
                const double at = -q[2] / v[2];
                for (int k = 0; k < 2; ++k) {
                    const double E[3] = {0.0, k == 0 ? b : -b, 0.0};
                    double lw[4], pw[4], dv[3];
                    out.gap(P, E, lw, pw, dv);
                    out.pair(k, b, lw, pw, dv, k == 0 ? M_PI / 2.0 : 1.5 * M_PI, at);
                }
                pairCount = 2;
                return false;
            }
        }
        int flag = 0;
        double point[2] = {}, angle = 0.0, s = 0.0;
        // This test compares with the constant epsilon, not with the tolerance of the pass. A line
        // it does not accept can still be found to cross below, where the tolerance of the pass
        // applies.
        pm_rel__line_pierces_ellipse(a, b, q, v, flag, point, angle, s);
        if (flag == 1) {
            const double P[3] = {point[0], point[1], 0.0};
            out.cross(0, P, P, angle, s);
            crossCount = 1;
            return true;
        }
        const double vv = dot3(v, v), vq = dot3(v, q);
        // A is the derivative of half the squared distance to the line, multiplied by vv, for the
        // ellipse point (a u, b z). Entry 4 * i + j multiplies u^i z^j, so the cosine u comes
        // first here, while the circle's search puts the sine first.
        double A[16] = {}, B[16] = {};
        A[1] = a * (q[0] * vv - v[0] * vq);
        A[2] = a * b * v[0] * v[1];
        A[4] = b * (v[1] * vq - q[1] * vv);
        A[5] = (v[0] * a - v[1] * b) * (v[1] * b + v[0] * a) + (b - a) * (b + a) * vv;
        A[8] = -a * b * v[0] * v[1];
        B[0] = -1.0;
        B[8] = 1.0;
        B[2] = 1.0;
        int zs = 0, count = 0, surplus = 0;
        double ul[kZeroRoom], zl[kZeroRoom];
        pm_bicubic__common_zeros(B, A, -1.0, 1.0, -1.0, 1.0, zs, count, ul, zl, kZeroRoom, surplus);
        if (count == 0)
            pm_bicubic__common_zeros(A, B, -1.0, 1.0, -1.0, 1.0, zs, count, ul, zl, kZeroRoom, surplus);
        if (count == 0) {
            status = -1;
            return false;
        }
        int crossings = 0;
        double cAngle[4], cParam[4], cPoint[4][3];
        for (int i = 0; i < count; ++i) {
            const double u = ul[i], z = zl[i];
            const double si = (a * v[0] * u + b * v[1] * z - vq) / vv;
            const double P[3] = {a * u, b * z, 0.0};
            const double L[3] = {q[0] + si * v[0], q[1] + si * v[1], q[2] + si * v[2]};
            const double pa = polarAngle(P[0], P[1]);
            double lw[4], pw[4], dv[3];
            const double g = out.gap(L, P, lw, pw, dv);
            // Pairs go directly into the output, but crossings are held back: writing them at once
            // would mix their angles and parameters with those of pairs found before or after.
            if (g >= tol) {
                if (pairCount < kPairRoom)
                    out.pair(pairCount++, g, lw, pw, dv, pa, si);
            } else if (crossings < 4) {
                double wpt[4];
                pm_frame__map_midpoint(P, L, e, wpt);
                cAngle[crossings] = pa;
                cParam[crossings] = si;
                for (int j = 0; j < 3; ++j)
                    cPoint[crossings][j] = wpt[j];
                ++crossings;
            }
        }
        auto takeCrossing = [&](int from, int to) {
            ae[to] = cAngle[from];
            al[to] = cParam[from];
            for (int j = 0; j < 3; ++j)
                x[3 * to + j] = cPoint[from][j];
        };
        // Overwrites the entries that pairs may have left in ae and al, which is why it has to
        // wait until the loop has ended.
        if (crossings == 1 || crossings == 2) {
            pairCount = 0;
            for (int k = 0; k < crossings; ++k)
                takeCrossing(k, k);
            crossCount = crossings;
        } else if (crossings == 3) {
            // One crossing found three times: the one midway between the other two.
            int chosen = 2;
            // Entry k is midway when its gaps to the other two are equal and add up to the gap
            // between those. For 0.999, 1.000 and 1.001 that is 1.000, whatever their order. If
            // none qualifies, the last one stands.
            for (int k = 0; k < 3; ++k) {
                const double p = cAngle[(k + 1) % 3], r = cAngle[(k + 2) % 3];
                if (std::fabs(angleGap(cAngle[k], p) + angleGap(cAngle[k], r) - angleGap(p, r)) < kSameCrossingRad &&
                    std::fabs(angleGap(cAngle[k], p) - angleGap(cAngle[k], r)) < kSameCrossingRad) {
                    chosen = k;
                    break;
                }
            }
            pairCount = 0;
            takeCrossing(chosen, 0);
            crossCount = 1;
        } else if (crossings == 4) {
            pairCount = 0;
        }
        return crossCount > 0;
    });
    return 0;
}
