// Circles centred on a circle that touch two lines, a line and a circle or two circles, against a
// brute force: the centre walks round the centre circle, each condition gives the radius it asks
// for there, and the angles where two such radii agree are found by sampling and bisection.
#include "kernel/numeric/PmTangentCircle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Circle {
    double x, y, r;
};

/// The radii a circle centred at (x, y) may have to meet one condition, one per branch (a
/// branch that is not positive has no circle there); returns the number of branches.
using Branches = std::function<int(double x, double y, double* radii)>;

Branches touchingLine(const double* l)
{
    return [l](double x, double y, double* radii) {
        const double dx = l[2] - l[0], dy = l[3] - l[1];
        radii[0] = std::fabs(dx * (y - l[1]) - dy * (x - l[0])) / std::hypot(dx, dy);
        return 1;
    };
}

Branches touchingCircle(const double* c, double r)
{
    return [c, r](double x, double y, double* radii) {
        const double d = std::hypot(x - c[0], y - c[1]);
        radii[0] = d - r; // from outside
        radii[1] = r - d; // inside it
        radii[2] = d + r; // holding it inside
        return 3;
    };
}

Branches throughPoint(const double* p)
{
    return [p](double x, double y, double* radii) {
        radii[0] = std::hypot(x - p[0], y - p[1]);
        return 1;
    };
}

constexpr double kSmallestRadius = 0.02; // the solvers take a centre within 0.01 of a line as on it
constexpr double kLargestRadius = 1e5;

/// The curve the centres lie on, walked by a parameter over [lo, hi] in `samples` steps.
struct CentreCurve {
    std::function<void(double t, double& x, double& y)> at;
    std::function<double(double x, double y)> offBy; ///< distance of a point from the curve
    double lo, hi;
    int samples;
};

CentreCurve onCircle(const double* c0, double r0)
{
    return {[c0, r0](double t, double& x, double& y) {
                x = c0[0] + r0 * std::cos(t);
                y = c0[1] + r0 * std::sin(t);
            },
            [c0, r0](double x, double y) { return std::fabs(std::hypot(x - c0[0], y - c0[1]) - r0); }, 0.0,
            2 * std::numbers::pi, 1024};
}

/// The line through l0, walked 100 units either side of its start.
CentreCurve onLine(const double* l0)
{
    return {[l0](double t, double& x, double& y) {
                const double dx = l0[2] - l0[0], dy = l0[3] - l0[1], len = std::hypot(dx, dy);
                x = l0[0] + t * dx / len;
                y = l0[1] + t * dy / len;
            },
            [l0](double x, double y) {
                double d = 0;
                touchingLine(l0)(x, y, &d);
                return d;
            },
            -100.0, 100.0, 2048};
}

/// Every circle centred on the curve that meets both conditions, by brute force.
std::vector<Circle> bruteForce(const CentreCurve& curve, const Branches& first, const Branches& second)
{
    const int kSamples = curve.samples;
    std::vector<Circle> found;
    auto centre = [&](double t, double& x, double& y) { curve.at(t, x, y); };
    double a[3], b[3];
    double x = 0, y = 0;
    centre(curve.lo, x, y);
    const int na = first(x, y, a), nb = second(x, y, b);
    for (int i = 0; i < na; ++i) {
        for (int j = 0; j < nb; ++j) {
            auto g = [&](double t) {
                double px = 0, py = 0, ra[3], rb[3];
                centre(t, px, py);
                first(px, py, ra);
                second(px, py, rb);
                return ra[i] - rb[j];
            };
            auto keep = [&](double t) {
                double px = 0, py = 0, ra[3];
                centre(t, px, py);
                first(px, py, ra);
                if (ra[i] > kSmallestRadius && ra[i] < kLargestRadius)
                    found.push_back({px, py, ra[i]});
            };
            auto bisect = [&](double lo, double hi) {
                const bool loNeg = g(lo) < 0;
                for (int k = 0; k < 80; ++k) {
                    const double mid = (lo + hi) / 2;
                    ((g(mid) < 0) == loNeg ? lo : hi) = mid;
                }
                keep((lo + hi) / 2);
            };
            const double step = (curve.hi - curve.lo) / kSamples;
            double g1 = g(curve.lo);
            for (int k = 0; k < kSamples; ++k) {
                const double t0 = curve.lo + k * step, t1 = t0 + step;
                const double g0 = g1;
                g1 = g(t1);
                if ((g0 < 0) != (g1 < 0)) {
                    bisect(t0, t1);
                    continue;
                }
                // Two roots within one step: the sampled values turn back towards zero.
                const double gm = g(t0 + step / 2);
                if (std::fabs(gm) >= std::min(std::fabs(g0), std::fabs(g1)))
                    continue;
                double lo = t0, hi = t1;
                for (int s = 0; s < 60; ++s) { // ternary search for the extremum of |g|
                    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                    if (std::fabs(g(m1)) < std::fabs(g(m2)))
                        hi = m2;
                    else
                        lo = m1;
                }
                const double tm = (lo + hi) / 2;
                if ((g(tm) < 0) != (g0 < 0)) {
                    bisect(t0, tm);
                    bisect(tm, t1);
                }
            }
        }
    }
    return found;
}

bool sameCircle(const Circle& a, const Circle& b, double tol)
{
    return std::hypot(a.x - b.x, a.y - b.y) < tol * (1 + b.r) && std::fabs(a.r - b.r) < tol * (1 + b.r);
}

bool meets(const Circle& s, const Branches& condition, double tol)
{
    double radii[3];
    const int n = condition(s.x, s.y, radii);
    return std::any_of(radii, radii + n, [&](double r) { return std::fabs(r - s.r) < tol * (1 + s.r); });
}

/// Ours against the brute force: every circle returned meets all three conditions to 1e-6 of
/// its size, and every circle the brute force finds is returned, unless it lies within 1e-3 of
/// another (a near-tangent configuration, where one circle stands for both). Near a double
/// root a circle may meet its conditions only to 1e-3 (the solvers accept a touch within
/// 0.01); such configurations are counted in nearTangent.
void expectSame(const char* what, const CentreCurve& curve, const Branches& first, const Branches& second,
                const std::vector<Circle>& ours, int& nearTangent)
{
    SCOPED_TRACE(what);
    auto onCentre = [&](const Circle& s, double tol) { return curve.offBy(s.x, s.y) < tol * (1 + s.r); };
    auto all = [&](const Circle& s, double tol) {
        return onCentre(s, tol) && meets(s, first, tol) && meets(s, second, tol);
    };
    bool near = false;
    for (const Circle& s : ours) {
        if (all(s, 1e-6))
            continue;
        near = true;
        EXPECT_TRUE(all(s, 1e-3)) << "does not touch: " << s.x << " " << s.y << " " << s.r;
    }
    nearTangent += near;
    const std::vector<Circle> theirs = bruteForce(curve, first, second);
    for (const Circle& t : theirs) {
        const bool crowded =
            std::count_if(theirs.begin(), theirs.end(), [&](const Circle& u) { return sameCircle(t, u, 1e-3); }) > 1;
        if (crowded)
            continue;
        EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const Circle& s) { return sameCircle(s, t, 1e-5); }))
            << "not found: " << t.x << " " << t.y << " " << t.r;
    }
}

std::vector<Circle> collect(int n, const double* centres, const double* radii)
{
    std::vector<Circle> v;
    for (int i = 0; i < n; ++i)
        v.push_back({centres[2 * i], centres[2 * i + 1], radii[i]});
    return v;
}

// Two sides of a slightly tapered outline, as the tolerance-free parallel test of the plane
// relations sees them: parallel, though their directions are not quite opposite.
TEST(PmTangentCircleOracle, CircleTouchingNearlyAntiParallelLines)
{
    const double tilt = 0.1 * std::numbers::pi / 180;
    const double c0[2] = {5, 1}, l1[4] = {0, 0, 10, 0}, l2[4] = {10, 2, 0, 2 + 10 * std::tan(tilt)};
    int n = 0;
    double centres[8], radii[4], t1[8], t2[8];
    pm_cline__solve_circle_line_line(c0, 3.0, l1, l2, n, centres, radii, t1, t2);
    const std::vector<Circle> ours = collect(n, centres, radii);
    int nearTangent = 0;
    expectSame("tapered", onCircle(c0, 3.0), touchingLine(l1), touchingLine(l2), ours, nearTangent);
    EXPECT_EQ(nearTangent, 0);
    ASSERT_EQ(n, 2);
    for (const Circle& s : ours)
        EXPECT_NEAR(s.r, 1, 0.01);
}

// Two solutions whose radii differ by 4e-4: a near-double root of the radius equation.
TEST(PmTangentCircleOracle, CircleTouchingTwoCirclesWithNearlyEqualRadii)
{
    const double c3[6] = {-2.9343, -4.4720, 0.7146, -4.2146, 3.9681, -3.9863}, r3[3] = {3.6533, 2.8795, 1.7434};
    int n = 0;
    double centres[16], radii[8], pairs[32];
    pm_cline__solve_circle_circle_circle(c3, r3, n, centres, radii, pairs);
    const std::vector<Circle> ours = collect(n, centres, radii);
    int nearTangent = 0;
    expectSame("near-equal radii", onCircle(c3, r3[0]), touchingCircle(c3 + 2, r3[1]), touchingCircle(c3 + 4, r3[2]),
               ours, nearTangent);
    EXPECT_EQ(nearTangent, 0);
    for (const Circle expected : {Circle{0.4863, -3.1888, 1.8286}, Circle{0.6324, -5.2628, 1.8281}})
        EXPECT_TRUE(
            std::any_of(ours.begin(), ours.end(), [&](const Circle& s) { return sameCircle(s, expected, 1e-3); }))
            << expected.x << " " << expected.y;
}

TEST(PmTangentCircleOracle, RandomConfigurationsAgreeWithBruteForce)
{
    std::mt19937 rng(101);
    std::uniform_real_distribution<double> u(-10, 10), rad(0.5, 5), tiltDeg(-0.12, 0.12);
    constexpr int kTrials = 2000;
    int nearTangent = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const double c0[2] = {u(rng), u(rng)}, r0 = 2 * rad(rng);
        double l1[4], l2[4], c[4];
        for (double& v : l1)
            v = u(rng);
        for (double& v : l2)
            v = u(rng);
        for (double& v : c)
            v = u(rng);
        const double r1 = rad(rng), r2 = rad(rng);
        if (trial % 4 == 0) {
            // Nearly anti-parallel (or, every other time, nearly parallel) sides a few units apart.
            const double angle = std::atan2(l1[3] - l1[1], l1[2] - l1[0]) + tiltDeg(rng) * std::numbers::pi / 180 +
                                 (trial % 8 == 0 ? std::numbers::pi : 0.0);
            const double gap = rad(rng), len = 5 + rad(rng);
            const double nx = -(l1[3] - l1[1]), ny = l1[2] - l1[0], nl = std::hypot(nx, ny);
            l2[0] = (l1[0] + l1[2]) / 2 + gap * nx / nl;
            l2[1] = (l1[1] + l1[3]) / 2 + gap * ny / nl;
            l2[2] = l2[0] + len * std::cos(angle);
            l2[3] = l2[1] + len * std::sin(angle);
        }
        int n = 0;
        double centres[16], radii[8], t1[32], t2[16];
        pm_cline__solve_circle_line_line(c0, r0, l1, l2, n, centres, radii, t1, t2);
        expectSame("lines", onCircle(c0, r0), touchingLine(l1), touchingLine(l2), collect(n, centres, radii),
                   nearTangent);
        const double cs[4] = {c0[0], c0[1], c[0], c[1]}, rs[2] = {r0, r1};
        pm_cline__solve_circle_line_circle(cs, rs, l1, n, centres, radii, t1, t2);
        expectSame("line-circle", onCircle(c0, r0), touchingLine(l1), touchingCircle(c, r1), collect(n, centres, radii),
                   nearTangent);
        const double p[2] = {c[2], c[3]};
        pm_cline__solve_circle_point_line(c0, r0, p, l1, n, centres, radii, t1);
        expectSame("point-line", onCircle(c0, r0), throughPoint(p), touchingLine(l1), collect(n, centres, radii),
                   nearTangent);
        pm_cline__solve_circle_point_circle(cs, rs, p, n, centres, radii, t1);
        expectSame("point-circle", onCircle(c0, r0), throughPoint(p), touchingCircle(c, r1), collect(n, centres, radii),
                   nearTangent);
        const double c3[6] = {c0[0], c0[1], c[0], c[1], c[2], c[3]}, r3[3] = {r0, r1, r2};
        pm_cline__solve_circle_circle_circle(c3, r3, n, centres, radii, t1);
        expectSame("circles", onCircle(c0, r0), touchingCircle(c, r1), touchingCircle(c + 2, r2),
                   collect(n, centres, radii), nearTangent);
        if (HasFailure())
            return;
    }
    EXPECT_LT(nearTangent, kTrials * 5 / 100); // of five solvers per trial
    RecordProperty("nearTangent", nearTangent);
}

TEST(PmTangentCircleOracle, LineCentredConfigurationsAgreeWithBruteForce)
{
    std::mt19937 rng(1011);
    std::uniform_real_distribution<double> u(-10, 10), rad(0.5, 5), tiltDeg(-0.12, 0.12);
    constexpr int kTrials = 600;
    int nearTangent = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        double l0[4], l1[4], l2[4], c[4];
        for (double* v : {l0, l1, l2, c})
            for (int k = 0; k < 4; ++k)
                v[k] = u(rng);
        const double p[2] = {u(rng), u(rng)}, rs[2] = {rad(rng), rad(rng)};
        if (trial % 4 == 0) {
            // The lines nearly parallel to the centre line, or (every other time) nearly opposite.
            const double base = std::atan2(l0[3] - l0[1], l0[2] - l0[0]);
            for (double* l : {l1, l2}) {
                const double angle =
                    base + tiltDeg(rng) * std::numbers::pi / 180 + (trial % 8 == 0 ? std::numbers::pi : 0.0);
                l[2] = l[0] + 5 * std::cos(angle);
                l[3] = l[1] + 5 * std::sin(angle);
            }
        }
        const CentreCurve along = onLine(l0);
        int n = 0;
        double centres[16], radii[8], t1[32], t2[16];
        auto got = [&] { return collect(n, centres, radii); };
        pm_cline__solve_line_point_line(l0, l1, p, n, centres, radii, t1);
        expectSame("point-line", along, throughPoint(p), touchingLine(l1), got(), nearTangent);
        pm_cline__solve_line_point_circle(l0, p, c, rs[0], n, centres, radii, t1);
        expectSame("point-circle", along, throughPoint(p), touchingCircle(c, rs[0]), got(), nearTangent);
        pm_cline__solve_line_line_line(l0, l1, l2, n, centres, radii, t1, t2);
        expectSame("lines", along, touchingLine(l1), touchingLine(l2), got(), nearTangent);
        pm_cline__solve_line_line_circle(l0, l1, c, rs[0], n, centres, radii, t1, t2);
        expectSame("line-circle", along, touchingLine(l1), touchingCircle(c, rs[0]), got(), nearTangent);
        pm_cline__solve_line_circle_circle(l0, c, rs, n, centres, radii, t1);
        expectSame("circles", along, touchingCircle(c, rs[0]), touchingCircle(c + 2, rs[1]), got(), nearTangent);
        if (HasFailure())
            return;
    }
    EXPECT_LT(nearTangent, kTrials * 5 / 100); // of five solvers per trial
}

} // namespace
