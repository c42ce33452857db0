// Ellipse and elliptic-arc entities: division, trimming and extension at parameters, points on
// and along the curve, stretching and the chunks.
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/values/SpArrayD.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using kqtest::expectSpans;
using kqtest::held;
using kqtest::Spans;
constexpr double kPi = std::numbers::pi;

// Long radius 3 along x, short radius 1, about the z axis at the origin.
PmEllipse* flatEllipse()
{
    return held(new PmEllipse(SpCoord3(0, 0, 0), 3, 1, 0, SpCoord3(0, 0, 1)));
}
PmEllArc* flatArc(double start, double end)
{
    return held(new PmEllArc(SpCoord3(0, 0, 0), 3, 1, 0, SpCoord3(0, 0, 1), start, end));
}

kqtest::Spans arcSpans(PmList* list)
{
    return kqtest::spansOf<PmEllArc>(list, &PmEllArc::ellarcData);
}

// The point at polar angle phi of the flat ellipse.
SpCoord3 polar(double phi)
{
    const double theta = std::atan2(3 * std::sin(phi), std::cos(phi));
    return SpCoord3(3 * std::cos(theta), std::sin(theta), 0);
}

TEST(PmEllipse, DivisionGoesOnceAround)
{
    PmEllipse* e = flatEllipse();
    SpArrayD one = kqtest::doubles({1.0});
    EXPECT_TRUE(arcSpans(e->divideByparam(one)).empty());
    SpArrayD two = kqtest::doubles({0, kPi});
    expectSpans(arcSpans(e->divideByparam(two)), {{0, kPi}, {kPi, 0}});
    expectSpans(arcSpans(e->divideByParamForTrimBoth(2.0, 1.0, nullptr, nullptr)), {{2, 1}, {1, 2}});
    e->unref();
}

TEST(PmEllArc, DivisionAndTrimmingOrderTheParameters)
{
    PmEllArc* a = flatArc(5.0, 1.0);
    SpArrayD cuts = kqtest::doubles({0.5, 6.0});
    expectSpans(arcSpans(a->divideByparam(cuts)), {{5.0, 6.0}, {6.0, 0.5}, {0.5, 1.0}});
    EXPECT_EQ(cuts[0], 6.0);
    EXPECT_EQ(cuts[1], 0.5);
    SpArrayD atStart = kqtest::doubles({5.0, 0.5});
    expectSpans(arcSpans(a->divideByparam(atStart)), {{5.0, 0.5}, {0.5, 1.0}});
    // One parameter off the arc: the two arcs between them, unchecked.
    expectSpans(arcSpans(a->divideByParamForTrimBoth(3.0, 0.5, nullptr, nullptr)), {{3.0, 0.5}, {0.5, 3.0}});
    expectSpans(arcSpans(a->divideByParamForTrimBoth(0.5, 0.5, nullptr, nullptr)), {{5.0, 0.5}, {0.5, 1.0}});
    a->unref();
}

TEST(PmEllArc, ExtensionPutsThePieceAwayFromTheSecondParameterFirst)
{
    PmEllArc* a = flatArc(1.0, 3.0);
    double at = 2.0, nearEnd = 2.9, nearStart = 1.1;
    expectSpans(arcSpans(a->expand(nullptr, at, nearEnd)), {{1.0, 2.0}, {2.0, 3.0}});
    expectSpans(arcSpans(a->expand(nullptr, at, nearStart)), {{2.0, 3.0}, {1.0, 2.0}});
    double atEnd = 3.0; // the empty piece is left out
    expectSpans(arcSpans(a->expand(nullptr, atEnd, nearStart)), {{1.0, 3.0}});
    a->unref();
}

TEST(PmEllArc, PointsOnTheArc)
{
    PmEllArc* a = flatArc(5.0, 1.0);
    const struct {
        SpCoord3 p;
        int on;
    } cases[] = {{polar(0.2), 1}, {polar(5.0), 1}, {polar(3.0), 0}, {SpCoord3(0, 0, 0.5), 0}, {polar(0.2) * 1.1, 0}};
    for (const auto& c : cases) {
        SpCoord3 p = c.p;
        EXPECT_EQ(a->isOnEntity(p), c.on) << p.xcd() << "," << p.ycd() << "," << p.zcd();
    }
    SpCoord3 start = polar(5.0), end = polar(1.0);
    EXPECT_EQ(a->isStart(start), 1);
    EXPECT_EQ(a->isEnd(end), 1);
    double t = 5.0;
    EXPECT_EQ(a->isStart(t), 1);
    a->unref();
    PmEllipse* e = flatEllipse();
    SpCoord3 onIt = polar(2.0), off = polar(2.0) * 1.1;
    EXPECT_EQ(e->isOnEntity(onIt), 1);
    EXPECT_EQ(e->isOnEntity(off), 0);
    EXPECT_EQ(e->isStart(onIt), 0);
    e->unref();
}

TEST(ConicEntities, EllipsePointQueries)
{
    PmEllipse* e = flatEllipse();
    PmEllArc* a = flatArc(0.0, kPi);
    for (PmGeom* g : {static_cast<PmGeom*>(e), static_cast<PmGeom*>(a)}) {
        EXPECT_EQ(g->getPointByParam(7.0, 0), nullptr);
        PmPoint* seam = held(g->getPointByParam(2 * kPi, 0));
        kqtest::expectNear(seam->pointData(), SpCoord3(3, 0, 0), 1e-9);
        seam->unref();
        SpCoord3 any;
        EXPECT_EQ(g->getPointsByDistance(100.0, any), nullptr);
    }
    kqtest::expectNear(e->startP(), e->endP());
    kqtest::expectNear(e->middleP(), SpCoord3(-3, 0, 0), 1e-9);
    kqtest::expectNear(a->middleP(), SpCoord3(0, 1, 0), 1e-6);
    EXPECT_EQ(kqtest::pointsOf(e->endPoint()).size(), 4u);
    EXPECT_EQ(kqtest::pointsOf(a->endPoint()).size(), 2u);

    // Points by count: the ellipse's start once, the arc's end added.
    EXPECT_EQ(kqtest::pointsOf(e->getPointsByDivideCount(4)).size(), 4u);
    const auto arcPoints = kqtest::pointsOf(a->getPointsByDivideCount(4));
    ASSERT_EQ(arcPoints.size(), 5u);
    kqtest::expectNear(arcPoints[4], SpCoord3(-3, 0, 0), 1e-9);
    // Points by distance from the end nearer the reference point.
    SpCoord3 nearEnd(-4, 0, 0);
    const auto stepped = kqtest::pointsOf(a->getPointsByDistance(1.0, nearEnd));
    ASSERT_EQ(stepped.size(), static_cast<std::size_t>(a->length()) + 1);
    kqtest::expectNear(stepped[0], SpCoord3(-3, 0, 0), 1e-9);
    a->unref();
    e->unref();
}

TEST(ConicEntities, EllipseStretchMovesAndArcRefuses)
{
    PmEllipse* e = flatEllipse();
    SpCoord3 from(3, 0, 0), to(4, 2, 0);
    EXPECT_EQ(e->stretchEnt(from, to), e);
    kqtest::expectNear(e->ellipseData().origin(), SpCoord3(1, 2, 0));
    e->unref();
    PmEllArc* a = flatArc(0, 1);
    const auto before = kqtest::flatRecord(a);
    EXPECT_EQ(a->stretchEnt(from, to), nullptr);
    EXPECT_EQ(kqtest::flatRecord(a), before);
    a->unref();
}

TEST(ConicEntities, EllipsesSaveAndLoadBackEqual)
{
    const double centre[3] = {1, -2, 3}, normal[3] = {0.6, 0, 0.8}, xaxis[3] = {0.8, 0, -0.6};
    PmEllipse* e = held(new PmEllipse(centre, 4, 2, 0.3, normal, xaxis));
    kqtest::expectRoundTrip(e, {48, 96}); // 56 + 104 bytes
    e->unref();
    PmEllArc* a = held(new PmEllArc(centre, 4, 2, 0.3, normal, xaxis, 5.0, 1.0));
    kqtest::expectRoundTrip(a, {48, 112}); // 56 + 120 bytes
    auto* drawn = dynamic_cast<PmRBezier*>(held(a->drawingGeom()));
    ASSERT_NE(drawn, nullptr);
    kqtest::expectNear(drawn->startP(), a->startP(), 1e-9);
    kqtest::expectNear(drawn->endP(), a->endP(), 1e-9);
    drawn->unref();
    a->unref();
}

} // namespace
