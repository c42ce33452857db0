// A curve intersected with points, lines, conics, other curves and planes: crossings with
// their parameters on both elements, end contacts, the nearest approaches of elements apart,
// and the bounds of the crossing table and of the approach walk.
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"
#include "kernel/values/tests/CurveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A bowl over x in [-1, 1] whose bottom (0, -0.25) is reached at t = 1/2 with a horizontal
// tangent.
SpBezier bowl()
{
    return uniformCurve(4, 1, {-1, 0.5, 0, -0.5, -0.5, 0, 0.5, -0.5, 0, 1, 0.5, 0});
}

// Both results describe one crossing point at the given place and curve parameters.
void expectCrossing(const BezierIsectPack& pack, int i, const SpBezier& a, const SpBezier& b)
{
    EXPECT_LT(pointOn(a, pack.paramsOnCurve[i]).distance(pack.crossPoints[i]), 1e-6);
    EXPECT_LT(pointOn(b, pack.paramsOnOther[i]).distance(pack.crossPoints[i]), 1e-6);
    EXPECT_LT(pack.pointsOnCurve[i].distance(pack.crossPoints[i]), 1e-12);
    EXPECT_LT(pack.pointsOnOther[i].distance(pack.crossPoints[i]), 1e-12);
}

TEST(BezierIsectPack, CurvesCrossingAtRightAngles)
{
    // The bowl's bottom on the vertical axis, met by a vertical curve.
    const SpBezier a = bowl();
    const SpBezier b = straight(SpCoord3(0, -1, 0), SpCoord3(0, 1, 0));
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const BezierIsectPack pack(a, b, mode, 0.01);
        EXPECT_EQ(pack.plainForm, 1);
        ASSERT_EQ(pack.crossingCount, 1);
        EXPECT_EQ(pack.approachCount, 1);
        EXPECT_EQ(pack.distance, 0.0);
        EXPECT_LT(pack.crossPoints[0].distance(SpCoord3(0, -0.25, 0)), 1e-7);
        EXPECT_NEAR(pack.paramsOnCurve[0], 0.5, 1e-7);
        EXPECT_NEAR(pack.paramsOnOther[0], 0.375, 1e-7);
        expectCrossing(pack, 0, a, b);
    }
}

TEST(BezierIsectPack, TangentialTouchIsOneCrossing)
{
    // The line y = -0.25 touches the bowl at its bottom, also where the bowl is split there.
    const SpBezier whole = bowl();
    SpCoord3 net[4], first[4], second[4];
    for (int i = 0; i < 4; ++i)
        net[i].set(whole.getcvp() + 3 * i);
    const double range[2] = {0, 1};
    whole.divideSegumentByParam(0.5, range, net, first, second);
    std::vector<double> pts;
    for (const SpCoord3* half : {first, second}) {
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {half[i].xcd(), half[i].ycd(), 0});
    }
    const SpBezier split = uniformCurve(4, 2, pts);
    const SpBezier line = straight(SpCoord3(-2, -0.25, 0), SpCoord3(2, -0.25, 0));
    for (const SpBezier* c : {&whole, &split}) {
        const BezierIsectPack pack(*c, line, 2, 0.01);
        ASSERT_EQ(pack.crossingCount, 1);
        EXPECT_LT(pack.crossPoints[0].distance(SpCoord3(0, -0.25, 0)), 1e-7);
        EXPECT_NEAR(pack.paramsOnCurve[0], 0.5, 1e-7);
    }
}

TEST(BezierIsectPack, EndContactsHaveEndParameters)
{
    const SpBezier a = bowl();
    // A curve leaving the bowl's bottom upwards: its start lies on the bowl.
    const SpBezier rising = straight(SpCoord3(0, -0.25, 0), SpCoord3(0.3, 1, 0));
    BezierIsectPack pack;
    ASSERT_EQ(pack.calcBezier(a, rising, 2), 0);
    ASSERT_EQ(pack.crossingCount, 1);
    EXPECT_NEAR(pack.paramsOnOther[0], 0.0, 1e-9);
    EXPECT_NEAR(pack.paramsOnCurve[0], 0.5, 1e-7);
    // Seen the other way round the end belongs to the pack's own curve.
    ASSERT_EQ(pack.calcBezier(rising, a, 2), 0);
    ASSERT_EQ(pack.crossingCount, 1);
    EXPECT_NEAR(pack.paramsOnCurve[0], 0.0, 1e-9);
    EXPECT_NEAR(pack.paramsOnOther[0], 0.5, 1e-7);
    // The bowl's end on the inside of a vertical curve: parameter 1 on the bowl.
    const SpBezier wall = straight(SpCoord3(1, -1, 0), SpCoord3(1, 2, 0));
    ASSERT_EQ(pack.calcBezier(a, wall, 2), 0);
    ASSERT_EQ(pack.crossingCount, 1);
    EXPECT_NEAR(pack.paramsOnCurve[0], 1.0, 1e-9);
    EXPECT_NEAR(pack.paramsOnOther[0], 0.5, 1e-7);
}

TEST(BezierIsectPack, DisjointCurvesByMode)
{
    const SpBezier a = bowl();
    // A horizontal curve 0.75 below the bowl's bottom.
    const SpBezier below = straight(SpCoord3(-2, -1, 0), SpCoord3(2, -1, 0));
    BezierIsectPack pack;
    ASSERT_EQ(pack.calcBezier(a, below, 1), 0);
    EXPECT_EQ(pack.crossingCount, 0);
    EXPECT_EQ(pack.approachCount, 0);
    EXPECT_EQ(pack.distance, 0.0);

    ASSERT_EQ(pack.calcBezier(a, below, 2), 0);
    EXPECT_EQ(pack.crossingCount, 0);
    ASSERT_EQ(pack.approachCount, 1);
    EXPECT_NEAR(pack.distance, 0.75, 1e-9);
    EXPECT_NEAR(pack.paramsOnCurve[0], 0.5, 1e-7);
    EXPECT_NEAR(pack.paramsOnOther[0], 0.5, 1e-7);
    EXPECT_LT(pack.pointsOnCurve[0].distance(SpCoord3(0, -0.25, 0)), 1e-7);
    EXPECT_LT(pack.pointsOnOther[0].distance(SpCoord3(0, -1, 0)), 1e-7);

    // Closer than the tolerance but apart: the nearest pair's midpoint is also a crossing.
    const SpBezier grazing = straight(SpCoord3(-2, -0.255, 0), SpCoord3(2, -0.255, 0));
    ASSERT_EQ(pack.calcBezier(a, grazing, 2), 0);
    ASSERT_EQ(pack.approachCount, 1);
    EXPECT_NEAR(pack.distance, 0.005, 1e-9);
    ASSERT_EQ(pack.crossingCount, 1);
    EXPECT_LT(pack.crossPoints[0].distance(SpCoord3(0, -0.2525, 0)), 1e-7);
}

TEST(BezierIsectPack, PointOnTheCurve)
{
    const SpBezier a = bowl();
    for (const int mode : {1, 2}) {
        const BezierIsectPack on(a, SpCoord3(0, -0.25, 0), mode, 0.01);
        ASSERT_EQ(on.crossingCount, 1);
        EXPECT_LT(on.crossPoints[0].distance(SpCoord3(0, -0.25, 0)), 1e-9);
        EXPECT_NEAR(on.paramsOnCurve[0], 0.5, 1e-7);
        EXPECT_EQ(on.paramsOnOther[0], 0.0);
    }
    const BezierIsectPack off(a, SpCoord3(0, -1, 0), 2, 0.01);
    EXPECT_EQ(off.crossingCount, 0);
    ASSERT_EQ(off.approachCount, 1);
    EXPECT_NEAR(off.distance, 0.75, 1e-9);
}

TEST(BezierIsectPack, LineAndPlane)
{
    const SpBezier a = bowl();
    // The line y = 0 meets the bowl twice; its parameter runs 0 at x = -2 to 1 at x = 2.
    BezierIsectPack pack(a, SpLine3(SpCoord3(-2, 0, 0), SpCoord3(2, 0, 0)), 2, 0.01);
    ASSERT_EQ(pack.crossingCount, 2);
    ASSERT_EQ(pack.approachCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pack.crossPoints[i].ycd(), 0.0, 1e-9);
        EXPECT_NEAR(pack.paramsOnOther[i], (pack.crossPoints[i].xcd() + 2) / 4, 1e-9);
        EXPECT_LT(pointOn(a, pack.paramsOnCurve[i]).distance(pack.crossPoints[i]), 1e-9);
    }
    (void)pack.calcLine(a, SpLine3(SpCoord3(-2, -1, 0), SpCoord3(2, -1, 0)), 2);
    EXPECT_EQ(pack.crossingCount, 0);
    ASSERT_EQ(pack.approachCount, 1);
    EXPECT_NEAR(pack.distance, 0.75, 1e-9);
    EXPECT_NEAR(pack.paramsOnCurve[0], 0.5, 1e-9);

    // An S through z = 0 three times.
    const SpBezier s = uniformCurve(4, 1, {0, 0, -1, 1, 0, 3, 2, 0, -3, 3, 0, 1});
    (void)pack.calcPlane(s, SpPlane(SpCoord3(0, 0, 0), SpCoord3(0, 0, 1)), 2);
    ASSERT_EQ(pack.crossingCount, 3);
    ASSERT_EQ(pack.approachCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pack.crossPoints[i].zcd(), 0.0, 1e-9);
        EXPECT_LT(pointOn(s, pack.paramsOnCurve[i]).distance(pack.crossPoints[i]), 1e-9);
        EXPECT_EQ(pack.paramsOnOther[i], 0.0);
    }
}

TEST(BezierIsectPack, ConicsAreCrossedWhole)
{
    // y = -0.5 meets the unit circle at x = +-sqrt(3)/2, outside the quarter arc in the first
    // quadrant: both are reported.
    const SpBezier line = straight(SpCoord3(-2, -0.5, 0), SpCoord3(2, -0.5, 0));
    const SpArc3 quarter(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1), 0.0, M_PI / 2);
    BezierIsectPack pack(line, quarter, 2, 0.01);
    EXPECT_EQ(pack.plainForm, 0);
    ASSERT_EQ(pack.crossingCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pack.crossPoints[i].length(), 1.0, 1e-7);
        EXPECT_NEAR(pack.crossPoints[i].ycd(), -0.5, 1e-7);
        EXPECT_NEAR(std::fabs(pack.crossPoints[i].xcd()), std::sqrt(0.75), 1e-7);
        EXPECT_LT(pointOn(line, pack.paramsOnCurve[i]).distance(pack.crossPoints[i]), 1e-7);
    }
    // The ellipse x^2/4 + y^2 = 1 and its upper half as an arc: the same two crossings.
    const SpEllipse3 ellipse(SpCoord3(0, 0, 0), 2.0, 1.0, 0.0, SpCoord3(0, 0, 1));
    const SpEllArc3 upper(ellipse, 0.0, M_PI);
    for (const int whole : {1, 0}) {
        SCOPED_TRACE(whole);
        if (whole == 1) {
            (void)pack.calcEllipse(line, ellipse, 2);
        } else {
            (void)pack.calcEllArc(line, upper, 2);
        }
        ASSERT_EQ(pack.crossingCount, 2);
        for (int i = 0; i < 2; ++i) {
            const SpCoord3& p = pack.crossPoints[i];
            EXPECT_NEAR(p.xcd() * p.xcd() / 4 + p.ycd() * p.ycd(), 1.0, 1e-6);
            EXPECT_NEAR(p.ycd(), -0.5, 1e-6);
        }
    }
    // A circle apart from the line: the nearest pair in mode 2.
    (void)pack.calcCircle(line, SpCircle3(SpCoord3(0, 1, 0), 1.0, SpCoord3(0, 0, 1)), 2);
    EXPECT_EQ(pack.crossingCount, 0);
    ASSERT_GE(pack.approachCount, 1);
    EXPECT_NEAR(pack.distance, 0.5, 1e-7);
    EXPECT_LT(pack.pointsOnOther[0].distance(SpCoord3(0, 0, 0)), 1e-6);
}

TEST(BezierIsectPack, CrossingTableStopsAtThirty)
{
    // A zigzag of 40 straight segments across the x axis meets it 40 times.
    std::vector<double> pts;
    for (int i = 0; i < 40; ++i) {
        const double y0 = i % 2 == 0 ? -1 : 1, y1 = -y0;
        for (int k = 0; k < 4; ++k) {
            pts.insert(pts.end(), {i + k / 3.0, y0 + (y1 - y0) * k / 3.0, 0});
        }
    }
    const SpBezier zigzag = uniformCurve(4, 40, pts);
    const SpBezier axis = straight(SpCoord3(-1, 0, 0), SpCoord3(41, 0, 0));
    BezierIsectPack pack;
    EXPECT_EQ(pack.calcBezier(zigzag, axis, 2), BezierIsectPack::kTableFull);
    ASSERT_EQ(pack.crossingCount, 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(pack.crossPoints[i].ycd(), 0.0, 1e-7);
}

TEST(BezierIsectPack, ApproachWalkStopsAtItsBound)
{
    // Bumps whose bottoms all lie 1 above the x axis: every one is a nearest pair. Five are
    // reported; forty overflow the walk, which then reports none.
    auto bumps = [](int n) {
        std::vector<double> pts;
        for (int i = 0; i < n; ++i) {
            pts.insert(pts.end(), {double(i), 2, 0, i + 0.25, 2.0 / 3, 0, i + 0.75, 2.0 / 3, 0, i + 1.0, 2, 0});
        }
        return uniformCurve(4, n, pts);
    };
    const SpBezier axis = straight(SpCoord3(-1, 0, 0), SpCoord3(41, 0, 0));
    BezierIsectPack pack;
    ASSERT_EQ(pack.calcBezier(bumps(5), axis, 2), 0);
    EXPECT_EQ(pack.crossingCount, 0);
    EXPECT_EQ(pack.approachCount, 5);
    EXPECT_NEAR(pack.distance, 1.0, 1e-9);
    for (int i = 0; i < pack.approachCount; ++i) {
        EXPECT_NEAR(pack.pointsOnCurve[i].ycd(), 1.0, 1e-9);
        EXPECT_NEAR(std::fmod(pack.pointsOnCurve[i].xcd(), 1.0), 0.5, 1e-7);
    }
    EXPECT_EQ(pack.calcBezier(bumps(40), axis, 2), BezierIsectPack::kApproachOverflow);
    EXPECT_EQ(pack.crossingCount, 0);
    EXPECT_EQ(pack.approachCount, 0);
}

TEST(BezierIsectPack, NearerPairReplacesEveryFartherOne)
{
    // Three bumps at height 1 and then one at 0.5: only the lowest is a nearest approach.
    std::vector<double> pts;
    const double bottoms[4] = {1, 1, 1, 0.5};
    for (int i = 0; i < 4; ++i) {
        const double low = 2 - 2 * (2 - bottoms[i]) * 2.0 / 3; // y(1/2) = bottoms[i]
        pts.insert(pts.end(), {double(i), 2, 0, i + 0.25, low, 0, i + 0.75, low, 0, i + 1.0, 2, 0});
    }
    const SpBezier c = uniformCurve(4, 4, pts);
    const BezierIsectPack pack(c, straight(SpCoord3(-1, 0, 0), SpCoord3(5, 0, 0)), 2, 0.01);
    ASSERT_EQ(pack.approachCount, 1);
    EXPECT_NEAR(pack.distance, 0.5, 1e-9);
    EXPECT_NEAR(pack.pointsOnCurve[0].xcd(), 3.5, 1e-7);
}

TEST(BezierIsectPack, NearestPairOnACorner)
{
    // An L turning at (1, 1): its corner is nearest to the line x + y = 5, by 3 / sqrt(2).
    const SpBezier corner = uniformCurve(4, 2, {0, 1, 0, 1.0 / 3, 1,       0, 2.0 / 3, 1,       0, 1, 1, 0, //
                                                1, 1, 0, 1,       2.0 / 3, 0, 1,       1.0 / 3, 0, 1, 0, 0});
    const SpBezier slant = straight(SpCoord3(1, 4, 0), SpCoord3(4, 1, 0));
    for (const bool cornerFirst : {true, false}) {
        SCOPED_TRACE(cornerFirst);
        const BezierIsectPack pack(cornerFirst ? corner : slant, cornerFirst ? slant : corner, 2, 0.01);
        EXPECT_EQ(pack.crossingCount, 0);
        ASSERT_EQ(pack.approachCount, 1);
        EXPECT_NEAR(pack.distance, 3.0 / std::sqrt(2.0), 1e-9);
        const SpCoord3& onCorner = cornerFirst ? pack.pointsOnCurve[0] : pack.pointsOnOther[0];
        EXPECT_LT(onCorner.distance(SpCoord3(1, 1, 0)), 1e-9);
        EXPECT_NEAR(cornerFirst ? pack.paramsOnCurve[0] : pack.paramsOnOther[0], 0.5, 1e-9);
    }
}

} // namespace
