#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtBallOrbit.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

/// A ball orbit of the two curves with the given radius, run once.
struct Orbit {
    GtBallOrbit* tool = held(new GtBallOrbit());
    int answer = 0;
    Orbit(PmGeom* a, PmGeom* b, double radius, double tolerance = 0.01)
    {
        tool->setInput(a, b, radius, 1.0, tolerance);
        answer = tool->doit();
    }
    ~Orbit() { tool->unref(); }
};

PmBezier* bezier(const std::vector<SpCoord3>& points)
{
    return held(new PmBezier(curveOf(static_cast<int>(points.size()), points)));
}

} // namespace

TEST(GtBallOrbit, ParallelCurvesCloseEnoughGiveOneRunEachSide)
{
    PmBezier* a = bezier({{0, 0, 0}, {10, 0, 0}});
    PmBezier* b = bezier({{0, 2, 0}, {10, 2, 0}});
    Orbit o(a, b, 1.5);
    EXPECT_EQ(o.tool->getStatus(), 1);
    EXPECT_EQ(o.answer, 1);
    const std::vector<PmList*> runs = pmListItems<PmList>(o.tool->arcLists());
    const std::vector<PmList*> others = pmListItems<PmList>(o.tool->otherArcLists());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(others.size(), 1u);
    const std::vector<PmArc*> arcs = pmListItems<PmArc>(runs[0]);
    // A pitch of 1 over a length of 10: samples at x = 0, 1, ..., 10.
    ASSERT_EQ(arcs.size(), 11u);
    EXPECT_NEAR(arcs.front()->startP().xcd(), 0.0, 1e-6);
    EXPECT_NEAR(arcs.back()->startP().xcd(), 10.0, 1e-6);
    for (PmArc* arc : arcs) {
        const SpArc3& d = arc->arcData();
        EXPECT_NEAR(d.cradius(), 1.5, 1e-9);
        EXPECT_NEAR(arc->startP().ycd(), 0.0, 1e-6);
        EXPECT_NEAR(arc->endP().ycd(), 2.0, 1e-6);
    }
    // The two centres lie either side of the plane of the curves.
    const SpCoord3 c = pmListItems<PmArc>(runs[0])[3]->arcData().corigin();
    const SpCoord3 other = pmListItems<PmArc>(others[0])[3]->arcData().corigin();
    EXPECT_NEAR(c.zcd(), -other.zcd(), 1e-6);
    EXPECT_NEAR(std::fabs(c.zcd()), std::sqrt(1.25), 1e-6);
    EXPECT_NEAR(c.ycd(), 1.0, 1e-6);
    a->unref();
    b->unref();
}

TEST(GtBallOrbit, BallThatCannotReachFindsNoRun)
{
    PmBezier* a = bezier({{0, 0, 0}, {10, 0, 0}});
    PmBezier* b = bezier({{0, 4, 0}, {10, 4, 0}});
    Orbit far(a, b, 1.5);
    EXPECT_EQ(far.answer, 0);
    EXPECT_EQ(far.tool->arcLists()->itemCount(), 0);
    struct Case {
        double radius;
        double tolerance;
    };
    for (const Case& k : {Case{0.0, 0.01}, Case{1.5, 0.0}}) {
        Orbit notReady(a, a, k.radius, k.tolerance);
        EXPECT_EQ(notReady.tool->getStatus(), 0);
        EXPECT_EQ(notReady.answer, 0);
    }
    a->unref();
    b->unref();
}

TEST(GtBallOrbit, RunInTheMiddleIsRefinedBeyondTheSampleGrid)
{
    // The second curve is 5 away at its ends and 2 away in its middle: y = 5 - 12t + 12t^2.
    PmBezier* a = bezier({{0, 0, 0}, {10, 0, 0}});
    PmBezier* b = bezier({{0, 5, 0}, {10.0 / 3, 1, 0}, {20.0 / 3, 1, 0}, {10, 5, 0}});
    auto* tool = held(new GtBallOrbit());
    tool->setInput(a, b, 1.5, 0.25, 0.01);
    ASSERT_EQ(tool->doit(), 1);
    const std::vector<PmList*> runs = pmListItems<PmList>(tool->arcLists());
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<PmArc*> arcs = pmListItems<PmArc>(runs[0]);
    ASSERT_GE(arcs.size(), 3u);
    const double first = arcs.front()->startP().xcd() / 10.0;
    const double last = arcs.back()->startP().xcd() / 10.0;
    EXPECT_GT(first, 0.1);
    EXPECT_LT(last, 0.9);
    // The run's edges lie where the centre reaches the radius: well off the 0.1 grid.
    const double offGrid = std::fabs(first * 10 - std::round(first * 10));
    EXPECT_GT(offGrid, 1e-3);
    // Where the ball fits, it touches the second curve in a point 1.5 from its centre.
    for (PmArc* arc : arcs) {
        const SpCoord3 centre = arc->arcData().corigin();
        EXPECT_NEAR(centre.distance(arc->endP()), 1.5, 1e-6);
        EXPECT_NEAR(centre.distance(arc->startP()), 1.5, 1e-6);
    }
    tool->unref();
    a->unref();
    b->unref();
}

TEST(GtBallOrbit, RunEndingInsideTheCurveReachesItsRefinedEnd)
{
    // The ball fits only in the middle of the first curve (as above); its arcs must reach the
    // refined edge at both ends of the run, not stop up to a pitch short of the far one.
    PmBezier* a = bezier({{0, 0, 0}, {10, 0, 0}});
    PmBezier* b = bezier({{0, 5, 0}, {10.0 / 3, 1, 0}, {20.0 / 3, 1, 0}, {10, 5, 0}});
    for (const double pitch : {0.25, 0.3, 0.7}) {
        SCOPED_TRACE(pitch);
        auto* tool = held(new GtBallOrbit());
        tool->setInput(a, b, 1.5, pitch, 0.01);
        ASSERT_EQ(tool->doit(), 1);
        const std::vector<PmList*> runs = pmListItems<PmList>(tool->arcLists());
        ASSERT_EQ(runs.size(), 1u);
        const std::vector<PmArc*> arcs = pmListItems<PmArc>(runs[0]);
        ASSERT_GE(arcs.size(), 2u);
        const double first = arcs.front()->startP().xcd() / 10.0;
        const double last = arcs.back()->startP().xcd() / 10.0;
        // Just beyond either end the ball no longer fits.
        for (const double beyond : {first - 1e-4, last + 1e-4}) {
            CenterPack* outside = held(tool->centreAt(beyond));
            EXPECT_EQ(outside->valid(), 0) << "at " << beyond;
            outside->unref();
        }
        // The fixture is symmetric about the middle, and so is the run.
        EXPECT_NEAR(first + last, 1.0, 1e-5);
        tool->unref();
    }
    a->unref();
    b->unref();
}

TEST(GtBallOrbit, SamplesCompareByTheirArcOnlyWhenOneIsValid)
{
    PmBezier* a = bezier({{0, 0, 0}, {10, 0, 0}});
    PmBezier* b = bezier({{0, 2, 0}, {10, 2, 0}});
    auto* tool = held(new GtBallOrbit());
    tool->setInput(a, b, 1.5, 1.0, 0.01);
    CenterPack* s = held(tool->centreAt(0.5));
    ASSERT_EQ(s->valid(), 1);
    CenterPack same(*s);
    EXPECT_EQ(GtBallOrbit::sameSampleArc(*s, same), 1);
    CenterPack* moved = held(tool->centreAt(0.6));
    EXPECT_EQ(GtBallOrbit::sameSampleArc(*s, *moved), 0);
    CenterPack bigger(*s);
    bigger.arc().setRadius(s->arc().radius() + 1e-9); // radii must match exactly
    EXPECT_EQ(GtBallOrbit::sameSampleArc(*s, bigger), 0);
    CenterPack invalidA(*s);
    CenterPack invalidB(*s);
    invalidA.setValid(0);
    invalidB.setValid(0);
    EXPECT_EQ(GtBallOrbit::sameSampleArc(invalidA, invalidB), 0);
    EXPECT_EQ(GtBallOrbit::sameSampleArc(invalidA, *s), 1);
    GtBallOrbit::showSample(*s, 0); // the debug display ignores it; the temporary goes
    GtBallOrbit::showSample(*s, 1);
    moved->unref();
    s->unref();
    tool->unref();
    a->unref();
    b->unref();
}
