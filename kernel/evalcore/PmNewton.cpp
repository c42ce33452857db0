// Newton refiners of curve, patch, line and plane pairs.
#include "kernel/evalcore/PmNewton.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmTolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// Model units: the curve, line and plane refiners' bound of a meeting. It also says when a
// singular system means the elements already meet: at a tangent touch, on a pole or along a
// line lying in the patch the system is singular right on the answer, and there the answer is
// kept, not lost; nothing kept so would be refused by the status test that follows.
constexpr double kMeetGap = 1e-8;
// Parameter: the curve/patch refiner keeps an extrapolated parameter only this close to its
// Newton value, so that the points it writes stay within a point tolerance of that value's.
constexpr double kCurvePatchTrust = 1e-6;
// The stationarity residual (C x (C x C')).z of a view extremum accepted as met; cubic in
// model units, so 1e-6 holds for curves of model size.
constexpr double kViewResidual = 1e-6;
// Most Gauss-Newton steps of the crossing refiner; it converges in a handful at a crossing.
constexpr int kCrossingSteps = 30;
constexpr double kAitkenTol = 1e-14;
constexpr int kAitkenRoom = 30;

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void sub(const double* a, const double* b, double* c)
{
    for (int k = 0; k < 3; ++k)
        c[k] = a[k] - b[k];
}
void cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
void copy3(const double* a, double* b)
{
    std::copy(a, a + 3, b);
}
double clampTo(double x, const double* range)
{
    if (x < range[0])
        x = range[0];
    if (x > range[1])
        x = range[1];
    return x;
}
const double kUnit[2] = {0.0, 1.0};

// out[0..k] = the curve point and derivatives at t; orders the curve lacks are zero.
int curveDerivs(int rational, const double* p, int n, double t, double* out, int k)
{
    if (rational != 0)
        return pm_rbezier__derivatives(p, n, t, out, k);
    std::fill(out, out + 3 * (k + 1), 0.0);
    return pm_bezier__derivatives(p, n, t, out, std::min(k, n - 1));
}

// Patch point and derivatives up to order du in u and dw in w: d[i][j] the derivative of
// order i in u and j in w, orders the patch lacks zero.
struct PatchDerivs {
    double d[3][3][3] = {};
    int eval(const double* p, int m, int n, double u, double w, int du, int dw)
    {
        const int eu = std::min(du, m - 1), ew = std::min(dw, n - 1);
        double table[9 * 3];
        if (pm_bezier_patch__derivatives(p, m, n, u, w, table, eu, ew) != 0)
            return -1;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                for (int c = 0; c < 3; ++c) {
                    d[i][j][c] = i <= eu && j <= ew ? table[3 * (i * (ew + 1) + j) + c] : 0.0;
                }
            }
        }
        return 0;
    }
};

// Counts the steps whose increment changes sign against the previous one in any component.
struct Oscillation {
    double last[4] = {};
    bool any = false;
    int count = 0;
    void step(const double* d, int n)
    {
        if (any) {
            for (int i = 0; i < n; ++i) {
                if (d[i] * last[i] < 0.0) {
                    ++count;
                    break;
                }
            }
        }
        std::copy(d, d + n, last);
        any = true;
    }
};

bool allSmall(const double* v, int n, double tol)
{
    for (int i = 0; i < n; ++i) {
        if (std::fabs(v[i]) > tol)
            return false;
    }
    return true;
}

// Iteration histories of up to four variables.
struct History {
    double x[4][kNewtonHistory] = {};
    int k = 0;
    void add(const double* v, int n)
    {
        if (k >= kNewtonHistory)
            return;
        for (int i = 0; i < n; ++i)
            x[i][k] = v[i];
        ++k;
    }
    // out = the accelerated values, each clamped and kept within trust of the Newton value.
    void accelerate(const double* newton, const double* const* ranges, int n, double trust, double* out) const
    {
        for (int i = 0; i < n; ++i) {
            double a = newton[i];
            pm_newton__accelerate(x[i], k, a);
            a = clampTo(a, ranges[i]);
            out[i] = std::fabs(a - newton[i]) > trust ? newton[i] : a;
        }
    }
};

// Solves [S_u | S_w | -T] d = S - X for the patch s against a curve or line point X with
// tangent T, then moves (u, w, t) = v down by d with clamping: false when singular.
bool patchCurveStep(const PatchDerivs& s, const double* x, const double* tangent, const double* const* ranges,
                    double* v, double* d, double* moved)
{
    double a[9];
    for (int r = 0; r < 3; ++r) {
        a[3 * r] = s.d[1][0][r];
        a[3 * r + 1] = s.d[0][1][r];
        a[3 * r + 2] = -tangent[r];
        d[r] = s.d[0][0][r] - x[r];
    }
    const double gap2 = dot(d, d);
    if (pm_matrix__solve(a, 3, kNumVanishing, d, 1) != 0) {
        if (gap2 > kMeetGap * kMeetGap)
            return false;
        std::fill(d, d + 3, 0.0);
        std::fill(moved, moved + 3, 0.0);
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        const double next = clampTo(v[i] - d[i], ranges[i]);
        moved[i] = next - v[i];
        v[i] = next;
    }
    return true;
}

// True when x sits on an end of [0, 1] and the step d would take it out.
bool pinned(double x, double d)
{
    return (x <= 0.0 && d < 0.0) || (x >= 1.0 && d > 0.0);
}

// Newton step d of the foot search from the Hessian h and the right-hand side g at (u, w).
// A parameter that the full step would push out of its edge is held there and the other is
// solved alone, so a foot beyond an edge slides along it to the nearest point instead of
// stalling where the coupled step points outwards. Where the Hessian is singular because one
// parameter's own term vanishes (a collapsed edge, a pole), that parameter is held and the
// other solved alone. False when the Hessian is singular otherwise.
bool footStep(const double* h, const double* g, double u, double w, double* d)
{
    double a[4] = {h[0], h[1], h[2], h[3]};
    d[0] = g[0];
    d[1] = g[1];
    const bool full = pm_matrix__solve(a, 2, kNumVanishing, d, 1) == 0;
    bool holdU = false, holdW = false;
    if (full) {
        holdU = pinned(u, d[0]);
        holdW = pinned(w, d[1]);
        if (!holdU && !holdW)
            return true;
    } else {
        holdU = std::fabs(h[0]) <= kNumVanishing;
        holdW = std::fabs(h[3]) <= kNumVanishing;
        if (!holdU && !holdW)
            return false;
    }
    d[0] = !holdU && std::fabs(h[0]) > kNumVanishing ? g[0] / h[0] : 0.0;
    d[1] = !holdW && std::fabs(h[3]) > kNumVanishing ? g[1] / h[3] : 0.0;
    return true;
}

} // namespace

double pm_tolerance__fine_scaled(double x)
{
    if (toleranceModeState().fine == 0)
        return x;
    return std::max(x / 25.0, kPmPointTol); // never tighter than a point
}

void pm_tolerance__set_fine_mode(int on)
{
    toleranceModeState().fine = on;
}

int pm_newton__accelerate(const double* x, int k, double& out)
{
    out = x[k - 1];
    if (k < 4 || k > kAitkenRoom)
        return 0;
    if (std::fabs(x[0] - x[k - 2]) < kAitkenTol)
        return 0;
    double rows[5][kAitkenRoom];
    std::copy(x, x + k, rows[0]);
    int counted = 1;
    for (int p = 1; p <= 4 && 2 * p + 2 <= k; ++p) {
        const double* r = rows[p - 1];
        bool stop = false;
        for (int q = 2 * p; q < k; ++q) {
            const double b = r[q] - 2.0 * r[q - 1] + r[q - 2];
            if (std::fabs(b) < kAitkenTol) {
                stop = true;
                break;
            }
            const double g = r[q] - r[q - 1];
            rows[p][q] = r[q] - g * g / b;
            if (q > 2 * p && std::fabs(rows[p][q] - rows[p][q - 1]) < kAitkenTol) {
                out = rows[p][q];
                return 0;
            }
        }
        if (stop)
            break;
        counted = p + 1;
    }
    int best = 0;
    double bestGap = std::fabs(rows[0][k - 1] - rows[0][k - 2]);
    for (int p = 1; p < counted; ++p) {
        const double gap = std::fabs(rows[p][k - 1] - rows[p][k - 2]);
        if (gap < bestGap) {
            bestGap = gap;
            best = p;
        }
    }
    out = rows[best][k - 1];
    return 0;
}

int pm_newton__curve_patch(int rational, const double* patch, int m, int n, const double* uRange, const double* wRange,
                           const double* curve, int count, const double* tRange, const double* start, double* mid,
                           double* params, double* patchPoint, double* curvePoint, double* dist2)
{
    constexpr int kSteps = 20, kOscillations = 20;
    double v[3] = {start[0], start[1], start[2]};
    const double* ranges[3] = {uRange, wRange, tRange};
    History history;
    history.add(v, 3);
    Oscillation osc;
    PatchDerivs s;
    double c[2 * 3];
    for (int step = 1; step <= kSteps; ++step) {
        if (s.eval(patch, m, n, v[0], v[1], 1, 1) != 0 || curveDerivs(rational, curve, count, v[2], c, 1) != 0) {
            return -1;
        }
        double d[3], moved[3];
        if (!patchCurveStep(s, c, c + 3, ranges, v, d, moved))
            return -1;
        history.add(v, 3);
        osc.step(d, 3);
        if (allSmall(d, 3, kPmStepTol) || allSmall(moved, 3, kPmStepTol))
            break;
    }
    double f[3] = {v[0], v[1], v[2]};
    if (osc.count < kOscillations / 2)
        history.accelerate(v, ranges, 3, kCurvePatchTrust, f);
    double sp[3];
    if (pm_bezier_patch__point(patch, m, n, f[0], f[1], sp) != 0 ||
        curveDerivs(rational, curve, count, f[2], c, 0) != 0) {
        return -1;
    }
    double gap[3];
    sub(sp, c, gap);
    const double d2 = dot(gap, gap);
    copy3(v, params);
    copy3(sp, patchPoint);
    copy3(c, curvePoint);
    for (int k = 0; k < 3; ++k)
        mid[k] = (sp[k] + c[k]) / 2.0;
    *dist2 = d2;
    if (d2 < kNumVanishing)
        return 0;
    if (d2 < pm_tolerance__fine_scaled(0.01)) {
        double end[3], gapEnd[3];
        if (v[2] > 0.99 && curveDerivs(rational, curve, count, 1.0, end, 0) == 0) {
            sub(c, end, gapEnd);
            if (std::sqrt(dot(gapEnd, gapEnd)) <= kPmPointTol)
                return 4;
        }
        if (v[2] < 0.01 && curveDerivs(rational, curve, count, 0.0, end, 0) == 0) {
            sub(c, end, gapEnd);
            if (std::sqrt(dot(gapEnd, gapEnd)) <= kPmPointTol)
                return 5;
        }
    }
    return 3;
}

int pm_newton__point_patch(const double* patch, int m, int n, const double* point, const double* start,
                           double* patchPoint, double* params, double* dist2)
{
    double u = clampTo(start[0], kUnit), w = clampTo(start[1], kUnit);
    PatchDerivs s;
    for (int step = 1; step <= 20; ++step) {
        if (s.eval(patch, m, n, u, w, 2, 2) != 0)
            return 999;
        double dv[3];
        sub(s.d[0][0], point, dv);
        const double* su = s.d[1][0];
        const double* sw = s.d[0][1];
        const double huw = 2.0 * (dot(su, sw) + dot(dv, s.d[1][1]));
        const double h[4] = {2.0 * (dot(su, su) + dot(dv, s.d[2][0])), huw, huw,
                             2.0 * (dot(sw, sw) + dot(dv, s.d[0][2]))};
        const double g[2] = {-2.0 * dot(dv, su), -2.0 * dot(dv, sw)};
        double r[2];
        if (!footStep(h, g, u, w, r))
            return 999;
        const double nu = clampTo(u + r[0], kUnit), nw = clampTo(w + r[1], kUnit);
        const double moved[2] = {nu - u, nw - w};
        u = nu;
        w = nw;
        if (allSmall(r, 2, kPmStepTol) || allSmall(moved, 2, kPmStepTol))
            break;
    }
    double sp[3], gap[3];
    if (pm_bezier_patch__point(patch, m, n, u, w, sp) != 0)
        return 999;
    sub(sp, point, gap);
    copy3(sp, patchPoint);
    params[0] = u;
    params[1] = w;
    *dist2 = dot(gap, gap);
    return 0;
}

namespace {

// One Newton step on the gradient of |C1(s) - C2(t)|^2: d = the increment, v moved by it
// and clamped, moved = the clamped move; false when the system is singular or a curve cannot
// be evaluated.
bool curveCurveStep(int rational, const double* c1, int n1, const double* c2, int n2, const double* const* ranges,
                    double* v, double* d, double* moved)
{
    double a[9], b[9];
    if (curveDerivs(rational, c1, n1, v[0], a, 2) != 0 || curveDerivs(rational, c2, n2, v[1], b, 2) != 0) {
        return false;
    }
    double dv[3];
    sub(a, b, dv);
    const double off = -2.0 * dot(a + 3, b + 3);
    double h[4] = {2.0 * (dot(a + 3, a + 3) + dot(dv, a + 6)), off, off, 2.0 * (dot(b + 3, b + 3) - dot(dv, b + 6))};
    d[0] = -2.0 * dot(dv, a + 3);
    d[1] = 2.0 * dot(dv, b + 3);
    double det = 0.0;
    if (pm_matrix__solve_det(h, 2, kNumVanishing, d, 1, &det) != 0) {
        // Curves that touch (a double root of the distance) leave the system singular right on
        // the answer: there the answer is found, not lost.
        if (dot(dv, dv) > kMeetGap * kMeetGap)
            return false;
        d[0] = d[1] = moved[0] = moved[1] = 0.0;
        return true;
    }
    for (int i = 0; i < 2; ++i) {
        const double next = clampTo(v[i] + d[i], ranges[i]);
        moved[i] = next - v[i];
        v[i] = next;
    }
    return true;
}

// Writes both curve points at v, the parameters and their distance; 0 within 1e-8, else 3.
int curveCurveFinish(int rational, const double* c1, int n1, const double* c2, int n2, const double* v, double* p1,
                     double* p2, double* params, double* dist)
{
    double a[3], b[3], gap[3];
    if (curveDerivs(rational, c1, n1, v[0], a, 0) != 0 || curveDerivs(rational, c2, n2, v[1], b, 0) != 0) {
        return -1;
    }
    sub(a, b, gap);
    copy3(a, p1);
    copy3(b, p2);
    params[0] = v[0];
    params[1] = v[1];
    *dist = std::sqrt(dot(gap, gap));
    return *dist > kMeetGap ? 3 : 0;
}

} // namespace

int pm_newton__curve_curve(int rational, const double* c1, int n1, const double* r1, const double* c2, int n2,
                           const double* r2, const double* start, double* p1, double* p2, double* params, double* dist)
{
    double v[2] = {start[0], start[1]};
    const double* ranges[2] = {r1, r2};
    History history;
    history.add(v, 2);
    Oscillation osc;
    for (int step = 1; step <= 20; ++step) {
        double d[2], moved[2];
        if (!curveCurveStep(rational, c1, n1, c2, n2, ranges, v, d, moved))
            return -1;
        history.add(v, 2);
        osc.step(d, 2);
        if (allSmall(d, 2, kPmStepTol) || allSmall(moved, 2, kPmStepTol))
            break;
    }
    double f[2] = {v[0], v[1]};
    if (osc.count < 10)
        history.accelerate(v, ranges, 2, 0.01, f);
    return curveCurveFinish(rational, c1, n1, c2, n2, f, p1, p2, params, dist);
}

int pm_newton__curve_curve_crossing(int rational, const double* c1, int n1, const double* r1, const double* c2, int n2,
                                    const double* r2, const double* start, double* p1, double* p2, double* params,
                                    double* dist)
{
    double v[2] = {clampTo(start[0], r1), clampTo(start[1], r2)};
    for (int step = 0; step < kCrossingSteps; ++step) {
        double a[6], b[6];
        if (curveDerivs(rational, c1, n1, v[0], a, 1) != 0 || curveDerivs(rational, c2, n2, v[1], b, 1) != 0) {
            return -1;
        }
        // The step (ds, dt) with C1' ds - C2' dt nearest to C2 - C1 (normal equations).
        double gap[3];
        sub(b, a, gap);
        const double ab = dot(a + 3, b + 3);
        double n[4] = {dot(a + 3, a + 3), -ab, -ab, dot(b + 3, b + 3)};
        double d[2] = {dot(a + 3, gap), -dot(b + 3, gap)};
        if (pm_matrix__solve(n, 2, kNumVanishing, d, 1) != 0)
            return -1;
        const double s = clampTo(v[0] + d[0], r1);
        const double t = clampTo(v[1] + d[1], r2);
        const bool still = s == v[0] && t == v[1]; // EXACT: no step left to take
        v[0] = s;
        v[1] = t;
        if (still)
            break;
    }
    return curveCurveFinish(rational, c1, n1, c2, n2, v, p1, p2, params, dist);
}

int pm_newton__curve_curve_plain(const int* rational, const double* c1, int n1, const double* r1, const double* c2,
                                 int n2, const double* r2, const double* start, double* p1, double* p2, double* params,
                                 double* dist)
{
    double v[2] = {start[0], start[1]};
    const double* ranges[2] = {r1, r2};
    Oscillation osc;
    for (int counter = 0;; ++counter) {
        double d[2], moved[2];
        if (!curveCurveStep(*rational, c1, n1, c2, n2, ranges, v, d, moved))
            return -1;
        osc.step(d, 2);
        if (osc.count > 10)
            return -2;
        if (allSmall(d, 2, kPmStepTol) || allSmall(moved, 2, kPmStepTol))
            break;
        if (counter > 30)
            return -3;
    }
    return curveCurveFinish(*rational, c1, n1, c2, n2, v, p1, p2, params, dist);
}

int pm_newton__line_patch(const double* patch, int m, int n, const double* uRange, const double* wRange,
                          const double* a, const double* b, const double* tRange, const double* start, double* mid,
                          double* params, double* patchPoint, double* linePoint)
{
    double v[3] = {start[0], start[1], start[2]};
    const double* ranges[3] = {uRange, wRange, tRange};
    double dir[3];
    sub(b, a, dir);
    History history;
    Oscillation osc;
    PatchDerivs s;
    double line[3];
    auto lineAt = [&](double t, double* out) {
        for (int k = 0; k < 3; ++k)
            out[k] = a[k] + t * dir[k];
    };
    for (int step = 1; step <= 25; ++step) {
        if (s.eval(patch, m, n, v[0], v[1], 1, 1) != 0)
            return -1;
        lineAt(v[2], line);
        copy3(s.d[0][0], patchPoint);
        copy3(line, linePoint);
        copy3(v, params);
        double d[3], moved[3];
        if (!patchCurveStep(s, line, dir, ranges, v, d, moved))
            return -1;
        history.add(v, 3);
        osc.step(d, 3);
        if (osc.count > 10) {
            if (allSmall(d, 3, kPmParamTol) && std::sqrt(dot(d, d)) < kPmParamTol)
                break;
            return -2;
        }
        if (allSmall(d, 3, kPmStepTol) || allSmall(moved, 3, kPmStepTol))
            break;
    }
    for (int i = 0; i < 3; ++i)
        v[i] = clampTo(v[i], ranges[i]);
    double f[3] = {v[0], v[1], v[2]};
    if (osc.count < 5)
        history.accelerate(v, ranges, 3, 0.01, f);
    double sp[3], gap[3];
    if (pm_bezier_patch__point(patch, m, n, f[0], f[1], sp) != 0)
        return -1;
    lineAt(f[2], line);
    copy3(f, params);
    copy3(sp, patchPoint);
    copy3(line, linePoint);
    for (int k = 0; k < 3; ++k)
        mid[k] = (sp[k] + line[k]) / 2.0;
    sub(sp, line, gap);
    return std::sqrt(dot(gap, gap)) < kMeetGap ? 0 : -2;
}

int pm_newton__segment_patch(const double* patch, int m, int n, const double* uRange, const double* wRange,
                             const double* a, const double* b, const double* tRange, const double* start,
                             double* success, double* params, double* patchPoint, double* segmentPoint)
{
    double u = start[0], w = start[1], t = 0.0;
    double dir[3];
    sub(b, a, dir);
    const double dd = dot(dir, dir);
    PatchDerivs s;
    double line[3];
    Oscillation osc;
    auto write = [&]() {
        copy3(s.d[0][0], patchPoint);
        copy3(line, segmentPoint);
        params[0] = u;
        params[1] = w;
        params[2] = t;
    };
    for (int counter = 1;; ++counter) {
        if (s.eval(patch, m, n, u, w, 1, 1) != 0)
            return -5;
        double rel[3];
        sub(s.d[0][0], a, rel);
        t = clampTo(dot(rel, dir) / dd, tRange);
        for (int k = 0; k < 3; ++k)
            line[k] = a[k] + t * dir[k];
        if (counter >= 20)
            break;
        const double* su = s.d[1][0];
        const double* sw = s.d[0][1];
        double gap[3];
        sub(s.d[0][0], line, gap);
        double h[4] = {dot(su, su), dot(su, sw), dot(sw, su), dot(sw, sw)};
        double d[2] = {dot(gap, su), dot(gap, sw)}, det = 0.0;
        if (pm_matrix__solve_det(h, 2, kNumVanishing, d, 1, &det) != 0) {
            if (dot(gap, gap) <= kMeetGap * kMeetGap)
                break; // on the answer, where a pole or a touch leaves the system singular
            write();
            return -5;
        }
        u = clampTo(u - d[0], uRange);
        w = clampTo(w - d[1], wRange);
        osc.step(d, 2);
        if (osc.count > 10)
            return -999;
        if (allSmall(d, 2, kPmStepTol)) {
            if (s.eval(patch, m, n, u, w, 1, 1) != 0)
                return -5;
            sub(s.d[0][0], a, rel);
            t = clampTo(dot(rel, dir) / dd, tRange);
            for (int k = 0; k < 3; ++k)
                line[k] = a[k] + t * dir[k];
            break;
        }
    }
    write();
    double gap[3];
    sub(s.d[0][0], line, gap);
    if (std::sqrt(dot(gap, gap)) > kPmPointTol)
        return -3;
    copy3(s.d[0][0], success);
    return 0;
}

namespace {

// X with N.X = N.Q, a.X = a.P, b.X = b.R: true when the system is regular.
bool threePlanes(const double* nrm, const double* q, const double* a, const double* p, const double* b, const double* r,
                 double* x)
{
    double mat[9] = {nrm[0], nrm[1], nrm[2], a[0], a[1], a[2], b[0], b[1], b[2]};
    x[0] = dot(nrm, q);
    x[1] = dot(a, p);
    x[2] = dot(b, r);
    double det = 0.0;
    return pm_matrix__solve_det(mat, 3, kNumVanishing, x, 1, &det) == 0;
}

void unitCross(const double* a, const double* b, double* c)
{
    cross(a, b, c);
    const double l = std::sqrt(dot(c, c));
    if (l > 0.0) {
        for (int k = 0; k < 3; ++k)
            c[k] /= l;
    }
}

// Gauss-Newton step of a patch towards X: false when singular.
bool towards(const PatchDerivs& s, const double* x, double* d)
{
    const double* su = s.d[1][0];
    const double* sw = s.d[0][1];
    double gap[3];
    sub(s.d[0][0], x, gap);
    double h[4] = {dot(su, su), dot(su, sw), dot(sw, su), dot(sw, sw)}, det = 0.0;
    d[0] = dot(gap, su);
    d[1] = dot(gap, sw);
    return pm_matrix__solve_det(h, 2, kNumVanishing, d, 1, &det) == 0;
}

} // namespace

int pm_newton__patch_patch_plane(const double* patch1, int m1, int n1, const double* u1Range, const double* w1Range,
                                 const double* patch2, int m2, int n2, const double* u2Range, const double* w2Range,
                                 const double* q, const double* normal, const double* start, double* p1, double* p2,
                                 double* params, double* dist)
{
    double v[4] = {start[0], start[1], start[2], start[3]};
    const double* ranges[4] = {u1Range, w1Range, u2Range, w2Range};
    PatchDerivs s1, s2;
    Oscillation osc;
    auto write = [&]() {
        copy3(s1.d[0][0], p1);
        copy3(s2.d[0][0], p2);
        std::copy(v, v + 4, params);
    };
    for (int counter = 1;; ++counter) {
        if (s1.eval(patch1, m1, n1, v[0], v[1], 1, 1) != 0 || s2.eval(patch2, m2, n2, v[2], v[3], 1, 1) != 0) {
            return -10;
        }
        double na[3] = {0, 0, 0}, nb[3] = {0, 0, 0}, x[3], c[3], nn[3];
        pm_bezier_patch__unit_normal(patch1, m1, n1, v[0], v[1], na);
        pm_bezier_patch__unit_normal(patch2, m2, n2, v[2], v[3], nb);
        cross(na, nb, nn);
        bool found =
            std::sqrt(dot(nn, nn)) > kPmParallelTol && threePlanes(normal, q, na, s1.d[0][0], nb, s2.d[0][0], x);
        if (!found) {
            unitCross(normal, na, c);
            found = threePlanes(normal, q, na, s1.d[0][0], c, q, x);
        }
        if (!found) {
            unitCross(normal, nb, c);
            found = threePlanes(normal, q, nb, s1.d[0][0], c, q, x);
        }
        if (!found) {
            write();
            return -10;
        }
        double d[4] = {0, 0, 0, 0};
        const bool ok1 = towards(s1, x, d);
        const bool ok2 = towards(s2, x, d + 2);
        if (!ok1 && !ok2) {
            write();
            return -5;
        }
        if (!ok1 || !ok2)
            break;
        for (int i = 0; i < 4; ++i)
            v[i] -= d[i];
        if (counter >= 20)
            break;
        double moved[4];
        for (int i = 0; i < 4; ++i) {
            const double next = clampTo(v[i], ranges[i]);
            moved[i] = next - (v[i] + d[i]);
            v[i] = next;
        }
        osc.step(d, 4);
        if (osc.count > 10)
            return -10;
        if (allSmall(d, 4, kPmStepTol) || allSmall(moved, 4, kPmStepTol))
            break;
    }
    for (int i = 0; i < 4; ++i)
        v[i] = clampTo(v[i], ranges[i]);
    if (pm_bezier_patch__point(patch1, m1, n1, v[0], v[1], s1.d[0][0]) != 0 ||
        pm_bezier_patch__point(patch2, m2, n2, v[2], v[3], s2.d[0][0]) != 0) {
        return -10;
    }
    write();
    double gap[3];
    sub(s1.d[0][0], s2.d[0][0], gap);
    *dist = std::sqrt(dot(gap, gap));
    return *dist > kPmPointTol ? -3 : 0;
}

int pm_newton__curve_plane_z(int rational, const double* curve, int count, const double* tRange, double start,
                             double* point, double* t, double* z)
{
    const int stride = rational != 0 ? 4 : 3;
    auto zOf = [&](int i) {
        const double* p = curve + stride * i;
        return rational != 0 ? p[2] / p[3] : p[2];
    };
    double tt = start;
    double c[9];
    bool iterate = true;
    if (count >= 2 && std::fabs(zOf(0)) <= kPmPointTol && zOf(0) * zOf(1) > 0.0) {
        tt = tRange[0];
        iterate = false;
    } else if (count >= 2 && std::fabs(zOf(count - 1)) <= kPmPointTol && zOf(count - 1) * zOf(count - 2) > 0.0) {
        tt = tRange[1];
        iterate = false;
    }
    if (iterate) {
        Oscillation osc;
        for (int step = 1;; ++step) {
            if (step > kNewtonStepCap)
                return -2;
            if (curveDerivs(rational, curve, count, tt, c, 2) != 0)
                return -1;
            // On the plane already: at a double root (a touch) or on a curve lying in the plane
            // g'' vanishes right on the answer.
            if (std::fabs(c[2]) <= kMeetGap)
                break;
            const double g2 = 2.0 * (c[5] * c[5] + c[2] * c[8]);
            if (std::fabs(g2) < kNumVanishing)
                return -1;
            double d = 2.0 * c[2] * c[5] / g2;
            const double next = clampTo(tt - d, tRange);
            const double moved = next - tt;
            tt = next;
            osc.step(&d, 1);
            if (osc.count > 10)
                return -2;
            if (std::fabs(d) <= kPmStepTol || std::fabs(moved) <= kPmStepTol)
                break;
        }
    }
    if (curveDerivs(rational, curve, count, tt, c, 0) != 0)
        return -1;
    copy3(c, point);
    *t = tt;
    *z = std::fabs(c[2]);
    return *z > kMeetGap ? 3 : 0;
}

int pm_newton__curve_view_extremum(const double* curve, int count, const double* tRange, double start, double* point,
                                   double* t)
{
    bool flat = true;
    for (int i = 0; i + 1 < count; ++i) {
        if (std::fabs(curve[3 * i + 5] - curve[3 * i + 2]) > kPmPointTol)
            flat = false;
    }
    if (flat)
        return -3;
    auto f = [](const double* c) {
        double a[3], b[3];
        cross(c, c + 3, a);
        cross(c, a, b);
        return b[2];
    };
    double tt = start, c[12];
    Oscillation osc;
    for (int step = 1;; ++step) {
        if (step > kNewtonStepCap)
            return -2;
        if (curveDerivs(0, curve, count, tt, c, 3) != 0)
            return -1;
        double a[3], b[3];
        cross(c, c + 3, a);
        cross(c, c + 6, b);
        const double fp = c[3] * a[1] + c[0] * b[1] - c[4] * a[0] - c[1] * b[0];
        if (std::fabs(fp) < kNumVanishing)
            return -1;
        double d = f(c) / fp;
        const double next = clampTo(tt - d, tRange);
        const double moved = next - tt;
        tt = next;
        osc.step(&d, 1);
        if (osc.count > 10)
            return -2;
        if (std::fabs(d) <= kPmStepTol || std::fabs(moved) <= kPmStepTol)
            break;
    }
    if (curveDerivs(0, curve, count, tt, c, 1) != 0)
        return -1;
    if (std::fabs(f(c)) >= kViewResidual)
        return -1;
    copy3(c, point);
    *t = tt;
    return 0;
}
