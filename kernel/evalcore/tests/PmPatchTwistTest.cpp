// Twist matching and continuity checks of patch sets.
#include "kernel/evalcore/PmPatchTwist.h"

#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/tests/NetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const int kOpen[2] = {0, 0};
const int kNoNavel[4] = {0, 0, 0, 0};

std::vector<double> quarters()
{
    return BicubicQuarters().set;
}

TEST(PmPatchTwist, OneSurfaceCutInFourPassesAndStays)
{
    std::vector<double> set = quarters();
    EXPECT_EQ(pm_bezier_patch__check_connection(set.data(), 4, 4, 2, 2, kOpen, 1, 0), 0);
    const std::vector<double> before = set;
    const double knots[3] = {0, 0.5, 1};
    ASSERT_EQ(pm_bezier_patch__match_twist(set.data(), knots, knots, kOpen, kNoNavel, 2, 2), 0);
    for (size_t i = 0; i < set.size(); ++i)
        EXPECT_NEAR(set[i], before[i], 1e-12) << i;
}

TEST(PmPatchTwist, HandlesFollowTheKnotIntervals)
{
    // Two flat patches along u meeting at x = 0 with handles 1 (before) and 2 (after).
    const double xs[2][4] = {{-3, -2, -1, 0}, {0, 2, 3, 4}};
    std::vector<double> set;
    for (const auto& rows : xs) {
        for (double x : rows) {
            for (int c = 0; c < 4; ++c)
                set.insert(set.end(), {x, static_cast<double>(c), 0.0});
        }
    }
    // Without knots the handles stay as they are.
    std::vector<double> uniform = set;
    ASSERT_EQ(pm_bezier_patch__match_twist_uniform(uniform.data(), kOpen, kNoNavel, 2, 1), 0);
    for (size_t i = 0; i < set.size(); ++i)
        EXPECT_NEAR(uniform[i], set[i], 1e-12);
    const double uk[3] = {0, 1, 2}, wk[2] = {0, 1};
    ASSERT_EQ(pm_bezier_patch__match_twist(set.data(), uk, wk, kOpen, kNoNavel, 2, 1), 0);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(set[3 * (16 + 4 + c)] - set[3 * (16 + c)], 1.0, 1e-12); // after: row 1 - row 0
        EXPECT_NEAR(set[3 * (12 + c)] - set[3 * (8 + c)], 1.0, 1e-12);      // before: row 3 - row 2
    }
    EXPECT_EQ(pm_bezier_patch__check_connection(set.data(), 4, 4, 2, 1, kOpen, 1, 0), 0);
}

TEST(PmPatchTwist, ContinuityFailuresAndMicroKnots)
{
    const std::vector<double> good = quarters();
    // Patch 2 (u index 1, w index 0): A = row 0 point 1 on the joint, A1 = row 1 point 1.
    const int a = 3 * (32 + 1), a1 = 3 * (32 + 4 + 1);
    struct Case {
        const char* name;
        double shiftBoth, tiltA1, stretch;
        int skipRatio, result;
    } cases[] = {
        {"gap", 0.1, 0, 0, 0, -1},   // A and A1 lifted together: the handle keeps its shape
        {"kink", 0, 0.1, 0, 1, -2},  // A1 lifted
        {"ratio", 0, 0, 0.3, 0, -3}, // the handle lengthened along itself
        {"ratio skipped", 0, 0, 0.3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> set = good;
        set[a + 2] += c.shiftBoth;
        set[a1 + 2] += c.shiftBoth + c.tiltA1;
        for (int k = 0; k < 3; ++k)
            set[a1 + k] += c.stretch * (good[a1 + k] - good[a + k]);
        EXPECT_EQ(pm_bezier_patch__check_connection(set.data(), 4, 4, 2, 2, kOpen, 1, c.skipRatio), c.result);
    }
    // A gap found first and a kink later: mode 2 stops at the gap, mode 1 reports the kink.
    std::vector<double> both = good;
    both[3 * (32 + 0) + 2] += 0.1;     // gap at the first position
    both[3 * (32 + 4 + 3) + 2] += 0.1; // kink at the last
    double where[3] = {9, 9, 9};
    EXPECT_EQ(pm_bezier_patch__check_connection_at(both.data(), 4, 4, 2, 2, kOpen, 2, 1, where), -1);
    EXPECT_NEAR(where[0], good[3 * (16 + 12)], 1e-15); // patch (0, 0)'s last row, point 0
    EXPECT_EQ(pm_bezier_patch__check_connection(both.data(), 4, 4, 2, 2, kOpen, 1, 1), -2);
    const int bad[2] = {2, 0};
    EXPECT_EQ(pm_bezier_patch__check_connection(good.data(), 4, 4, 2, 2, bad, 1, 0), -1);

    const double fine[4] = {0, 0.5, 0.5000005, 1}, wide[3] = {0, 0.5, 1};
    EXPECT_EQ(pm_bezier_patch__check_micro_knots(3, 2, fine, wide), -1);
    EXPECT_EQ(pm_bezier_patch__check_micro_knots(2, 2, wide, wide), 0);
}

} // namespace

namespace {

TEST(PmPatchSetUtilities, PointsKnotsAndJoints)
{
    const BicubicQuarters cut;
    const double half[3] = {0, 0.5, 1};
    for (double u : {0.0, 0.3, 0.5, 0.8, 1.0}) {
        double a[3], b[3];
        pm_bezier_patch_set__point(cut.set.data(), 4, 4, 2, 2, half, half, u, 0.6, a);
        pm_bezier_patch__point(cut.net, 4, 4, u, 0.6, b);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[k], b[k], 1e-12) << u;
    }
    // A flat net cut in four: both kinds of knots halve.
    std::vector<double> flat = cut.set;
    for (size_t i = 2; i < flat.size(); i += 3)
        flat[i] = 0.0;
    double uk[3], wk[3];
    ASSERT_EQ(pm_bezier_patch__polygon_knots(flat.data(), 4, 4, 2, 2, uk, wk), 0);
    EXPECT_NEAR(uk[1], 0.5, 1e-12);
    ASSERT_EQ(pm_bezier_patch__chord_knots(flat.data(), 4, 4, 2, 2, uk, wk), 0);
    EXPECT_NEAR(wk[1], 0.5, 1e-12);
    EXPECT_EQ(wk[2], 1.0);

    // Joints pulled apart come back together.
    std::vector<double> torn = cut.set;
    torn[3 * 15 + 2] += 0.2;     // patch (0, 0) corner (3, 3)
    torn[48 + 3 * 4 + 2] += 0.1; // patch (0, 1) row 1 point 0, on the w joint
    pm_bezier_patch__join_all_boundaries(torn.data(), 4, 4, 2, 2, kOpen, 2);
    pm_bezier_patch__average_joints(torn.data(), 2, 2);
    EXPECT_EQ(pm_bezier_patch__check_connection(torn.data(), 4, 4, 2, 2, kOpen, 1, 1) != -1, true);
}

} // namespace

namespace {

// Power coefficients A = Mu P Mw^T of a net (m rows of n points).
std::vector<double> powerOf(const double* net, int m, int n)
{
    double mu[256], mw[256];
    pm_bezier__power_matrix(mu, m);
    pm_bezier__power_matrix(mw, n);
    std::vector<double> left(3 * m * n, 0.0), a(3 * m * n, 0.0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < m; ++k)
                for (int c = 0; c < 3; ++c)
                    left[3 * (i * n + j) + c] += mu[m * i + k] * net[3 * (k * n + j) + c];
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < 3; ++c)
                    a[3 * (i * n + j) + c] += left[3 * (i * n + k) + c] * mw[n * j + k];
    return a;
}

double evalPower(const std::vector<double>& a, int m, int n, double u, double w, int c)
{
    double v = 0.0;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            v += a[3 * (i * n + j) + c] * std::pow(u, i) * std::pow(w, j);
    return v;
}

TEST(PmPatchSetUtilities, PowerFormsBackToNets)
{
    const BicubicQuarters cut;
    const std::vector<double> a = powerOf(cut.net, 4, 4);
    const double unit[4] = {0, 0, 1, 1};
    double net[48];
    ASSERT_EQ(pm_bezier_patch__sub_patch_from_power(a.data(), 4, 4, unit, net), 0);
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(net[i], cut.net[i], 1e-9);
    const double quarter[4] = {0, 0, 0.5, 0.5};
    ASSERT_EQ(pm_bezier_patch__sub_patch_from_power(a.data(), 4, 4, quarter, net), 0);
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(net[i], cut.set[i], 1e-9);

    const double from[4] = {0, 0, 1, 1}, to[4] = {0, 0, 2, 1};
    std::vector<double> b(48);
    ASSERT_EQ(pm_power_patch__remap(a.data(), 4, 4, from, to, b.data()), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(evalPower(b, 4, 4, 0.6, 0.7, c), evalPower(a, 4, 4, 0.3, 0.7, c), 1e-12);
    }
}

} // namespace

namespace {

// Two flat nets of 2 x 3 points meeting at x = 0 along u (handles along x, the joint along y),
// or their transposes meeting along w; B's far row may be shifted along the joint by skew.
struct JointNets {
    std::vector<double> a, b;
    int m, n;
};

JointNets jointNets(const double* ha, const double* hb, double skew, int direction)
{
    JointNets j{std::vector<double>(18), std::vector<double>(18), direction == 0 ? 2 : 3, direction == 0 ? 3 : 2};
    for (int k = 0; k < 3; ++k) {
        const double rows[2][2][3] = {{{-ha[k], double(k), 0}, {0, double(k), 0}},
                                      {{0, double(k), 0}, {hb[k], k + skew, 0}}};
        for (int side = 0; side < 2; ++side) {
            for (int r = 0; r < 2; ++r) {
                double* p = (side == 0 ? j.a : j.b).data() + 3 * (direction == 0 ? r * 3 + k : k * 2 + r);
                std::copy(rows[side][r], rows[side][r] + 3, p);
            }
        }
    }
    return j;
}

TEST(PmPatchTwist, JointRatiosOfTheHandles)
{
    struct Case {
        const char* what;
        double ha[3], hb[3], skew;
        int direction;
        int result, variance; // results of the two forms
        int firstConstant, secondConstant, rescale, rescaleByVariance;
        double ratio;
    } const cases[] = {
        {"equal handles", {1, 1, 1}, {1, 1, 1}, 0, 0, -1, -1, 0, 0, 0, 0, 0},
        {"constant ratio", {1, 1, 1}, {2, 2, 2}, 0, 0, 0, -1, 1, 1, 1, 1, 2},
        {"second varies", {1, 1, 1}, {1, 2, 3}, 0, 0, 0, 0, 1, 0, 1, 1, 2},
        {"first varies", {1, 2, 3}, {2, 2, 2}, 0, 0, 0, 0, 0, 1, 0, 0, 1},
        {"first varies along w", {1, 2, 3}, {2, 2, 2}, 0, 1, 0, 0, 0, 1, 0, 0, 1},
        {"kink", {1, 1, 1}, {1, 1, 1}, 0.5, 0, 0, 0, 1, 1, 1, 1, std::sqrt(1.25)}, // B turned off the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JointNets j = jointNets(c.ha, c.hb, c.skew, c.direction);
        PmJointRatio r, v;
        EXPECT_EQ(pm_bezier_patch__joint_ratio(j.a.data(), j.b.data(), j.m, j.n, c.direction, &r), c.result);
        EXPECT_EQ(pm_bezier_patch__joint_ratio_by_variance(j.a.data(), j.b.data(), j.m, j.n, c.direction, &v),
                  c.variance);
        if (c.result == 0) {
            EXPECT_EQ(r.firstConstant, c.firstConstant);
            EXPECT_EQ(r.secondConstant, c.secondConstant);
            EXPECT_EQ(r.rescale, c.rescale);
            EXPECT_NEAR(r.ratio, c.ratio, 1e-12);
        }
        if (c.variance == 0) {
            EXPECT_EQ(v.firstConstant, c.firstConstant);
            EXPECT_EQ(v.secondConstant, c.secondConstant);
            EXPECT_EQ(v.rescale, c.rescaleByVariance);
            EXPECT_NEAR(v.ratio, c.ratio, 1e-12);
        }
    }
    // A handle that has collapsed gives no direction to compare.
    const double flat[3] = {1, 0, 1}, one[3] = {1, 1, 1};
    const JointNets j = jointNets(flat, one, 0, 0);
    PmJointRatio r;
    EXPECT_EQ(pm_bezier_patch__joint_ratio(j.a.data(), j.b.data(), j.m, j.n, 0, &r), -2);
    EXPECT_EQ(pm_bezier_patch__joint_ratio_by_variance(j.a.data(), j.b.data(), j.m, j.n, 0, &r), -2);
}

} // namespace
