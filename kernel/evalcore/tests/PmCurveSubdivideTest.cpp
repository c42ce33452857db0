// Curve subdivision drivers and the planar queries on them.
#include "kernel/evalcore/PmCurveSubdivide.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// An S-shaped cubic crossing y = 0 at x = 0, 1.5 and 3, and a closed cubic loop.
const double kWave[8] = {0, 0, 1, 2, 2, -2, 3, 0};
const double kLoop[8] = {0, 0, 3, 3, -3, 3, 0, 0};

struct Calls {
    static inline int count = 0;
    static inline int deepest = 0;
    static inline std::vector<double> ends;
};

TEST(PmCurveSubdivide, DriversVisitDepthFirstAndCountDepth)
{
    const double cubic[12] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
    Calls::count = 0;
    pm_bezier__subdivide([](const double*, int, int) { return ++Calls::count, 0; }, cubic, 4);
    EXPECT_EQ(Calls::count, 1);
    Calls::deepest = 0;
    pm_bezier__subdivide(
        [](const double*, int, int depth) {
            Calls::deepest = std::max(Calls::deepest, depth);
            return depth < 3 ? 1 : 0;
        },
        cubic, 4);
    EXPECT_EQ(Calls::deepest, 3);
    EXPECT_EQ(pm_bezier__subdivide_depth(), 0);
    Calls::ends.clear();
    const double whole[2] = {0, 1};
    pm_bezier__subdivide_ranged(
        [](const double*, int, const double* iv) {
            if (iv[1] - iv[0] > 0.25)
                return 1;
            Calls::ends.push_back(iv[0]);
            return 0;
        },
        cubic, 4, whole);
    EXPECT_EQ(Calls::ends, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    // A test that never stops is cut at the depth limit.
    Calls::count = 0;
    pm_bezier2d__subdivide([](const double*, int) { return ++Calls::count < 200 ? 1 : 0; }, kWave, 4);
    EXPECT_LT(Calls::count, 300);
}

TEST(PmCurveSubdivide, CrossingsWithAxisLines)
{
    PmCrossingNode* list = pm_bezier2d__cross_with_horizontal(kWave, 4, 0.0, 1e-3);
    std::vector<double> xs;
    double previous = 1e9;
    while (list != nullptr) {
        EXPECT_LE(list->box[1], 1e-3);
        EXPECT_GE(list->box[3], -1e-3);
        const double x = (list->box[0] + list->box[2]) / 2;
        EXPECT_LE(x, previous); // highest parameter first
        previous = x;
        if (xs.empty() || std::fabs(xs.back() - x) > 0.1)
            xs.push_back(x);
        PmCrossingNode* next = list->next;
        std::free(list);
        list = next;
    }
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 3.0, 1e-2);
    EXPECT_NEAR(xs[1], 1.5, 1e-2);
    EXPECT_NEAR(xs[2], 0.0, 1e-2);
    EXPECT_EQ(pm_bezier2d__cross_with_vertical(kWave, 4, 5.0, 1e-3), nullptr);
}

TEST(PmCurveSubdivide, AngleFenceAndPick)
{
    int on = -1;
    const double inside[2] = {0, 1}, outside[2] = {5, 5}, onCurve[2] = {0, 0};
    EXPECT_NEAR(std::fabs(pm_bezier2d__angle_around_point(kLoop, 4, inside, 1e-6, &on)), 2 * kPi, 1e-9);
    EXPECT_EQ(on, 1);
    EXPECT_NEAR(pm_bezier2d__angle_around_point(kLoop, 4, outside, 1e-6, &on), 0.0, 1e-9);
    pm_bezier2d__angle_around_point(kLoop, 4, onCurve, 1e-6, &on);
    EXPECT_EQ(on, 0);

    struct Case {
        double rect[4];
        int fence, pick;
    } cases[] = {
        {{-1, -3, 4, 3}, 1, 1},         // around the whole wave
        {{10, 10, 11, 11}, -1, -1},     // far away
        {{1, -3, 2, 3}, 0, 1},          // a band the wave passes through
        {{0.5, 0.9, 0.6, 1.0}, -1, -1}, // near the curve, not on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect[0] << "," << c.rect[1]);
        EXPECT_EQ(pm_bezier2d__fence_check(kWave, 4, c.rect, 1e-4), c.fence);
        EXPECT_EQ(pm_bezier2d__pick(kWave, 4, c.rect, 1e-4), c.pick);
    }
    // Tolerances that never end a halving still end.
    const double band[4] = {1, -3, 2, 3};
    EXPECT_EQ(pm_bezier2d__fence_check(kWave, 4, band, 0.0), 0);
    EXPECT_NE(pm_bezier2d__pick(kWave, 4, cases[3].rect, std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace

namespace {

const double kArch[12] = {0, 0, 0, 1, 0, 2, 2, 0, 2, 3, 0, 0}; // an arch in the xz plane

TEST(PmCurveSubdivide, ViewPickAndProjections)
{
    // The view matrix maps world (x, y, z) to view (x - 1.5, z - 1.5, y): the pick ray runs
    // along y through (1.5, y, 1.5), where the arch passes.
    const double m[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -1.5, -1.5, 0, 1};
    Pm_project_a_point pick;
    pick.aperture = 1e-3;
    pick.leaf_size = 1e-2;
    const double whole[2] = {0, 1};
    double t = -1, point[3];
    ASSERT_EQ(pm_bezier__project_point_at_workc(kArch, 4, whole, &pick, &t, point, m), 1);
    double q[3];
    pm_bezier__point(kArch, 4, t, q);
    EXPECT_NEAR(q[0], 1.5, 1e-3);
    EXPECT_NEAR(q[2], 1.5, 1e-3);
    const double miss[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, -1.5, -5, 0, 1};
    EXPECT_EQ(pm_bezier__project_point_at_workc(kArch, 4, whole, &pick, &t, point, miss), -1);

    double top[3];
    pm_bezier__point(kArch, 4, 0.7, top);
    double found = -1, foot[3];
    ASSERT_EQ(pm_bezier__project_point_by_subdivision(kArch, 4, top, 1e-6, &found, foot), 1);
    EXPECT_NEAR(found, 0.7, 1e-6);
    const double far[3] = {1.5, 3, 1};
    found = -1;
    EXPECT_EQ(pm_bezier__project_point_by_subdivision(kArch, 4, far, 1e-6, &found, foot), -1);
    EXPECT_EQ(found, -1.0);

    // Started at an end with the target beyond it, the xy search stops after two clamps.
    const double flat[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    const double beyond[2] = {-1, 0};
    EXPECT_EQ(pm_bezier__project_point_xy(flat, 4, whole, 0.0, beyond, 1e-6, &found, foot), -1);
}

} // namespace
