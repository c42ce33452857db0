#include "kernel/numeric/PmLineConic.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmBicubic.h"
#include "kernel/numeric/PmCirclePair.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumVector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPairRoom = 4;
constexpr int kCrossRoom = 2;
constexpr int kZeroRoom = 16;

double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double polarAngle(double x, double y) {
    int status = 0;
    double length = 0.0, angle = 0.0;
    pm_vector2__polar(x, y, status, length, angle);
    return angle;
}

/// Results of one pass, written to the caller's arrays as they are found.
struct LineCircleOut {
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

    void pair(const double* x, const double* l, double dist, double angle, double t) {
        if (pairCount >= kPairRoom) return;
        const int k = pairCount++;
        const double p[4] = {x[0], x[1], x[2], 1.0}, q[4] = {l[0], l[1], l[2], 1.0};
        double p2[4], q2[4], d[3], unused = 0.0;
        pm_frame__map_two_points(p, q, f, p2, q2, d, unused);
        for (int i = 0; i < 3; ++i) {
            circlePoints[3 * k + i] = p2[i];
            linePoints[3 * k + i] = q2[i];
            vectors[3 * k + i] = d[i];
        }
        distances[k] = dist;
        pairAngles[k] = angle;
        pairParams[k] = t;
    }
    void cross(const double* x, const double* l, double angle, double t) {
        if (crossCount >= kCrossRoom) return;
        const int k = crossCount++;
        double w[4];
        pm_frame__map_midpoint(x, l, f, w);
        for (int i = 0; i < 3; ++i) crossPoints[3 * k + i] = w[i];
        crossAngles[k] = angle;
        crossParams[k] = t;
    }
    /// Angles and parameters of the crossings, or of the pairs when there is none.
    void publish() {
        if (crossCount > 0) {
            pairCount = 0;
            std::copy(crossAngles, crossAngles + crossCount, angles);
            std::copy(crossParams, crossParams + crossCount, params);
        } else {
            std::copy(pairAngles, pairAngles + std::max(pairCount, 1), angles);
            std::copy(pairParams, pairParams + std::max(pairCount, 1), params);
        }
    }
};

}  // namespace

int pm_rel__line_circle(const double* c, const double& r, const double* n, const double* a,
                        const double* b, int& cls, int& pairCount, int& crossCount,
                        double* distances, double* circlePoints, double* linePoints,
                        double* vectors, double* crossPoints, double* angles, double* params,
                        double& angleToPlane) {
    pm_levels__run([&](double tol) {
        cls = 0;
        pairCount = 0;
        crossCount = 0;
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double ld = std::sqrt(dot3(d, d)), ln = std::sqrt(dot3(n, n));
        if (ld < tol || ln < tol || r < tol) return false;
        angleToPlane = std::asin(std::min(std::fabs(dot3(d, n)) / (ld * ln), 1.0));
        double f[16];
        pm_frame__from_normal(n, c, f);
        const double ax[3] = {f[0], f[4], f[8]}, ay[3] = {f[1], f[5], f[9]},
                     az[3] = {f[2], f[6], f[10]};
        const double ac[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
        const double A[3] = {dot3(ax, ac), dot3(ay, ac), dot3(az, ac)};
        const double D[3] = {dot3(ax, d), dot3(ay, d), dot3(az, d)};
        LineCircleOut out{f,       distances, circlePoints, linePoints, vectors,
                          crossPoints, angles, params,      pairCount,  crossCount};
        int s = 0;
        pm_vector__direction_relation(d, n, s);
        if (s == 1) {
            cls = 5;
            const double dd = D[0] * D[0] + D[1] * D[1], da = D[0] * A[0] + D[1] * A[1];
            const double t0 = -da / dd;
            const double G[3] = {A[0] + t0 * D[0], A[1] + t0 * D[1], A[2]};
            const double h = std::hypot(G[0], G[1]);
            out.pairParams[0] = t0;
            if (h > r || std::fabs(h - r) < tol) {
                const double X[3] = {r * G[0] / h, r * G[1] / h, 0.0};
                const double angle = polarAngle(X[0], X[1]);
                const double dist = std::sqrt((G[0] - X[0]) * (G[0] - X[0]) +
                                              (G[1] - X[1]) * (G[1] - X[1]) + G[2] * G[2]);
                if (dist < tol) {
                    out.cross(X, G, angle, t0);
                } else {
                    out.pair(X, G, dist, angle, t0);
                }
            } else {
                int count = 0;
                double t[2] = {};
                pm_polynomial__quadratic_stable(dd, 2.0 * da,
                                                A[0] * A[0] + A[1] * A[1] - r * r, count, t[0],
                                                t[1]);
                const int roots = count == 2 ? 2 : (count == 1 || count == 3 ? 1 : 0);
                if (roots == 2 && t[1] < t[0]) std::swap(t[0], t[1]);  // along the line
                double crossAngle[2] = {};
                for (int k = 0; k < roots; ++k) {
                    const double L[3] = {A[0] + t[k] * D[0], A[1] + t[k] * D[1], A[2]};
                    const double X[3] = {L[0], L[1], 0.0};
                    const double angle = polarAngle(X[0], X[1]);
                    if (std::fabs(A[2]) < tol) {
                        crossAngle[k] = angle;
                        out.cross(X, L, angle, t[k]);
                    } else {
                        out.pair(X, L, std::fabs(A[2]), angle, t[k]);
                    }
                }
                if (crossCount == 2 &&
                    std::fabs(std::fabs(crossAngle[0] - crossAngle[1]) - M_PI) < 6.98e-9)
                    cls = 3;
            }
        } else if (s == 2) {
            cls = 4;
            const double P[3] = {A[0], A[1], 0.0};
            const double t0 = -A[2] / D[2];
            const double h = std::hypot(P[0], P[1]);
            out.pairParams[0] = t0;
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
            if (!(h > tol)) {
                cls = 1;
            } else {
                const double X[3] = {r * W[0] / h, r * W[1] / h, 0.0};
                if (std::fabs(h - r) < tol) {
                    out.cross(X, W, polarAngle(X[0], X[1]), t0);
                    searched = true;
                }
            }
            if (!searched) {
                // Angles at which the distance from the circle point to the line is
                // stationary: common zeros in (v, u) of the unit circle and the condition.
                const double c2 = dot3(D, D), c1 = dot3(D, A);
                double unit[16] = {}, cond[16] = {};
                unit[0] = -1.0;
                unit[8] = 1.0;  // v^2
                unit[2] = 1.0;  // u^2
                cond[4] = c2 * A[0] - c1 * D[0];
                cond[1] = c1 * D[1] - c2 * A[1];
                cond[8] = r * D[0] * D[1];
                cond[2] = -r * D[0] * D[1];
                cond[5] = r * (D[0] * D[0] - D[1] * D[1]);
                int status = 0, count = 0, surplus = 0;
                double vl[kZeroRoom], ul[kZeroRoom];
                pm_bicubic__common_zeros(unit, cond, -1.0, 1.0, -1.0, 1.0, status, count, vl, ul,
                                         kZeroRoom, surplus);
                if (status == -1)
                    pm_bicubic__common_zeros(cond, unit, -1.0, 1.0, -1.0, 1.0, status, count, vl,
                                             ul, kZeroRoom, surplus);
                int crossings = 0;
                for (int i = 0; i < (status == 1 ? count : 0); ++i) {
                    const double u = std::clamp(ul[i], -1.0, 1.0), v = std::clamp(vl[i], -1.0, 1.0);
                    const double angle = polarAngle(u, v);
                    const double t = (r * (D[0] * u + D[1] * v) - c1) / c2;
                    const double X[3] = {r * u, r * v, 0.0};
                    const double L[3] = {A[0] + t * D[0], A[1] + t * D[1], A[2] + t * D[2]};
                    const double dist = std::sqrt((L[0] - X[0]) * (L[0] - X[0]) +
                                                  (L[1] - X[1]) * (L[1] - X[1]) +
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

int pm_rel__line_pierces_ellipse(const double& a, const double& b, const double* l,
                                 const double* d, int& flag, double* point, double& angle,
                                 double& t) {
    flag = 0;
    const double e = pm_num__constants().epsilon;
    if (std::fabs(d[2]) < e * e) return 0;
    t = -l[2] / d[2];
    const double w[2] = {l[0] + t * d[0], l[1] + t * d[1]};
    int status = 0;
    double length = 0.0;
    pm_vector2__polar(w[0], w[1], status, length, angle);
    const double k = a * b / std::sqrt(a * a * w[1] * w[1] + b * b * w[0] * w[0]);
    const double g = std::hypot(w[0], w[1]) * std::fabs(1.0 - k);
    if (g < e) {
        flag = 1;
        point[0] = (1.0 + k) * w[0] / 2.0;
        point[1] = (1.0 + k) * w[1] / 2.0;
    }
    return 0;
}
