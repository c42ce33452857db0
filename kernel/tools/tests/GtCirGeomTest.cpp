/*
 * Checks the tools that construct circles in a plane: the base's filtering, counting and reference
 * holding, then circles through a point, about a centre, and along a direction. Each test hands
 * its inputs to a tool, runs execute(), and reads the state, the circle list and, where a pick
 * matters, the single circle from getCircle(). State 1 means circles were made. Failures show as
 * state 2 when the geometry has no solution and as 0 when each given circle was dropped. Expected
 * values are worked out by hand from plane geometry.
 */
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCirGeom.h"
#include "kernel/tools/tests/CircleFixtures.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

const SpCoord3 kZ(0, 0, 1);

/// A construction that yields the circles it was given.
class FixedCircles : public GtCirGeom {
public:
    explicit FixedCircles(std::vector<SpCircle3> c) : given(std::move(c)) { }
    // The count set here is only the number given. With two circles given and one of them tiny,
    // the tool reports 1 after execute(), so the count must not be taken as final at this point.
    void calculate() override
    {
        circleCount = static_cast<int>(given.size());
        circles.resize(circleCount);
        for (int i = 0; i < circleCount; ++i)
            circles[i] = given[i];
        createCircleEntities();
    }
    void selectCircle() override
    {
        // Without a state of 1 there is no circle to choose from, so the pick is ignored.
        if (state == 1)
            chooseNearest(pickPoint1);
    }

private:
    std::vector<SpCircle3> given;
};

// Scope guard for one reference: held() wraps the new object and the destructor calls unref(), so
// an ASSERT that leaves the test early still releases it. Don't copy a Held, since both copies
// would unref the same object.
template <class T> struct Held {
    T* p;
    explicit Held(T* o) : p(held(o)) { }
    ~Held() { p->unref(); }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

} // namespace

TEST(GtCirGeom, TinyAndFarCirclesAreDroppedAndCountFollowsTheList)
{
    Held<FixedCircles> tool(
        new FixedCircles({SpCircle3(SpCoord3(1, 0, 0), 2.0, kZ), SpCircle3(SpCoord3(0, 0, 0), 4e-7, kZ)}));
    tool->execute();
    EXPECT_EQ(tool->getState(), 1);
    EXPECT_EQ(tool->getCircleCount(), 1);
    // The raw values keep both circles although the count is 1, so the count is no bound for this
    // array.
    EXPECT_EQ(tool->circleValues().arraySize(), 2);
    ASSERT_EQ(circlesOf(tool).size(), 1u);
    EXPECT_DOUBLE_EQ(circlesOf(tool)[0]->circleData().cradius(), 2.0);
    // No pick point was set, so nothing is chosen even though a circle exists.
    EXPECT_EQ(tool->getResult(), -1);
    EXPECT_EQ(tool->isSucess(), 0);
}

// One circle fails by its distance from the origin (2e6), the other by its radius (1e-8), so both
// grounds for dropping are covered.
TEST(GtCirGeom, NoValidCircleLeavesStateZeroAndNoChoice)
{
    Held<FixedCircles> tool(
        new FixedCircles({SpCircle3(SpCoord3(2e6, 0, 0), 1.0, kZ), SpCircle3(SpCoord3(0, 0, 0), 1e-8, kZ)}));
    tool->execute();
    EXPECT_EQ(tool->getState(), 0);
    EXPECT_EQ(tool->getCircleCount(), 0);
    EXPECT_EQ(tool->circleList()->countItem(), 0);
    EXPECT_EQ(tool->getCircle(), nullptr);
}

TEST(GtCirGeom, EntitiesAreHeldWhileTheToolLives)
{
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    {
        SpCoord3 p(0, 1, 0), n = kZ;
        double r = 2.0;
        // The point, radius and normal go in by address. They are declared before the tool, so
        // they outlive it.
        Held<GtCirTanp> tool(new GtCirTanp(line, &p, &r, &n));
        // One reference is the test's own, the other the tool's. The second goes when the inner
        // scope ends.
        EXPECT_EQ(line->refCount(), 2);
    }
    EXPECT_EQ(line->refCount(), 1);
    line->unref();
}

TEST(GtCirTanp, CentresAreTheEntitysCrossingsWithTheRadiusCircle)
{
    struct Case {
        const char* name;
        double offset; // distance of the point from the line y = 0
        int state;
    };
    for (const Case c : {Case{"near line", 1.0, 1}, Case{"far line", 3.0, 2}}) {
        SCOPED_TRACE(c.name);
        Held<PmLine> line(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
        SpCoord3 p(0, c.offset, 0), n = kZ;
        double r = 2.0;
        Held<GtCirTanp> tool(new GtCirTanp(line, &p, &r, &n));
        tool->execute();
        EXPECT_EQ(tool->getState(), c.state);
        if (c.state != 1) {
            EXPECT_EQ(tool->circleList()->countItem(), 0);
            continue;
        }
        // Half the chord that the radius circle cuts from the line: sqrt(2 * 2 - 1 * 1) = sqrt(3).
        // In the far case the point is 3 away, more than the radius 2, so there is no crossing.
        const double x = std::sqrt(3.0);
        const auto centres = centresOf(tool);
        ASSERT_EQ(centres.size(), 2u);
        expectNear(centres[0], SpCoord3(-x, 0, 0));
        expectNear(centres[1], SpCoord3(x, 0, 0));
        for (PmCircle* circle : circlesOf(tool)) {
            EXPECT_NEAR(circle->circleData().corigin().distance(p), r, 1e-9);
        }
        // The pick at x = 3 is about 1.27 from the right centre and 4.73 from the left one.
        SpCoord3 pick(3, 0, 0);
        tool->setPickPoint(pick);
        auto* chosen = static_cast<PmCircle*>(tool->getCircle());
        ASSERT_NE(chosen, nullptr);
        expectNear(chosen->circleData().corigin(), SpCoord3(x, 0, 0));
        // A result of 0 means the chosen circle is not itself an entry of the list.
        EXPECT_EQ(tool->circleList()->current(chosen), 0) << "the choice is a copy";
    }
}

TEST(GtCirTanp, PointOffThePlaneIsMovedOntoIt)
{
    // The circle lies in z = 0; the point above it is used at its foot (0, 0, 0).
    Held<PmCircle> circle(new PmCircle(SpCoord3(0, 0, 0), 5.0, kZ));
    SpCoord3 p(0, 0, 7), n = kZ;
    double r = 5.0;
    Held<GtCirTanp> tool(new GtCirTanp(circle, &p, &r, &n));
    tool->execute();
    // Every point of the circle is 5 from the foot: the crossing set is the circle itself or
    // empty, never a centre off the plane.
    for (PmCircle* c : circlesOf(tool))
        EXPECT_NEAR(c->circleData().corigin().zcd(), 0.0, 1e-9);
}

TEST(GtCirTanp, ArcCountsAsItsFullCircle)
{
    // A quarter arc in the first quadrant; the radius circle about (-5, 0) crosses only the
    // arc's missing part.
    Held<PmArc> arc(new PmArc(SpCoord3(0, 0, 0), 5.0, kZ, 0.0, std::numbers::pi / 2));
    SpCoord3 p(-5, 0, 0), n = kZ;
    double r = 5.0;
    Held<GtCirTanp> tool(new GtCirTanp(arc, &p, &r, &n));
    tool->execute();
    ASSERT_EQ(tool->getState(), 1);
    const auto centres = centresOf(tool);
    ASSERT_EQ(centres.size(), 2u);
    // Both circles have radius 5 with centres 5 apart, so they cross midway at x = -2.5, where y =
    // sqrt(25 - 6.25) = 5 * sqrt(3) / 2.
    const double y = 5.0 * std::sqrt(3.0) / 2;
    expectNear(centres[0], SpCoord3(-2.5, -y, 0), 1e-7);
    expectNear(centres[1], SpCoord3(-2.5, y, 0), 1e-7);
}

TEST(GtCirTant, RadiusIsTheDistanceToTheEntity)
{
    {
        SCOPED_TRACE("line");
        Held<PmLine> line(new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)));
        SpCoord3 c(1, 3, 0), n = kZ;
        Held<GtCirTant> tool(new GtCirTant(line, &c, &n));
        tool->execute();
        ASSERT_EQ(tool->getState(), 1);
        ASSERT_EQ(circlesOf(tool).size(), 1u);
        EXPECT_NEAR(circlesOf(tool)[0]->circleData().cradius(), 3.0, 1e-9);
        expectNear(circlesOf(tool)[0]->circleData().corigin(), c);
    }
    {
        SCOPED_TRACE("circle: nearest and farthest foot");
        Held<PmCircle> circle(new PmCircle(SpCoord3(0, 0, 0), 5.0, kZ));
        SpCoord3 c(2, 0, 0), n = kZ;
        Held<GtCirTant> tool(new GtCirTant(circle, &c, &n));
        tool->execute();
        ASSERT_EQ(tool->getState(), 1);
        std::vector<double> radii;
        for (PmCircle* k : circlesOf(tool))
            radii.push_back(k->circleData().cradius());
        // Sorting keeps the test independent of the order in which the two circles are made.
        std::sort(radii.begin(), radii.end());
        ASSERT_EQ(radii.size(), 2u);
        EXPECT_NEAR(radii[0], 3.0, 1e-9);
        EXPECT_NEAR(radii[1], 7.0, 1e-9);
        // Both circles share the centre (2, 0), so distance to the centre can't separate them. The
        // pick is about 9 from it, which is 2 off the circle of radius 7 and 6 off that of radius
        // 3.
        SpCoord3 pick(-7, 0.1, 0);
        tool->setPickPoint(pick);
        auto* chosen = static_cast<PmCircle*>(tool->getCircle());
        ASSERT_NE(chosen, nullptr);
        EXPECT_NEAR(chosen->circleData().cradius(), 7.0, 1e-9);
    }
    {
        SCOPED_TRACE("point");
        // The height 9 must not count: in the plane the distance is sqrt(9 + 16) = 5, while in
        // space it would be about 10.3.
        Held<PmPoint> point(new PmPoint(SpCoord3(3, 4, 9)));
        SpCoord3 c(0, 0, 0), n = kZ;
        Held<GtCirTant> tool(new GtCirTant(point, &c, &n));
        tool->execute();
        ASSERT_EQ(tool->getState(), 1);
        EXPECT_NEAR(circlesOf(tool)[0]->circleData().cradius(), 5.0, 1e-9);
    }
}

// On the line the distance is 0, which gives no radius. At the circle's centre every point of the
// circle is equally near, so no single foot exists.
TEST(GtCirTant, DegenerateCentresFail)
{
    struct Case {
        const char* name;
        PmGeom* entity;
        SpCoord3 centre;
    };
    const Case cases[] = {
        {"centre on the line", new PmLine(SpCoord3(-10, 0, 0), SpCoord3(10, 0, 0)), SpCoord3(2, 0, 0)},
        {"centre at the circle's centre", new PmCircle(SpCoord3(1, 1, 0), 5.0, kZ), SpCoord3(1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds bare pointers. Each entity gets its owner here and is released at the
        // end of its own pass.
        Held<PmGeom> e(c.entity);
        SpCoord3 centre = c.centre, n = kZ;
        Held<GtCirTant> tool(new GtCirTant(e, &centre, &n));
        tool->execute();
        EXPECT_EQ(tool->getState(), 2);
        EXPECT_EQ(tool->circleList()->countItem(), 0);
        EXPECT_EQ(tool->getCircle(), nullptr);
    }
}

TEST(GtCirTang, CentresLieAcrossTheDirectionAndThePickChooses)
{
    // Direction along x: the centres lie on the line through the point along x, one to each
    // side.
    SpCoord3 point(1, 2, 0);
    double r = 3.0;
    SpAngle angle(0.0, 0);
    Held<GtCirTang> tool(new GtCirTang(&point, &r, &angle, SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), kZ));
    SpCoord3 pick(-5, 2, 0);
    // Here the pick is set before execute(), unlike the tests above, so the choice must work in
    // this order too.
    tool->setPickPoint(pick);
    tool->execute();
    ASSERT_EQ(tool->getState(), 1);
    for (PmCircle* c : circlesOf(tool)) {
        EXPECT_NEAR(c->circleData().corigin().distance(point), r, 1e-9);
        EXPECT_NEAR(c->circleData().corigin().ycd(), 2.0, 1e-9);
    }
    auto* chosen = static_cast<PmCircle*>(tool->getCircle());
    ASSERT_NE(chosen, nullptr);
    EXPECT_NEAR(chosen->circleData().cradius(), r, 1e-12);
    // The centres are at x = 1 - 3 = -2 and 1 + 3 = 4, and the pick at x = -5 is nearer the first.
    expectNear(chosen->circleData().corigin(), SpCoord3(-2, 2, 0));
    // Choosing one circle leaves both candidates in the list.
    EXPECT_EQ(centresOf(tool).size(), 2u);
}
