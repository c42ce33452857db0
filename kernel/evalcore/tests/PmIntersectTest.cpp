// Bernstein roots and the curve/patch and curve/curve intersection searches.
#include "kernel/evalcore/PmIntersect.h"

#include "kernel/evalcore/PmBezier.h"

#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

const double kUnit[2] = {0.0, 1.0};
const double kUnitRect[4] = {0.0, 0.0, 1.0, 1.0};

TEST(PmBezierRoots, BernsteinTable)
{
    struct Case {
        std::vector<double> c;
        std::vector<double> roots;
    } cases[] = {
        {{1, -1}, {0.5}},
        {{1, -1, 1}, {0.5}}, // (1 - 2t)^2: the double root once
        {{0, 1}, {0.0}},
        {{0, 0, 0}, {}},
        {{1, 1, 1, 1}, {}},
        // (t - 0.2)(t - 0.5)(t - 0.9) = -0.09 + 0.73 t - 1.6 t^2 + t^3 in Bernstein form.
        {{-0.09, -0.09 + 0.73 / 3, -0.09 + 2 * 0.73 / 3 - 1.6 / 3, -0.09 + 0.73 - 1.6 + 1}, {0.2, 0.5, 0.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c.size());
        double ts[20], vs[20];
        int count = -1;
        pm_polynomial__real_roots(c.c.data(), static_cast<int>(c.c.size()), 20, ts, vs, &count);
        ASSERT_EQ(count, static_cast<int>(c.roots.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(ts[i], c.roots[i], 1e-12);
    }
    const double same[3] = {1, 2, 3};
    double t = -1, v = -1;
    EXPECT_EQ(pm_bezier1d__newton_root(same, 3, kUnit, 1e-12, &t, &v), -1);
    int levels = -1, pieces = -1;
    const double straight[12] = {0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0};
    pm_bezier__flatness_depth(straight, 4, 0.01, &levels, &pieces);
    EXPECT_EQ(levels, 0);
    EXPECT_EQ(pieces, 2);
}

/// The Bernstein coefficients of scale * (t - r0)(t - r1)..., multiplied out in Bernstein form:
/// t - r is -r (1 - t) + (1 - r) t, and f of degree m times it has h_k = ((m + 1 - k) f_k g_0 +
/// k f_(k-1) g_1) / (m + 1), every weight positive, so the coefficients stay exact to rounding.
std::vector<double> bernsteinOfRoots(const std::vector<double>& roots, double scale)
{
    std::vector<double> f{scale};
    for (double r : roots) {
        const double g0 = -r, g1 = 1.0 - r;
        const auto m = static_cast<int>(f.size()) - 1;
        std::vector<double> h(f.size() + 1, 0.0);
        for (int k = 0; k <= m + 1; ++k) {
            double v = 0.0;
            if (k <= m)
                v += (m + 1 - k) * f[static_cast<std::size_t>(k)] * g0;
            if (k >= 1)
                v += k * f[static_cast<std::size_t>(k - 1)] * g1;
            h[static_cast<std::size_t>(k)] = v / (m + 1);
        }
        f = h;
    }
    return f;
}

// Roots judged against the roots the polynomial was built from: each root in [0, 1] is found
// once, whatever its neighbours, and nothing else is returned. Tangent (double) roots, roots
// at the ends, pairs that nearly touch, and roots just outside the interval.
TEST(PmBezierRoots, EveryRootFoundOnceAgainstItsFactors)
{
    struct Case {
        const char* name;
        std::vector<double> roots; // factors (t - r); those in [0, 1] are to be found
        double tolerance;          // how near a found root lies to its factor
    } cases[] = {
        {"simple, spread", {0.1, 0.45, 0.8}, 1e-9},
        {"at both ends", {0.0, 1.0, 0.5}, 1e-9},
        {"tangent in the middle", {0.3, 0.3}, 1e-5},
        {"tangent at an end", {0.0, 0.0, 0.7}, 1e-5},
        {"tangent and simple", {0.25, 0.25, 0.75}, 1e-5},
        {"pair 1e-3 apart", {0.5, 0.501}, 1e-7},
        {"pair 1e-5 apart", {0.5, 0.50001}, 1e-7},
        {"pair 1e-7 apart, near 1", {0.9999, 0.9999001}, 1e-6},
        {"just outside", {-1e-4, 1.0001, 0.6}, 1e-9},
        {"degree 15, spread",
         {0.02, 0.09, 0.15, 0.21, 0.3, 0.37, 0.44, 0.5, 0.58, 0.63, 0.7, 0.77, 0.83, 0.9, 0.97},
         1e-7},
        {"triple", {0.4, 0.4, 0.4}, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (double scale : {1.0, -1e3, 1e-3}) {
            SCOPED_TRACE(scale);
            const std::vector<double> b = bernsteinOfRoots(c.roots, scale);
            double ts[40], vs[40];
            int count = -1;
            pm_polynomial__real_roots(b.data(), static_cast<int>(b.size()), 40, ts, vs, &count);
            // The distinct roots to be found: factors in [0, 1], those nearer than the case's
            // tolerance taken as one.
            std::vector<double> wanted;
            for (double r : c.roots)
                if (r >= 0.0 && r <= 1.0 && std::none_of(wanted.begin(), wanted.end(), [&](double w) {
                        return std::fabs(w - r) < c.tolerance;
                    }))
                    wanted.push_back(r);
            for (double w : wanted) {
                int near = 0;
                for (int i = 0; i < count; ++i)
                    near += std::fabs(ts[i] - w) < std::max(c.tolerance, 1e-4) ? 1 : 0;
                EXPECT_GE(near, 1) << "root " << w << " missed";
            }
            for (int i = 0; i < count; ++i) {
                double nearest = 1e9;
                for (double r : c.roots)
                    nearest = std::min(nearest, std::fabs(ts[i] - r));
                EXPECT_LT(nearest, c.tolerance) << "t " << ts[i];
                EXPECT_TRUE(ts[i] >= 0.0 && ts[i] <= 1.0) << ts[i];
            }
        }
    }
}

struct PatchHits {
    int count = -1, result = -9;
    double points[90], ts[30], us[30], ws[30], sp[90], cp[90];
    PatchHits(const double* curve, int nc, const double* patch, double tol)
    {
        const PmCurveRecord c{curve, nc, kUnit};
        const PmPatchRecord s{patch, 4, 4, kUnitRect};
        result = pm_bezier__intersect_patch(c, s, tol, 0.0, &count, points, ts, us, ws, sp, cp);
    }
};

TEST(PmBezierIntersectPatch, CrossingsAndTheExactEnd)
{
    Bump s(0.3);
    const double a[3] = {0.4, 0.6, 1}, b[3] = {0.4, 0.6, -1};
    Straight through(a, b);
    PatchHits h(through.p, 4, s.p, 1e-6);
    EXPECT_EQ(h.result, 0);
    ASSERT_EQ(h.count, 1);
    EXPECT_NEAR(h.us[0], 0.4, 1e-9);
    EXPECT_NEAR(h.ws[0], 0.6, 1e-9);
    EXPECT_NEAR(h.sp[2], h.cp[2], 1e-6);

    // A curve ending on the flat patch: t exactly 1, the curve point its last control point.
    Bump flat(0.0);
    const double e[3] = {0.4, 0.6, 0};
    Straight ending(a, e);
    PatchHits k(ending.p, 4, flat.p, 1e-6);
    ASSERT_EQ(k.count, 1);
    EXPECT_EQ(k.ts[0], 1.0);
    EXPECT_EQ(k.cp[2], 0.0);

    // A wave crossing the bump three times.
    const double wave[12] = {0.1, 0.5, 0.5, 0.4, 0.5, -0.6, 0.6, 0.5, 1.0, 0.9, 0.5, -0.3};
    PatchHits w(wave, 4, s.p, 1e-7);
    EXPECT_EQ(w.count, 3);
    for (int i = 0; i < w.count; ++i) {
        double c[3];
        pm_bezier__point(wave, 4, w.ts[i], c);
        EXPECT_NEAR(c[2], w.sp[3 * i + 2], 1e-7);
    }

    PmCurveRecord onPatch{flat.p, 4, kUnit}; // a row of the flat net lies on it
    PmPatchRecord patch{flat.p, 4, 4, kUnitRect};
    EXPECT_EQ(pm_bezier__lies_on_patch(onPatch, patch, 1e-6), 0);
    PmCurveRecord off{through.p, 4, kUnit};
    EXPECT_EQ(pm_bezier__lies_on_patch(off, patch, 1e-6), -1);
}

struct CurveHits {
    int count = -1, result = -9;
    double points[90], ta[30], tb[30], pa[90], pb[90];
    CurveHits(const double* a, int na, const double* b, int nb, double tol)
    {
        const PmCurveRecord ra{a, na, kUnit}, rb{b, nb, kUnit};
        result = pm_bezier__intersect_curve(ra, rb, tol, 0.0, &count, points, ta, tb, pa, pb);
    }
};

TEST(PmBezierIntersectCurve, OneCrossingOnceAndCoincidence)
{
    const double s[12] = {-1, 0, 0, -0.3, 0.5, 0, 0.3, -0.5, 0, 1, 0, 0};
    const double b0[3] = {0.05, -1, 0}, b1[3] = {0.05, 1, 0};
    Straight line(b0, b1);
    CurveHits h(s, 4, line.p, 4, 1e-6);
    EXPECT_EQ(h.result, 0);
    ASSERT_EQ(h.count, 1);
    EXPECT_NEAR(h.pa[0], 0.05, 1e-7);
    EXPECT_NEAR(h.pb[0], 0.05, 1e-7);
    // The S curve meets the x axis three times.
    const double x0[3] = {-2, 0, 0}, x1[3] = {2, 0, 0};
    Straight axis(x0, x1);
    CurveHits k(s, 4, axis.p, 4, 1e-6);
    EXPECT_EQ(k.count, 3);
    // Apart: nothing.
    const double far0[3] = {5, 5, 5}, far1[3] = {6, 6, 6};
    Straight far(far0, far1);
    CurveHits none(s, 4, far.p, 4, 1e-6);
    EXPECT_EQ(none.count, 0);
}

TEST(PmBezierIntersectCurve, CurvesRunningTogetherFillTheTable)
{
    // Pieces of one S curve that share a stretch: a long one fills the table from far apart
    // parameters (3); a short stretch at the end of each fills it from one region (-5).
    struct Case {
        double scale, a0, a1, b0, b1;
        int result;
    } cases[] = {{100, 0.0, 1.0, 0.1, 0.9, 3}, {3000, 0.0, 1.0, 0.96, 1.96, -5}};
    const double s[12] = {-1, 0, 0, -0.3, 0.5, 0, 0.3, -0.5, 0, 1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        double big[12], a[12], b[12];
        for (int i = 0; i < 12; ++i)
            big[i] = s[i] * c.scale;
        const double ra[2] = {c.a0, c.a1}, rb[2] = {c.b0, c.b1};
        pm_bezier__sub_curve(big, 4, ra, a);
        pm_bezier__sub_curve(big, 4, rb, b);
        CurveHits h(a, 4, b, 4, 1e-6);
        EXPECT_EQ(h.result, c.result);
        ASSERT_EQ(h.count, 30);
        for (int i = 0; i < 30; ++i) {
            EXPECT_LE(std::hypot(std::hypot(h.pa[3 * i] - h.pb[3 * i], h.pa[3 * i + 1] - h.pb[3 * i + 1]),
                                 h.pa[3 * i + 2] - h.pb[3 * i + 2]),
                      1e-6);
        }
    }
}

TEST(PmBezierIntersectCurve, OverlapFromEnds)
{
    const double a0[3] = {0, 0, 0}, a1[3] = {3, 0, 0}, b1[3] = {0, 3, 0};
    Straight a(a0, a1), b(a0, b1);
    double boxA[6] = {0, 0, 0, 3, 0, 0}, boxB[6] = {0, 0, 0, 0, 3, 0};
    EXPECT_EQ(pm_bezier__overlap_from_ends(a.p, 4, b.p, 4, 1e-6, boxA, boxB), 0);
    EXPECT_EQ(pm_bezier__overlap_from_ends(a.p, 4, a.p, 4, 1e-6, boxA, boxA), 1);
}

// Curve/curve crossings on degenerate pairs, judged by where the answers lie: every point
// reported lies on both curves at the parameters reported, and every place where the curves
// come together is reported. Crossings at shared ends, a touch of two curves that meet
// tangentially, a straight pair at right angles through their ends, and coincident control
// points. (A crossing where one curve's inflection runs along the other is not always found:
// its refinement does not converge, and such a refinement records nothing.)
TEST(PmBezierIntersectCurve, DegeneratePairsMeetWhereTheyAreReported)
{
    struct Case {
        const char* name;
        double a[12], b[12];
        int crossings; // the places where the curves meet
    } cases[] = {
        {"shared start", {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0}, {0, 0, 0, -1, 2, 0, -3, 1, 0, -4, 3, 0}, 1},
        {"end on start", {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}, {3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0}, 1},
        {"tangent touch", {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}, {0, 1.5, 0, 1, 0.5, 0, 2, 0.5, 0, 3, 1.5, 0}, 1},
        {"right angle at the ends", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, {3, 0, 0, 3, 1, 0, 3, 2, 0, 3, 3, 0}, 1},
        {"handles on the ends", {0, 0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0}, {0, 2, 0, 0, 2, 0, 2, 0, 0, 2, 0, 0}, 1},
    };
    auto on = [](const double* p, double t, double* out) { pm_bezier__point(p, 4, t, out); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PmCurveRecord ra{c.a, 4, kUnit}, rb{c.b, 4, kUnit};
        int count = 0;
        double pts[90], ta[30], tb[30], pa[90], pb[90];
        pm_bezier__intersect_curve(ra, rb, 1e-7, 0, &count, pts, ta, tb, pa, pb);
        for (int i = 0; i < count; ++i) {
            double qa[3], qb[3];
            on(c.a, ta[i], qa);
            on(c.b, tb[i], qb);
            EXPECT_LT(std::hypot(qa[0] - qb[0], qa[1] - qb[1]), 1e-5) << "t " << ta[i] << ", " << tb[i];
            EXPECT_LT(std::hypot(qa[0] - pts[3 * i], qa[1] - pts[3 * i + 1]), 1e-5);
        }
        // Distinct places (1e-3 apart) where the reported points lie.
        std::vector<std::array<double, 2>> places;
        for (int i = 0; i < count; ++i)
            if (std::none_of(places.begin(), places.end(), [&](const std::array<double, 2>& q) {
                    return std::hypot(q[0] - pts[3 * i], q[1] - pts[3 * i + 1]) < 1e-3;
                }))
                places.push_back({pts[3 * i], pts[3 * i + 1]});
        EXPECT_EQ(static_cast<int>(places.size()), c.crossings);
    }
}

} // namespace
