// Nearest points on patch grids and piecewise curves.
#include "kernel/evalcore/PmNearest.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmNewton.h"
#include "kernel/evalcore/PmPatchGrid.h"
#include "kernel/evalcore/PmPatchPick.h"
#include "kernel/evalcore/PmTolerance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Squaring a polynomial of degree n - 1 gives degree 2n - 2, hence 2n - 1 control values: 15 for
// the 8 points allowed. The fixed stack arrays below take their size from this, so the entry
// points must reject larger orders before filling them.
constexpr int kDistanceMaxOrder = 2 * kNearestMaxOrder - 1;
/// The units of the distance bound (mm, squared where squares are compared): when every nearest
/// point is wanted, a patch whose lower bound passes the best distance by less than this is
/// still searched, so a point as near as the best up to rounding is not lost. The point
/// tolerance's value.
constexpr double kManySlack = 1e-6;
/// Model units (mm): the projection's leaf size, the extent under which a piece of the patch is
/// not divided again. Four orders under the point tolerance, so the nearest point it gives
/// lies well within it; the division stops at rounding size rather than at a visible size.
constexpr double kLeafSize = 1e-10;

// Pascal's triangle, row i holding the coefficients of degree i and zeros after them. The distance
// functions read up to row 2 * 8 - 2 = 14; an order of 9 would already need row 16, so raising
// `kNearestMaxOrder` means enlarging this table too.
constexpr std::array<std::array<double, 16>, 16> binomials()
{
    std::array<std::array<double, 16>, 16> c{};
    for (int i = 0; i < 16; ++i) {
        c[i][0] = 1.0;
        for (int k = 1; k <= i; ++k)
            c[i][k] = c[i - 1][k - 1] + (k < i ? c[i - 1][k] : 0.0);
    }
    return c;
}
constexpr auto kBinomial = binomials();

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Squared distances from q to the nearest and the farthest point of the control points' box. A
// Bezier piece lies in the hull of its control points, so its own distances fall between the two.
// Per axis, a box from 0 to 1 and q at 3 add 2 * 2 = 4 to the lower and 3 * 3 = 9 to the upper
// bound.
void boxBounds(const double* pts, int count, const double* q, double* lower, double* upper)
{
    double box[6];
    pm_points__bounding_box_grid(pts, 1, count, box);
    *lower = 0.0;
    *upper = 0.0;
    for (int k = 0; k < 3; ++k) {
        // Zero when q lies between the two faces on this axis, so a q inside the box gets a lower
        // bound of 0.
        const double g = q[k] > box[3 + k] ? q[k] - box[3 + k] : (q[k] < box[k] ? box[k] - q[k] : 0.0);
        const double far = std::max(std::fabs(box[3 + k] - q[k]), std::fabs(box[k] - q[k]));
        *lower += g * g;
        *upper += far * far;
    }
}

// A candidate patch or segment: its points, its rectangle (u0, w0, u1, w1) or interval, bounds.
struct Candidate {
    // Points into the caller's control points, which must outlive the search.
    const double* points = nullptr;
    // A segment fills only the first two entries, with its start and end knot.
    double rect[4] = {};
    double lower = 0.0, upper = 0.0;
};

// Ascending lower bound; among equal bounds the later-collected first.
void orderCandidates(std::vector<Candidate>& list)
{
    // The stable sort keeps the order of equal elements, so the reversal is what puts the later
    // one first: bounds 4, 1, 1 collected as A, B, C come out as C, B, A. Ties are common, since
    // each box that contains q has the lower bound 0.
    std::reverse(list.begin(), list.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const Candidate& a, const Candidate& b) { return a.lower < b.lower; });
}

// Search bound: a squared distance that only shrinks.
struct Bound {
    // False means no limit yet, and b is then meaningless; test `on` before reading b.
    bool on = false;
    double b = 0.0;
    void lower(double v)
    {
        if (!on || v < b) {
            on = true;
            b = v;
        }
    }
};

// The span holding x (first with x <= knot[i + 1], else the last) and the local parameter.
double localParameter(const double* knots, int spans, double x, int* span)
{
    int i = 0;
    // An x on an inner knot belongs to the span that ends there: with knots 0, 2, 5, x = 2 gives
    // span 0 at local 1, and x = 3 gives span 1 at local 1/3. x is not clamped, so a value outside
    // the knots gives a local parameter outside 0 to 1.
    while (i < spans - 1 && !(x <= knots[i + 1]))
        ++i;
    *span = i;
    const double len = knots[i + 1] - knots[i];
    // A span of almost no length maps to its start instead of dividing by nearly zero.
    return len > kPmParamTol ? (x - knots[i]) / len : 0.0;
}

// Nearest stationary point in one patch through the pick on its gradient net: true with the
// squared distance and (u, w) in the rectangle.
bool refinePatch(const double* d, int mm, int nn, const double* rect, const Bound& bound, double* value, double* uw)
{
    double du[kDistanceMaxOrder * kDistanceMaxOrder], dw[kDistanceMaxOrder * kDistanceMaxOrder];
    double tmp[kDistanceMaxOrder * kDistanceMaxOrder];
    // Control values of the u derivative: the degree times the differences of neighbouring rows,
    // one row fewer than d. Elevating them back to mm rows puts du, dw and d on the same grid, so
    // they can serve as the three coordinates of one net.
    for (int i = 0; i + 1 < mm; ++i) {
        for (int j = 0; j < nn; ++j)
            tmp[i * nn + j] = (mm - 1) * (d[(i + 1) * nn + j] - d[i * nn + j]);
    }
    if (mm > 1) {
        pm_scalar_grid__elevate_u(tmp, mm - 1, nn, du);
    } else {
        // With one row the distance does not depend on u, so its derivative is zero all along the
        // single row.
        std::fill(du, du + nn, 0.0);
    }
    for (int i = 0; i < mm; ++i) {
        for (int j = 0; j + 1 < nn; ++j)
            tmp[i * (nn - 1) + j] = (nn - 1) * (d[i * nn + j + 1] - d[i * nn + j]);
    }
    if (nn > 1) {
        pm_scalar_grid__elevate_w(tmp, mm, nn - 1, dw);
    } else {
        std::fill(dw, dw + mm, 0.0);
    }
    // A stationary point of the distance is where the first two coordinates, du and dw, both
    // vanish. The third carries the distance negated, which is why the bound goes into the pick
    // negated and the result is negated back. The derivatives are per local parameter; the knot
    // spans would only scale them and leave their zeros in place.
    double w[3 * kDistanceMaxOrder * kDistanceMaxOrder];
    for (int k = 0; k < mm * nn; ++k) {
        w[3 * k] = du[k];
        w[3 * k + 1] = dw[k];
        w[3 * k + 2] = -d[k];
    }
    Pm_project_a_point pick;
    pick.aperture = kPmPointTol;
    pick.leaf_size = kLeafSize;
    pick.use_lower_limit = bound.on ? 1 : 0;
    pick.lower_limit = -bound.b;
    double point[3];
    if (pm_bezier_patch__pick(w, mm, nn, rect, pick, uw, point) != 1)
        return false;
    *value = -point[2];
    return true;
}

struct PatchSurface {
    const double* p;
    int m, n, npu, npw;
    const double* uKnots;
    const double* wKnots;
    // Patches follow one another with the w index fastest: for npw = 3 and 4 x 4 points, patch (1,
    // 2) is number 5 and starts at double 3 * 5 * 16 = 240.
    const double* patch(int i, int j) const { return p + 3 * (i * npw + j) * m * n; }
    void pointAt(const double* uw, double* out) const
    {
        int si = 0, sj = 0;
        const double lu = localParameter(uKnots, npu, uw[0], &si);
        const double lw = localParameter(wKnots, npw, uw[1], &sj);
        pm_bezier_patch__point(patch(si, sj), m, n, lu, lw, out);
    }
};

// The patch searches: one best point, or (many) the best point of each candidate.
int patchSearch(const PatchSurface& s, const double* q, int mode, double limit, bool many, double* bestUw, int* count,
                double* uws)
{
    if (s.m < 1 || s.n < 1 || s.m > kNearestMaxOrder || s.n > kNearestMaxOrder || s.npu < 1 || s.npw < 1) {
        return -1;
    }
    Bound bound;
    if (mode == 1)
        bound.lower(limit * limit);
    std::vector<Candidate> list;
    try {
        // Reserving room for all patches here confines the list's growth to this guarded step; the
        // later push_back calls never reallocate.
        list.reserve(static_cast<size_t>(s.npu) * s.npw);
    } catch (const std::bad_alloc&) {
        return kNearestNoMemory;
    }
    for (int i = 0; i < s.npu; ++i) {
        for (int j = 0; j < s.npw; ++j) {
            Candidate c;
            c.points = s.patch(i, j);
            const int r = many ? pm_nearest__patch_box_test_many(c.points, s.m, s.n, q, mode, limit, &c.lower, &c.upper)
                               : pm_nearest__patch_box_test(c.points, s.m, s.n, q, mode, limit, &c.lower, &c.upper);
            if (r != 1)
                continue;
            c.rect[0] = s.uKnots[i];
            c.rect[1] = s.wKnots[j];
            c.rect[2] = s.uKnots[i + 1];
            c.rect[3] = s.wKnots[j + 1];
            list.push_back(c);
            // A point at most this far away exists on the patch, so farther patches can be
            // dropped. The bound keeps falling during collection, so patches accepted early are
            // tested against it again in the search loop.
            bound.lower(c.upper);
        }
    }
    orderCandidates(list);
    const int mm = 2 * s.m - 1, nn = 2 * s.n - 1;
    bool found = false, full = false;
    double best = 0.0;
    if (count != nullptr)
        *count = 0;
    for (const Candidate& c : list) {
        // The list ascends and the bound only falls, so once a candidate fails here the ones after
        // it fail too.
        if (bound.on && c.lower > bound.b)
            continue;
        double d[kDistanceMaxOrder * kDistanceMaxOrder], lo = 0.0, hi = 0.0;
        pm_bezier_patch__distance_function(c.points, s.m, s.n, q, d);
        // The smallest and largest control values enclose the distance over the patch, usually
        // more tightly than the box does. They are bounds and need not be attained, so the minimum
        // itself still has to come from `refinePatch`.
        pm_values__min_max(d, mm * nn, &lo, &hi);
        if (bound.on && lo > bound.b + (many ? kManySlack : 0.0))
            continue;
        bound.lower(hi);
        if (many && full)
            continue;
        double value = 0.0, uw[2];
        if (!refinePatch(d, mm, nn, c.rect, bound, &value, uw))
            continue;
        if (many) {
            // Results are stored in search order, by box bound and not by distance, and a stored
            // point stays when the bound falls later. The tenth find sets `full`, which ends
            // further refining and turns the result into 3.
            if (*count < kNearestManyRoom) {
                std::copy(uw, uw + 2, uws + 2 * *count);
                ++*count;
            } else {
                full = true;
            }
            // In single mode the bound is not lowered to the value found, so this comparison is
            // what keeps a later, farther point from replacing the best one.
            found = true;
        } else if (!found || value < best) {
            found = true;
            best = value;
            std::copy(uw, uw + 2, bestUw);
        }
    }
    if (!found)
        return -1;
    return full ? 3 : 1;
}

} // namespace

// Count must be at least 1, because the iterators are dereferenced without a test for an empty
// range.
void pm_values__min_max(const double* v, int count, double* lo, double* hi)
{
    const auto [a, b] = std::minmax_element(v, v + count);
    *lo = *a;
    *hi = *b;
}

// Works on v = P - Q, whose product with itself is the squared distance. Products of control
// vectors whose indices add up to the same (a, b) are summed with their binomial weights, then
// divided by the weights of the doubled degree. Out must hold (2m - 1) * (2n - 1) values and is
// untouched on -1.
int pm_bezier_patch__distance_function(const double* net, int m, int n, const double* q, double* out)
{
    if (m < 1 || n < 1 || m > kNearestMaxOrder || n > kNearestMaxOrder)
        return -1;
    const int mm = 2 * m - 1, nn = 2 * n - 1;
    double v[3 * kNearestMaxOrder * kNearestMaxOrder];
    for (int k = 0; k < m * n; ++k) {
        for (int c = 0; c < 3; ++c)
            v[3 * k + c] = net[3 * k + c] - q[c];
    }
    std::fill(out, out + mm * nn, 0.0);
    for (int i = 0; i < m; ++i) {
        for (int i2 = 0; i2 < m; ++i2) {
            for (int j = 0; j < n; ++j) {
                for (int j2 = 0; j2 < n; ++j2) {
                    out[(i + i2) * nn + j + j2] += kBinomial[m - 1][i] * kBinomial[m - 1][i2] * kBinomial[n - 1][j] *
                                                   kBinomial[n - 1][j2] *
                                                   dot(v + 3 * (i * n + j), v + 3 * (i2 * n + j2));
                }
            }
        }
    }
    for (int a = 0; a < mm; ++a) {
        for (int b = 0; b < nn; ++b)
            out[a * nn + b] /= kBinomial[mm - 1][a] * kBinomial[nn - 1][b];
    }
    return 0;
}

// The same product in one variable. For points (0,0,0) and (2,0,0) with q = (1,1,0), v is
// (-1,-1,0) and (1,-1,0), and out becomes 2, 0, 2. At t = 0.5 that gives 0.5 + 0 + 0.5 = 1, the
// true squared distance, while the smallest control value 0 lies below it.
int pm_bezier__distance_function(const double* p, int n, const double* q, double* out)
{
    if (n < 1 || n > kNearestMaxOrder)
        return -1;
    const int nn = 2 * n - 1;
    double v[3 * kNearestMaxOrder];
    for (int k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c)
            v[3 * k + c] = p[3 * k + c] - q[c];
    }
    std::fill(out, out + nn, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int i2 = 0; i2 < n; ++i2) {
            out[i + i2] += kBinomial[n - 1][i] * kBinomial[n - 1][i2] * dot(v + 3 * i, v + 3 * i2);
        }
    }
    for (int k = 0; k < nn; ++k)
        out[k] /= kBinomial[nn - 1][k];
    return 0;
}

// Both bounds are written even when the result is -1. The comparison is strict, so a box exactly
// at the limit remains a candidate.
int pm_nearest__patch_box_test(const double* net, int m, int n, const double* q, int mode, double limit, double* lower,
                               double* upper)
{
    boxBounds(net, m * n, q, lower, upper);
    return mode != 0 && limit * limit < *lower ? -1 : 1;
}

int pm_nearest__patch_box_test_many(const double* net, int m, int n, const double* q, int mode, double limit,
                                    double* lower, double* upper)
{
    boxBounds(net, m * n, q, lower, upper);
    return mode != 0 && limit * limit + kManySlack < *lower ? -1 : 1;
}

int pm_nearest__segment_box_test(const double* p, int n, const double* q, int mode, double limit, double* lower,
                                 double* upper)
{
    boxBounds(p, n, q, lower, upper);
    return mode != 0 && limit * limit < *lower ? -1 : 1;
}

int pm_bezier_patch__nearest_point(const double* p, int m, int n, int npu, int npw, const double* uKnots,
                                   const double* wKnots, double /*tol*/, const double* q, int mode, double limit,
                                   double* uw, double* point)
{
    const PatchSurface s{p, m, n, npu, npw, uKnots, wKnots};
    double best[2];
    const int r = patchSearch(s, q, mode, limit, false, best, nullptr, nullptr);
    if (r != 1)
        return r;
    // The pick stops within its aperture of the stationary point; Newton steps on the patch
    // holding it finish the foot to rounding, kept when they come no farther from Q.
    int si = 0, sj = 0;
    // The parameters found are in knot units, while Newton works on one patch from 0 to 1; si and
    // sj remember which patch, for the way back.
    const double local[2] = {localParameter(uKnots, npu, best[0], &si), localParameter(wKnots, npw, best[1], &sj)};
    double foot[3], fuw[2], d2 = 0.0, at[3];
    s.pointAt(best, at);
    const double g[3] = {at[0] - q[0], at[1] - q[1], at[2] - q[2]};
    if (pm_newton__point_patch(s.patch(si, sj), m, n, q, local, foot, fuw, &d2) == 0 && d2 <= dot(g, g)) {
        // Back to knot units: a local 0.25 between knots 2 and 6 becomes 3.
        best[0] = uKnots[si] + (uKnots[si + 1] - uKnots[si]) * fuw[0];
        best[1] = wKnots[sj] + (wKnots[sj + 1] - wKnots[sj]) * fuw[1];
    }
    std::copy(best, best + 2, uw);
    // The point is evaluated again from the final parameters, so that uw and point agree whether
    // or not the Newton step was kept.
    s.pointAt(best, point);
    return 1;
}

int pm_bezier_patch__nearest_points_many(const double* p, int m, int n, int npu, int npw, const double* uKnots,
                                         const double* wKnots, double /*tol*/, const double* q, int mode, double limit,
                                         int* count, double* uw, double* points)
{
    const PatchSurface s{p, m, n, npu, npw, uKnots, wKnots};
    int got = 0;
    // Unlike the single search, these results get no Newton steps. The caller's uw and points need
    // room for 9 results, 18 and 27 doubles; on failure only count is written, as 0.
    double uws[2 * kNearestManyRoom];
    const int r = patchSearch(s, q, mode, limit, true, nullptr, &got, uws);
    *count = 0;
    if (r < 0)
        return r;
    *count = got;
    for (int k = 0; k < got; ++k) {
        std::copy(uws + 2 * k, uws + 2 * k + 2, uw + 2 * k);
        s.pointAt(uws + 2 * k, points + 3 * k);
    }
    return r;
}

int pm_bezier__nearest_point_segments(const double* p, int n, int ns, const double* knots, double /*tol*/,
                                      const double* q, int mode, double limit, double* t, double* point)
{
    if (n < 1 || n > kNearestMaxOrder || ns < 1)
        return -1;
    Bound bound;
    if (mode == 1)
        bound.lower(limit * limit);
    std::vector<Candidate> list;
    try {
        list.reserve(ns);
    } catch (const std::bad_alloc&) {
        return kNearestNoMemory;
    }
    for (int i = 0; i < ns; ++i) {
        Candidate c;
        c.points = p + 3 * n * i;
        if (pm_nearest__segment_box_test(c.points, n, q, mode, limit, &c.lower, &c.upper) != 1) {
            continue;
        }
        c.rect[0] = knots[i];
        c.rect[1] = knots[i + 1];
        list.push_back(c);
        bound.lower(c.upper);
    }
    orderCandidates(list);
    const int nn = 2 * n - 1;
    bool found = false;
    double best = 0.0, bestT = 0.0;
    for (const Candidate& c : list) {
        if (bound.on && c.lower > bound.b)
            continue;
        double d[kDistanceMaxOrder], lo = 0.0, hi = 0.0;
        pm_bezier__distance_function(c.points, n, q, d);
        pm_values__min_max(d, nn, &lo, &hi);
        if (bound.on && lo > bound.b)
            continue;
        bound.lower(hi);
        // A segment of one point has a constant distance and no derivative to solve, though its
        // distance has already lowered the bound.
        if (nn < 2)
            continue;
        double dd[kDistanceMaxOrder], roots[kDistanceMaxOrder + 1], values[kDistanceMaxOrder + 1];
        // Control values of the distance's derivative, whose roots are the stationary points. The
        // values 2, 0, 2 give 2 * (0 - 2) = -4 and 2 * (2 - 0) = 4, with the root at 0.5.
        for (int k = 0; k + 1 < nn; ++k)
            dd[k] = (nn - 1) * (d[k + 1] - d[k]);
        int rc = 0;
        pm_polynomial__real_roots(dd, nn - 1, 16, roots, values, &rc);
        for (int k = 0; k < rc; ++k) {
            double f[3] = {0, 0, 0};
            pm_bezier1d__derivatives(d, nn, roots[k], f, std::min(2, nn - 1));
            // Keeps strict minima only: maxima go, and so do roots where the second derivative is
            // zero, as when the distance is constant.
            if (!(f[2] > 0.0))
                continue;
            if (bound.on && f[0] > bound.b)
                continue;
            if (found && !(f[0] < best))
                continue;
            found = true;
            best = f[0];
            bestT = c.rect[0] + (c.rect[1] - c.rect[0]) * roots[k];
        }
    }
    if (!found)
        return -1;
    int span = 0;
    // The segment is looked up again from the knot parameter, so a minimum exactly on an inner
    // knot is evaluated at the end of the earlier segment.
    const double s = localParameter(knots, ns, bestT, &span);
    *t = bestT;
    pm_bezier__point(p + 3 * n * span, n, s, point);
    return 1;
}

// The interior search cannot see a nearest point at an end or a corner, so the ends and joints are
// measured first and the best of them becomes the limit for that search.
int pm_bezier__nearest_point(const double* p, int n, int ns, const double* knots, double tol, const double* q, int mode,
                             double limit, double* t, double* point)
{
    if (n < 1 || n > kNearestMaxOrder || ns < 1)
        return -1;
    int result = -1;
    bool on = mode == 1;
    double best = limit, bestT = 0.0;
    const double* bestPoint = nullptr;
    auto consider = [&](const double* c, double tc) {
        const double g[3] = {c[0] - q[0], c[1] - q[1], c[2] - q[2]};
        const double d = std::sqrt(dot(g, g));
        // A tie goes to the later call: on a closed curve whose ends coincide, the end with t = 1
        // replaces the start with t = 0. Without a limit the first call is accepted
        // unconditionally.
        if (on && !(d <= best))
            return;
        on = true;
        result = 1;
        best = d;
        bestT = tc;
        bestPoint = c;
    };
    consider(p, 0.0);
    // The ends are reported as 0 and 1 and not read from the knots, so the knots are taken to run
    // from 0 to 1.
    consider(p + 3 * (n * ns - 1), 1.0);
    for (int i = 1; i < ns; ++i)
        consider(p + 3 * n * i, knots[i]);
    double st = 0.0, sp[3];
    // The limit passed on is a plain distance, which the callee squares. By now `on` is true in
    // either mode, since the first point has set it if the caller did not.
    const int r = pm_bezier__nearest_point_segments(p, n, ns, knots, tol, q, on ? 1 : 0, best, &st, sp);
    if (r == kNearestNoMemory)
        return r;
    // An interior minimum was accepted only within the best end or joint distance, so it wins
    // without another comparison, also on a tie.
    if (r == 1) {
        *t = st;
        std::copy(sp, sp + 3, point);
        return 1;
    }
    if (result == 1) {
        *t = bestT;
        std::copy(bestPoint, bestPoint + 3, point);
    }
    return result;
}
