// Power-form patches: boundary crossings of a curve, boundary candidates of a point, clamped
// evaluation and sequence acceleration.
#include "kernel/numeric/PmPatchPower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// S = (u, w, 0) as a dense 2 x 2 power-form patch.
const double kPlane[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
const double kUnit[2] = {0, 1};

TEST(PmPatchPower, LineCrossingAnEdgeOnce)
{
    // The line (0.5, -1 + 2t, 0) crosses w = 0 at u = 0.5, t = 0.5.
    const double line[12] = {0.5, -1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const int closed[3] = {0, 0, 0}, edges[4] = {0, 0, 0, 0};
    int count = 0;
    double u[30], w[30], t[30];
    pm_surf__boundary_cross_curve(2, 2, kPlane, line, kUnit, kUnit, kUnit, 1, 1, 1, closed, edges, &count, u, w, t);
    int atEdge = 0;
    for (int i = 0; i < count; ++i) {
        if (std::fabs(u[i] - 0.5) < 1e-9 && std::fabs(w[i]) < 1e-9) {
            ++atEdge;
            EXPECT_NEAR(t[i], 0.5, 1e-9);
        }
    }
    EXPECT_EQ(atEdge, 1);
    // The corner pass: the line's point nearest the corner (0, 0) is t = 0.5.
    bool corner = false;
    for (int i = 0; i < count; ++i)
        corner = corner || (u[i] == 0 && w[i] == 0 && std::fabs(t[i] - 0.5) < 1e-9);
    EXPECT_TRUE(corner);
}

TEST(PmPatchPower, CandidatesClampingAndAcceleration)
{
    const int edges[4] = {0, 0, 0, 0};
    const double q[3] = {0.3, -1, 0};
    int count = 0;
    double u[30], w[30];
    ASSERT_EQ(pm_surf__boundary_candidates(kPlane, 2, 2, 1, 1, kUnit, kUnit, edges, q, &count, u, w), 0);
    bool onEdge = false;
    for (int i = 0; i < count; ++i)
        onEdge = onEdge || (std::fabs(u[i] - 0.3) < 1e-9 && w[i] == 0);
    EXPECT_TRUE(onEdge);

    double t = 1.3, out[9];
    const double line[12] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    pm_surf__eval_clamped(line, 1, kUnit, &t, out);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(out[0], 1.0);
    double cu = 1.3, cw = -0.2;
    const double knots[3] = {0, 0.5, 1};
    EXPECT_EQ(pm_surf__locate_param(knots, kUnit, 2, 1, 2, 2, &cu, &cw), 12);
    EXPECT_EQ(cu, 1.0);
    EXPECT_EQ(cw, 0.0);

    double sums[10], s = 0.0;
    for (int i = 0; i < 10; ++i) {
        s += (i % 2 == 0 ? 1.0 : -1.0) / (i + 1);
        sums[i] = s;
    }
    double fast = 0.0;
    pm_num__accelerate_sequence(10, sums, &fast);
    EXPECT_LT(std::fabs(fast - std::log(2.0)), std::fabs(sums[9] - std::log(2.0)) / 1000.0);
}

} // namespace
