// Division of piecewise Bezier curves into cubic pieces at global parameters.
#include "kernel/model/BezierDivision.h"

#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two cubic segments meeting at knot 0.5: an S in the XY plane rising in z.
SpBezier twoSegmentS()
{
    const double knots[3] = {0.0, 0.5, 1.0};
    const double pts[24] = {0, 0, 0, 2, 4,  0, 4,  4,  1, 6,  0, 1, //
                            6, 0, 1, 8, -4, 1, 10, -4, 2, 12, 0, 2};
    SpBezier c;
    EXPECT_EQ(c.initialize(4, 2, knots, pts, 0), 0);
    return c;
}

SpCoord3 pointAt(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

double distanceToCurve(const SpBezier& c, const SpCoord3& p)
{
    double t = 0.0;
    SpCoord3 foot;
    EXPECT_EQ(c.getNearestPointOfCurve(p, &t, foot), 1);
    return foot.distance(p);
}

// Every piece is cubic and open, lies on the source curve, and starts where the one before
// ends; the first starts and the last ends where the curve does.
void expectChainOnCurve(const SpBezier& curve, const std::vector<SpBezier>& pieces)
{
    ASSERT_FALSE(pieces.empty());
    for (size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pieces[k].getnc(), 4);
        EXPECT_EQ(pieces[k].terminationType(), 0);
        for (int i = 0; i <= 10; ++i)
            EXPECT_LT(distanceToCurve(curve, pointAt(pieces[k], i / 10.0)), 1e-9);
        if (k > 0) {
            EXPECT_LT(pointAt(pieces[k - 1], 1.0).distance(pointAt(pieces[k], 0.0)), 1e-12);
        }
    }
    EXPECT_LT(pointAt(pieces.front(), 0.0).distance(pointAt(curve, 0.0)), 1e-12);
    EXPECT_LT(pointAt(pieces.back(), 1.0).distance(pointAt(curve, 1.0)), 1e-12);
}

TEST(BezierCutParams, DropsEndsNearDuplicatesAndSorts)
{
    struct Case {
        const char* name;
        std::vector<double> given;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {"ends and a near-duplicate", {0.0, 0.3, 0.3000001, 1.0}, {0.3}},
        {"near the ends", {5e-7, 0.9999995}, {}},
        {"out of order", {0.7, 0.3}, {0.3, 0.7}},
        {"outside the curve", {-0.2, 1.5, 0.5}, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bezierCutParams(c.given.data(), static_cast<int>(c.given.size())), c.kept);
    }
}

TEST(BezierDivide, PiecesFollowTheCurveAndMeetAtTheCuts)
{
    const SpBezier curve = twoSegmentS();
    struct Case {
        const char* name;
        std::vector<double> cuts;
    };
    const Case cases[] = {
        {"one cut in each segment", {0.3, 0.7}},
        {"two cuts in one segment", {0.1, 0.2, 0.4}},
        {"a cut on the joint", {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SpBezier> pieces;
        ASSERT_TRUE(bezierDivide(curve, c.cuts, false, pieces));
        ASSERT_EQ(pieces.size(), c.cuts.size() + 1);
        expectChainOnCurve(curve, pieces);
        for (size_t k = 0; k < c.cuts.size(); ++k) {
            EXPECT_LT(pointAt(pieces[k], 1.0).distance(pointAt(curve, c.cuts[k])), 1e-9);
        }
    }
}

TEST(BezierDivide, CutNearAJointKeepsTheSegmentsWhole)
{
    const SpBezier curve = twoSegmentS();
    std::vector<SpBezier> pieces;
    ASSERT_TRUE(bezierDivide(curve, {0.5000004}, false, pieces));
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_EQ(pieces[0].getns(), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(pieces[0].getcvp()[i], curve.getcvp()[i]); // EXACT: no re-interpolation
        EXPECT_EQ(pieces[1].getcvp()[i], curve.getcvp()[12 + i]);
    }
}

TEST(BezierDivide, SnappingMovesTheJointOntoTheCut)
{
    // The joint points of the two segments differ by 1e-7: only the snapped division makes the
    // pieces meet exactly at the curve's point at the cut.
    SpBezier curve = twoSegmentS();
    curve.getcvp()[12] += 1e-7;
    const double cut = 0.5000004;
    std::vector<SpBezier> loose, snapped;
    ASSERT_TRUE(bezierDivide(curve, {cut}, false, loose));
    ASSERT_TRUE(bezierDivide(curve, {cut}, true, snapped));
    ASSERT_EQ(snapped.size(), 2u);
    EXPECT_NE(pointAt(loose[0], 1.0).xcd(), pointAt(loose[1], 0.0).xcd());
    const SpCoord3 at = pointAt(curve, cut);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(static_cast<const double*>(pointAt(snapped[0], 1.0))[k], static_cast<const double*>(at)[k]);
        EXPECT_EQ(static_cast<const double*>(pointAt(snapped[1], 0.0))[k], static_cast<const double*>(at)[k]);
    }
}

TEST(BezierDivide, OtherOrders)
{
    // A quadratic arch: without a cut the piece is the curve in its own order; a cut gives
    // cubic pieces on the arch.
    const double knots[2] = {0.0, 1.0};
    const double pts[9] = {0, 0, 0, 5, 10, 0, 10, 0, 0};
    SpBezier arch;
    ASSERT_EQ(arch.initialize(3, 1, knots, pts, 0), 0);
    std::vector<SpBezier> pieces;
    ASSERT_TRUE(bezierDivide(arch, {}, false, pieces));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].getnc(), 3);
    ASSERT_TRUE(bezierDivide(arch, {0.25}, false, pieces));
    ASSERT_EQ(pieces.size(), 2u);
    expectChainOnCurve(arch, pieces);

    const SpBezier empty;
    EXPECT_FALSE(bezierDivide(empty, {0.5}, false, pieces));
    EXPECT_TRUE(pieces.empty());
}

} // namespace
