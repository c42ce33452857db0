// Single cubic segments bridging two curve ends.
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SpBezierFillet, ThreeHandleRules)
{
    // P0 (0,0,0) leaving along x, P1 (10,10,0) arriving downward: the tangent lines meet at
    // (10, 0, 0).
    using Build = int (*)(SpCoord3*, SpCoord3*, SpBezier&);
    const double third = std::sqrt(200.0) / 3.0;
    struct Case {
        const char* what;
        Build build;
        double q1x, q2y; // second control point's x, third's y
    } cases[] = {
        {"a third of the chord", &SpBezier::gencvGetFilletSpline, third, 10 - third},
        {"towards the meeting point", &SpBezier::gencvGetFilletSplineType2, 20.0 / 3, 10.0 / 3},
        {"equal handles", &SpBezier::gencvGetFilletSplineType3, 20.0 / 3, 10.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpCoord3 points[2] = {SpCoord3(0, 0, 0), SpCoord3(10, 10, 0)};
        SpCoord3 dirs[2] = {SpCoord3(2, 0, 0), SpCoord3(0, -3, 0)};
        SpBezier out;
        ASSERT_EQ(c.build(points, dirs, out), 0);
        EXPECT_DOUBLE_EQ(dirs[1].ycd(), -1.0); // normalised in place
        ASSERT_EQ(out.controlPoint().arraySize(), 12);
        const double* p = out.getcvp();
        const double expected[12] = {0, 0, 0, c.q1x, 0, 0, 10, c.q2y, 0, 10, 10, 0};
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(p[i], expected[i], 1e-12) << i;
        EXPECT_EQ(out.terminationType(), 0);
    }
}

TEST(SpBezierFillet, DegenerateInput)
{
    SpCoord3 same[2] = {SpCoord3(1, 1, 1), SpCoord3(1, 1, 1)};
    SpCoord3 dirs[2] = {SpCoord3(1, 0, 0), SpCoord3(-1, 0, 0)};
    SpBezier out;
    EXPECT_EQ(SpBezier::gencvGetFilletSpline(same, dirs, out), -1);

    // Parallel tangent lines: both handles reach for the midpoint; type 3 keeps the handles
    // at least a third of the chord.
    SpCoord3 points[2] = {SpCoord3(0, 0, 0), SpCoord3(0, 6, 0)};
    SpCoord3 par[2] = {SpCoord3(1, 0, 0), SpCoord3(1, 0, 0)};
    ASSERT_EQ(SpBezier::gencvGetFilletSplineType3(points, par, out), 0);
    const double* p = out.getcvp();
    EXPECT_NEAR(p[3], 2.0, 1e-12);
    EXPECT_NEAR(p[6], 2.0, 1e-12);
}

} // namespace
