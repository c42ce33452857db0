// Points and curves against Bezier surfaces: stretched lines, whole circles of arcs, points on
// the surface, grazing pairs, the crossing cap, nearest approaches, extended parameters, and
// the curve record's accessors.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/SurfaceIsectPack.h"
#include "kernel/tools/tests/ToolFixtures.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(SurfaceIsectPack, LineBeyondItsSegmentIsCrossed)
{
    PmBezPatch* surface = flatPatch();
    auto* line = held(new PmLine(SpCoord3(4, 6, 1), SpCoord3(4, 6, 2)));
    SurfaceIsectPack pack(surface, line, 0);
    ASSERT_EQ(pack.getCrossCount(), 1);
    EXPECT_LT(pack.getCrossPoints()[0].distance(SpCoord3(4, 6, 0)), 1e-6);
    EXPECT_NEAR(pack.getUParams()[0], 0.4, 1e-6);
    EXPECT_NEAR(pack.getWParams()[0], 0.6, 1e-6);
    EXPECT_EQ(pack.getNearCount(), 1);
    EXPECT_EQ(pack.getDistance(), 0.0);
    line->unref();
    surface->unref();
}

TEST(SurfaceIsectPack, ArcIsCrossedAsItsWholeCircle)
{
    PmBezPatch* surface = flatPatch();
    // An upright circle through the plane at x = 3 and x = 7; the arc is its upper half only.
    SpCircle3 circle(SpCoord3(5, 5, 1), std::sqrt(5.0), SpCoord3(0, 1, 0));
    const SpArc3 upper(circle, 0.0, 0.1);
    SpCoord3 from, to;
    upper.getEdgePoints(from, to);
    ASSERT_GT(from.zcd(), 0.1);
    ASSERT_GT(to.zcd(), 0.1);
    auto* arc = held(new PmArc(upper));
    SurfaceIsectPack pack(surface, arc, 0);
    ASSERT_EQ(pack.getCrossCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const SpCoord3& p = pack.getCrossPoints()[i];
        EXPECT_NEAR(p.zcd(), 0.0, 1e-6);
        EXPECT_NEAR(std::fabs(p.xcd() - 5), 2.0, 1e-5);
    }
    arc->unref();

    // An upright ellipse (semi-axes 3 along x, 2 along z) about (5, 5, 1) meets the plane
    // at x = 5 -+ 3 sqrt(3) / 2; its short arc near the top does not.
    const SpEllipse3 ellipse(SpCoord3(5, 5, 1), 3.0, 2.0, 0.0, SpCoord3(0, 1, 0));
    const SpEllArc3 top(ellipse, 0.0, 0.1);
    auto* ellArc = held(new PmEllArc(top));
    SurfaceIsectPack onEllipse(surface, ellArc, 0);
    ASSERT_EQ(onEllipse.getCrossCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const SpCoord3& p = onEllipse.getCrossPoints()[i];
        EXPECT_NEAR(p.zcd(), 0.0, 1e-6);
        EXPECT_NEAR(std::fabs(p.xcd() - 5), 1.5 * std::sqrt(3.0), 1e-5);
    }
    ellArc->unref();
    surface->unref();
}

TEST(SurfaceIsectPack, PointsOnAndOffTheSurface)
{
    PmBezPatch* surface = flatPatch();
    struct Case {
        SpCoord3 point;
        int crossings;
        double distance;
    };
    for (const Case& c : {Case{{2, 3, 0.004}, 1, 0.004}, Case{{2, 3, 0.5}, 0, 0.5}}) {
        auto* point = held(new PmPoint(c.point));
        SurfaceIsectPack pack(surface, point, 0);
        EXPECT_EQ(pack.getNearCount(), 1);
        EXPECT_EQ(pack.getCrossCount(), c.crossings);
        EXPECT_NEAR(pack.getDistance(), c.distance, 1e-9);
        EXPECT_LT(pack.getNearSurfPoints()[0].distance(SpCoord3(2, 3, 0)), 1e-9);
        EXPECT_EQ(pack.getTParams()[0], 0.0);
        if (c.crossings == 1) { // the midpoint of the point and its foot
            EXPECT_LT(pack.getCrossPoints()[0].distance(SpCoord3(2, 3, 0.002)), 1e-9);
        }
        point->unref();
    }
    // The point form of the pack, and an extended surface's parameters.
    surface->setExtended(1);
    surface->uLowParam(-1.0);
    surface->uHighParam(3.0);
    SurfaceIsectPack pack(surface, SpCoord3(5, 5, 0));
    ASSERT_EQ(pack.getCrossCount(), 1);
    EXPECT_NEAR(pack.getUParams()[0], 1.0, 1e-9); // 0.5 of [-1, 3]
    EXPECT_NEAR(pack.getWParams()[0], 0.5, 1e-9);
    surface->unref();
}

TEST(SurfaceIsectPack, PointWithTwoFeetInAValley)
{
    // Two flat faces sloping at 45 degrees meet along x = 5; the point above the fold is
    // 0.01 / sqrt(2) from either face.
    const double points[] = {0, 0, 5, 0, 10, 5, 5, 0, 0, 5, 10, 0, 5, 0, 0, 5, 10, 0, 10, 0, 5, 10, 10, 5};
    const double uknots[] = {0.0, 0.5, 1.0};
    const double wknots[] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SpBezPatch grid;
    ASSERT_EQ(grid.initialize(type, navel, 2, 2, points, 2, 1, uknots, wknots), 0);
    auto* valley = held(new PmBezPatch(grid));
    const SpCoord3 point(5, 4, 0.01);
    SurfaceIsectPack pack(valley, point);
    ASSERT_EQ(pack.getNearCount(), 2);
    EXPECT_EQ(pack.getCrossCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const SpCoord3& foot = pack.getNearSurfPoints()[i];
        EXPECT_NEAR(foot.distance(point), 0.01 / std::sqrt(2.0), 1e-9) << i;
        EXPECT_LT(pack.getCrossPoints()[i].distance(SpCoord3::middlePoint(foot, point)), 1e-12);
    }
    valley->unref();
}

TEST(SurfaceIsectPack, GrazingPairBecomesOne)
{
    PmBezPatch* surface = flatPatch();
    // z = (x - 5)^2 - 9e-6 crosses at x = 5 -+ 0.003, running almost along the surface.
    const double c = -9e-6;
    auto* shallow = held(new PmBezier(curveOf(3, {{4, 5, 1 + c}, {5, 5, -1 + c}, {6, 5, 1 + c}})));
    SurfaceIsectPack pack(surface, shallow, 0);
    EXPECT_EQ(pack.getCrossCount(), 1);
    shallow->unref();
    // The same pair far apart stays two.
    auto* deep = held(new PmBezier(curveOf(3, {{4, 5, 0.75}, {5, 5, -1.25}, {6, 5, 0.75}})));
    SurfaceIsectPack apart(surface, deep, 0);
    EXPECT_EQ(apart.getCrossCount(), 2);
    deep->unref();
    surface->unref();
}

TEST(SurfaceIsectPack, ThirtyCrossingsStopTheSearch)
{
    PmBezPatch* surface = flatPatch();
    // A zigzag of 35 straight segments, each crossing the plane once.
    std::vector<SpCoord3> pts;
    for (int k = 0; k < 35; ++k) {
        const double x0 = 0.5 + 0.25 * k;
        pts.emplace_back(x0, 5, k % 2 == 0 ? 1 : -1);
        pts.emplace_back(x0 + 0.25, 5, k % 2 == 0 ? -1 : 1);
    }
    auto* zigzag = held(new PmBezier(curveOf(2, pts, 35)));
    SurfaceIsectPack pack(surface, zigzag, 0);
    EXPECT_EQ(pack.getCrossCount(), SurfaceIsectPack::kMaxCrossings);
    // In curve order: the first 30 crossings are kept.
    EXPECT_NEAR(pack.getCrossPoints()[29].xcd(), 0.5 + 0.25 * 29 + 0.125, 1e-6);
    SurfaceIsectPack first(surface, zigzag, 1);
    EXPECT_EQ(first.getCrossCount(), 1);
    zigzag->unref();
    surface->unref();
}

TEST(SurfaceIsectPack, NearestApproachOfACurveThatMisses)
{
    PmBezPatch* surface = flatPatch();
    // An arch over the plane whose lowest point is (5, 5, 0.5).
    auto* arch = held(new PmBezier(curveOf(3, {{3, 5, 1.5}, {5, 5, -0.5}, {7, 5, 1.5}})));
    SurfaceIsectPack pack(surface, arch, 0);
    EXPECT_EQ(pack.getCrossCount(), 0);
    ASSERT_EQ(pack.getNearCount(), 1);
    EXPECT_NEAR(pack.getDistance(), 0.5, 1e-7);
    EXPECT_LT(pack.getNearOtherPoints()[0].distance(SpCoord3(5, 5, 0.5)), 1e-6);
    EXPECT_LT(pack.getNearSurfPoints()[0].distance(SpCoord3(5, 5, 0)), 1e-6);
    EXPECT_NEAR(pack.getTParams()[0], 0.5, 1e-6);
    // The first-hit form looks for no approach.
    SurfaceIsectPack first(surface, arch, 1);
    EXPECT_EQ(first.getNearCount(), 0);
    arch->unref();

    // A line parallel to the plane: every point is nearest; the ends tie within 1e-6.
    auto* level = held(new PmBezier(curveOf(2, {{2, 2, 0.3}, {8, 2, 0.3}})));
    SurfaceIsectPack flat(surface, level, 0);
    EXPECT_EQ(flat.getCrossCount(), 0);
    EXPECT_GE(flat.getNearCount(), 2);
    EXPECT_NEAR(flat.getDistance(), 0.3, 1e-9);
    level->unref();
    surface->unref();
}

TEST(SpBezIntcv, BadIndexPrintsAndAnswersTheFirst)
{
    const SpBezier curve(SpLine3(SpCoord3(0, -1, 0), SpCoord3(0, 1, 0)));
    SpBezIntcv record(curve, SpLine3(SpCoord3(-1, 0.5, 0), SpCoord3(1, 0.5, 0)), 1, 0.01);
    ASSERT_EQ(record.crossingCount, 1);
    testing::internal::CaptureStdout();
    const SpCoord3 first = record.coordOfCross(-1);
    const SpCoord3 beyond = record.coordOfCross(1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_LT(first.distance(SpCoord3(0, 0.5, 0)), 1e-9);
    EXPECT_EQ(beyond, first);
    const std::string once = "Error !! SpBezIntcv::coordOfCross(). return cross_point[0] \n";
    EXPECT_EQ(printed, once + once);
    EXPECT_EQ(record.coordOfCross(0), first);
    EXPECT_NEAR(record.param(0), 0.75, 1e-9);

    SpBezIntcv empty; // nothing computed: a zero point, never outside the table
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty.coordOfNearBZ2(0), SpCoord3(0, 0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error !! SpBezIntcv::coordOfNearBZ2(). return nearp_bez2[0] \n");
}

} // namespace
