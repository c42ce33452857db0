// Nearest points on patch grids and piecewise curves.
#include "kernel/evalcore/PmNearest.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmNewton.h"
#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>
#include <random>
#include <array>
#include <algorithm>
#include <cmath>

namespace {

TEST(PmNearestPatch, FootAboveTheMiddleInKnotParameters)
{
    // Two bumps side by side in u over knots {2, 3, 5} and {0, 1}.
    Bump a(0.3), b(0.3);
    double p[96];
    for (int k = 0; k < 48; ++k) {
        p[k] = a.p[k];
        p[48 + k] = b.p[k] + (k % 3 == 0 ? 1.0 : 0.0);
    }
    const double uk[3] = {2, 3, 5}, wk[2] = {0, 1};
    const double q[3] = {1.5, 0.5, 1.0};
    double uw[2], point[3];
    ASSERT_EQ(pm_bezier_patch__nearest_point(p, 4, 4, 2, 1, uk, wk, 0, q, 0, 0, uw, point), 1);
    EXPECT_NEAR(uw[0], 4.0, 1e-6);
    EXPECT_NEAR(uw[1], 0.5, 1e-6);
    EXPECT_NEAR(point[0], 1.5, 1e-6);
    EXPECT_NEAR(point[2], 0.3 * 0.5625, 1e-9);

    // Off-centre: agrees with the Newton foot.
    const double r[3] = {0.35, 0.6, 0.7}, start[2] = {0.5, 0.5};
    ASSERT_EQ(pm_bezier_patch__nearest_point(p, 4, 4, 2, 1, uk, wk, 0, r, 0, 0, uw, point), 1);
    double foot[3], fuw[2], d2 = 0;
    ASSERT_EQ(pm_newton__point_patch(a.p, 4, 4, r, start, foot, fuw, &d2), 0);
    EXPECT_NEAR(uw[0], 2.0 + fuw[0], 1e-6);
    EXPECT_NEAR(uw[1], fuw[1], 1e-6);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(point[k], foot[k], 1e-6);

    // A limit below the distance finds nothing; the many variant reports both bumps' feet.
    const double unchanged[2] = {-7, -7};
    uw[0] = unchanged[0];
    EXPECT_EQ(pm_bezier_patch__nearest_point(p, 4, 4, 2, 1, uk, wk, 0, q, 1, 0.5, uw, point), -1);
    EXPECT_EQ(uw[0], unchanged[0]);
    const double between[3] = {1.0, 0.5, 2.0};
    int count = 0;
    double uws[18], pts[27];
    EXPECT_EQ(pm_bezier_patch__nearest_points_many(p, 4, 4, 2, 1, uk, wk, 0, between, 0, 0, &count, uws, pts), 1);
    EXPECT_GE(count, 1);

    // Orders above 8 are refused.
    static double big[3 * 9 * 9] = {};
    EXPECT_EQ(pm_bezier_patch__nearest_point(big, 9, 9, 1, 1, wk, wk, 0, q, 0, 0, uw, point), -1);
}

TEST(PmNearestCurve, InteriorEndsAndLimits)
{
    // Two straight segments (0,0,0)-(3,0,0)-(3,3,0) over knots {0, 0.5, 1}.
    const double a0[3] = {0, 0, 0}, a1[3] = {3, 0, 0}, a2[3] = {3, 3, 0};
    Straight s1(a0, a1), s2(a1, a2);
    double p[24];
    for (int k = 0; k < 12; ++k) {
        p[k] = s1.p[k];
        p[12 + k] = s2.p[k];
    }
    const double knots[3] = {0, 0.5, 1};
    struct Case {
        double q[3];
        int mode;
        double limit;
        int result;
        double t;
    } cases[] = {
        {{1.5, 1, 0}, 0, 0, 1, 0.25},   // interior of the first segment
        {{4, 1.5, 0}, 0, 0, 1, 0.75},   // interior of the second
        {{-1, -1, 0}, 0, 0, 1, 0.0},    // beyond the start: the end point
        {{5, -1, 0}, 0, 0, 1, 0.5},     // outside the corner: the joint
        {{1.5, 1, 0}, 1, 0.5, -1, 0.0}, // farther than the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        double t = -9, point[3];
        EXPECT_EQ(pm_bezier__nearest_point(p, 4, 2, knots, 0, c.q, c.mode, c.limit, &t, point), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(t, c.t, 1e-9);
        }
    }
}

/// The point of a Bezier segment of n control points at t, by de Casteljau's construction.
void castlePoint(const double* p, int n, double t, double* out)
{
    double w[3 * kNearestMaxOrder];
    std::copy(p, p + 3 * n, w);
    for (int level = n - 1; level > 0; --level)
        for (int i = 0; i < level; ++i)
            for (int k = 0; k < 3; ++k)
                w[3 * i + k] = (1 - t) * w[3 * i + k] + t * w[3 * (i + 1) + k];
    std::copy(w, w + 3, out);
}

double distanceTo(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The nearest point of curves of every order, two segments joined, judged against a dense
// sampling of the curve: the distance found is never more than the sampled least, and the point
// is the curve's point at the parameter returned. Queries on the curve (the distance's double
// root), beyond its ends, at its joint, and curves whose points coincide or lie on one line.
TEST(PmBezierNearest, NeverFartherThanTheSampledLeast)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
    const double knots[3] = {0.0, 0.4, 1.0};
    enum class Shape { Free, Collinear, OnePoint };
    for (int n = 2; n <= kNearestMaxOrder; ++n) {
        for (const Shape shape : {Shape::Free, Shape::Collinear, Shape::OnePoint}) {
            SCOPED_TRACE(testing::Message() << "order " << n << " shape " << static_cast<int>(shape));
            for (int round = 0; round < 12; ++round) {
                double p[6 * kNearestMaxOrder];
                const double a[3] = {coordinate(random), coordinate(random), coordinate(random)};
                const double b[3] = {coordinate(random), coordinate(random), coordinate(random)};
                for (int i = 0; i < 2 * n; ++i) {
                    double* c = p + 3 * i;
                    const double s = std::uniform_real_distribution<double>(0.0, 1.0)(random);
                    for (int k = 0; k < 3; ++k) {
                        switch (shape) {
                        case Shape::Free:
                            c[k] = coordinate(random);
                            break;
                        case Shape::Collinear:
                            c[k] = a[k] + s * (b[k] - a[k]);
                            break;
                        case Shape::OnePoint:
                            c[k] = a[k];
                            break;
                        }
                    }
                }
                std::copy(p + 3 * (n - 1), p + 3 * n, p + 3 * n); // the joint
                std::vector<std::array<double, 3>> queries;
                for (int k = 0; k < 4; ++k)
                    queries.push_back({coordinate(random), coordinate(random), coordinate(random)});
                std::array<double, 3> on{};
                castlePoint(p, n, 0.37, on.data());
                queries.push_back(on);
                castlePoint(p + 3 * n, n, 0.81, on.data());
                queries.push_back(on);
                queries.push_back({p[0], p[1], p[2]});
                queries.push_back({p[3 * n], p[3 * n + 1], p[3 * n + 2]});
                for (const auto& q : queries) {
                    double least = 1e300;
                    for (int segment = 0; segment < 2; ++segment)
                        for (int i = 0; i <= 4000; ++i) {
                            double c[3];
                            castlePoint(p + 3 * n * segment, n, i / 4000.0, c);
                            least = std::min(least, distanceTo(c, q.data()));
                        }
                    double t = -1.0, point[3];
                    ASSERT_EQ(pm_bezier__nearest_point(p, n, 2, knots, 0.0, q.data(), 0, 0.0, &t, point), 1);
                    ASSERT_TRUE(t >= 0.0 && t <= 1.0) << t;
                    EXPECT_LE(distanceTo(point, q.data()), least + 1e-7);
                    const int segment = t < knots[1] ? 0 : 1;
                    double at[3];
                    castlePoint(p + 3 * n * segment, n, (t - knots[segment]) / (knots[segment + 1] - knots[segment]),
                                at);
                    EXPECT_LT(distanceTo(at, point), 1e-9);
                }
            }
        }
    }
}

// The nearest point of single patches against a dense grid of the patch: queries over interior
// points along the normal (their foot is a stationary point), on the patch itself (the distance's
// double root), on a flat patch, a saddle, and a patch whose first row is one point (a pole).
// The distance found is never more than the grid's least, and the point is the patch's own at
// the (u, w) returned.
TEST(PmBezierNearest, PatchFeetNeverFartherThanTheGridsLeast)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    enum class Shape { Free, Flat, Saddle, Pole };
    const double knots[2] = {0.0, 1.0};
    for (const auto& [m, n] : {std::pair{4, 4}, std::pair{3, 5}, std::pair{6, 2}}) {
        for (const Shape shape : {Shape::Free, Shape::Flat, Shape::Saddle, Shape::Pole}) {
            SCOPED_TRACE(testing::Message() << m << " x " << n << " shape " << static_cast<int>(shape));
            std::vector<double> net(static_cast<std::size_t>(3 * m * n));
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < n; ++j) {
                    double* c = net.data() + 3 * (i * n + j);
                    const double u = static_cast<double>(i) / (m - 1), w = static_cast<double>(j) / (n - 1);
                    c[0] = 4 * u + (shape == Shape::Free ? 0.5 * unit(random) : 0.0);
                    c[1] = 4 * w + (shape == Shape::Free ? 0.5 * unit(random) : 0.0);
                    switch (shape) {
                    case Shape::Free:
                        c[2] = 2 * unit(random);
                        break;
                    case Shape::Flat:
                        c[2] = 1.0;
                        break;
                    case Shape::Saddle:
                        c[2] = 2 * (u - 0.5) * (w - 0.5) * 4;
                        break;
                    case Shape::Pole:
                        c[2] = std::sin(3 * u) + w;
                        if (i == 0)
                            c[0] = 0.0, c[1] = 2.0, c[2] = 0.0;
                        break;
                    }
                }
            for (int round = 0; round < 6; ++round) {
                const double uw0[2] = {0.2 + 0.6 * unit(random), 0.2 + 0.6 * unit(random)};
                double at[3], du[3], dw[3];
                const double h = 1e-6;
                pm_bezier_patch__point(net.data(), m, n, uw0[0], uw0[1], at);
                pm_bezier_patch__point(net.data(), m, n, uw0[0] + h, uw0[1], du);
                pm_bezier_patch__point(net.data(), m, n, uw0[0], uw0[1] + h, dw);
                const double a[3] = {du[0] - at[0], du[1] - at[1], du[2] - at[2]};
                const double b[3] = {dw[0] - at[0], dw[1] - at[1], dw[2] - at[2]};
                double normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                for (double& v : normal)
                    v /= length;
                for (const double offset : {0.0, 0.05, -0.05}) {
                    SCOPED_TRACE(offset);
                    const double q[3] = {at[0] + offset * normal[0], at[1] + offset * normal[1],
                                         at[2] + offset * normal[2]};
                    double least = 1e300;
                    for (int i = 0; i <= 200; ++i)
                        for (int j = 0; j <= 200; ++j) {
                            double g[3];
                            pm_bezier_patch__point(net.data(), m, n, i / 200.0, j / 200.0, g);
                            least = std::min(least, distanceTo(g, q));
                        }
                    double uw[2], point[3];
                    ASSERT_EQ(
                        pm_bezier_patch__nearest_point(net.data(), m, n, 1, 1, knots, knots, 0, q, 0, 0, uw, point), 1);
                    EXPECT_LE(distanceTo(point, q), least + 1e-7);
                    double own[3];
                    pm_bezier_patch__point(net.data(), m, n, uw[0], uw[1], own);
                    EXPECT_LT(distanceTo(own, point), 1e-9);
                }
            }
        }
    }
}

} // namespace
