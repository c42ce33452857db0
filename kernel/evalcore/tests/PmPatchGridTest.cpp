// Grid interpolation, scalar grid elevation and patch boundaries.
#include "kernel/evalcore/PmPatchGrid.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PmPatchGrid, InterpolationRecoversTheNet)
{
    const double quad[12] = {0, 0, 0, 0, 1, 2, 1, 0, 3, 1, 1, 4};
    double out[12];
    ASSERT_EQ(pm_bezier_patch__interpolate_grid(quad, 2, 2, out), 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_DOUBLE_EQ(out[k], quad[k]);

    Bump b(0.7);
    b.p[3 * 5] += 0.1; // not symmetric
    double grid[48], net[48];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            pm_bezier_patch__point(b.p, 4, 4, i / 3.0, j / 3.0, grid + 3 * (4 * i + j));
    }
    ASSERT_EQ(pm_bezier_patch__interpolate_grid(grid, 4, 4, net), 0);
    for (int k = 0; k < 48; ++k)
        EXPECT_NEAR(net[k], b.p[k], 1e-12);
    EXPECT_EQ(pm_bezier_patch__interpolate_grid(grid, 17, 1, net), -1);
}

TEST(PmPatchGrid, ElevationBoundariesAndJoins)
{
    const double s[4] = {0, 2, 1, 2}; // 2 x 2: rows (0, 2) and (1, 2)
    double u[6], w[6];
    ASSERT_EQ(pm_scalar_grid__elevate_u(s, 2, 2, u), 0);
    const double eu[6] = {0, 2, 0.5, 2, 1, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(u[k], eu[k]);
    ASSERT_EQ(pm_scalar_grid__elevate_w(s, 2, 2, w), 0);
    const double ew[6] = {0, 1, 2, 1, 1.5, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(w[k], ew[k]);

    Bump b(0.3);
    double pts[12], legs[12];
    ASSERT_EQ(pm_bezier_patch__boundary(b.p, 4, 4, 2, 1, pts, legs), 0);
    EXPECT_EQ(pts[3 * 2 + 0], 2.0 / 3.0); // P(2, 3)
    EXPECT_EQ(pts[3 * 2 + 1], 1.0);
    EXPECT_DOUBLE_EQ(legs[3 * 2 + 1], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(legs[3 * 2 + 2], -0.3);
    EXPECT_EQ(pm_bezier_patch__boundary(b.p, 4, 4, 4, 1, pts, legs), -1);

    // Join in u: B starts where A ends, one point nudged.
    Bump a(0.3), next(0.3);
    for (int k = 0; k < 48; k += 3)
        next.p[k] += 1.0;
    next.p[3 * 1 + 2] = 0.5;
    Bump keep = next;
    pm_bezier_patch__join_boundaries(a.p, next.p, 4, 4, 0, 1, 0);
    EXPECT_EQ(next.p[5], 0.5); // apply off: nothing moves
    pm_bezier_patch__join_boundaries(a.p, next.p, 4, 4, 0, 2, 1);
    EXPECT_DOUBLE_EQ(next.p[5], 0.25);
    EXPECT_DOUBLE_EQ(a.p[3 * 13 + 2], 0.25);
    for (int k = 6; k < 48; ++k)
        EXPECT_EQ(next.p[k], keep.p[k]);
}

// The interpolant passes through its grid at the equally spaced parameters, at the extremes
// of the orders (one row, one column, 2, 16) and on a grid whose points all coincide; an
// elevated scalar grid is the same function.
TEST(PmPatchGrid, InterpolantsPassThroughTheirGrids)
{
    // Equally spaced samples make the order-16 system ill-conditioned (about 1e7): its points
    // come back within some 1e-8 of values near 15, still well inside the kernel's 1e-6.
    const struct {
        int m, n;
        bool repeated;
        double tol;
    } cases[] = {{1, 1, false, 1e-14}, {1, 5, false, 1e-13},  {5, 1, false, 1e-13}, {2, 2, false, 1e-14},
                 {4, 7, false, 1e-12}, {16, 16, false, 1e-7}, {16, 2, false, 1e-7}, {3, 3, true, 1e-14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " x " << c.n << (c.repeated ? ", repeated" : ""));
        std::vector<double> grid(static_cast<std::size_t>(3 * c.m * c.n)), net(grid.size());
        for (int i = 0; i < c.m; ++i) {
            for (int j = 0; j < c.n; ++j) {
                double* g = grid.data() + 3 * (i * c.n + j);
                g[0] = c.repeated ? 1.0 : i + 0.3 * std::sin(j);
                g[1] = c.repeated ? 2.0 : j + 0.2 * std::cos(3.0 * i);
                g[2] = c.repeated ? 3.0 : std::sin(i * 0.7 + j * 1.3);
            }
        }
        ASSERT_EQ(pm_bezier_patch__interpolate_grid(grid.data(), c.m, c.n, net.data()), 0);
        for (int i = 0; i < c.m; ++i) {
            for (int j = 0; j < c.n; ++j) {
                const double u = c.m > 1 ? static_cast<double>(i) / (c.m - 1) : 0.0;
                const double w = c.n > 1 ? static_cast<double>(j) / (c.n - 1) : 0.0;
                double q[3];
                ASSERT_EQ(pm_bezier_patch__point(net.data(), c.m, c.n, u, w, q), 0);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(q[k], grid[static_cast<std::size_t>(3 * (i * c.n + j) + k)], c.tol) << i << ", " << j;
            }
        }
    }

    // Elevation: the values at any t are those of the grid before.
    const double s[6] = {0.3, -1, 2, 5, 0.25, -0.5}; // 2 x 3
    double up[9], right[8];
    ASSERT_EQ(pm_scalar_grid__elevate_u(s, 2, 3, up), 0);
    ASSERT_EQ(pm_scalar_grid__elevate_w(s, 2, 3, right), 0);
    for (double t : {0.0, 0.3, 0.77, 1.0}) {
        for (int j = 0; j < 3; ++j) {
            double before = 0, after = 0;
            const double col[2] = {s[j], s[3 + j]}, colUp[3] = {up[j], up[3 + j], up[6 + j]};
            pm_bezier1d__derivatives(col, 2, t, &before, 0);
            pm_bezier1d__derivatives(colUp, 3, t, &after, 0);
            EXPECT_NEAR(after, before, 1e-15);
        }
        for (int i = 0; i < 2; ++i) {
            double before = 0, after = 0;
            pm_bezier1d__derivatives(s + 3 * i, 3, t, &before, 0);
            pm_bezier1d__derivatives(right + 4 * i, 4, t, &after, 0);
            EXPECT_NEAR(after, before, 1e-15);
        }
    }
}

} // namespace
