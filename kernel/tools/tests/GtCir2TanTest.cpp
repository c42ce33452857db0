/*
 * Checks circles of a given radius that touch two entities, comparing the results with plane
 * geometry worked out by hand at z = 0. A test builds two entities and a tool, runs execute(),
 * then reads getState() before it looks at circles: 1 goes with circles found, 0 with two points
 * too far apart, 2 with a construction that failed. Pick points steer which circle getCircle()
 * returns, and for parallel lines they are set before execute(). Reference counts are checked too,
 * so objects are held and released in pairs, by Pair or by hand. Later tests call the line
 * orienting, bisector, printing and lookup helpers directly.
 */
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCir2Tan.h"
#include "kernel/tools/tests/CircleFixtures.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Normal of the plane the entities lie in. Tests pass the address of a local copy, so this shared
// constant cannot be changed through the pointer.
const SpCoord3 kZ(0, 0, 1);

/// Holds the entities and the tool for one construction.
struct Pair {
    PmGeom* a;
    PmGeom* b;
    GtCir2Tan* tool;
    // Members are initialised in declaration order, so a and b are already held when the body
    // builds the tool from them.
    Pair(PmGeom* e1, PmGeom* e2, double r, GtCir2Tan* made = nullptr) : a(held(e1)), b(held(e2))
    {
        SpCoord3 n = kZ;
        // r and n end with this constructor while execute() runs later, so this relies on the tool
        // reading both values during construction.
        tool = held(made != nullptr ? made : new GtCir2Tan(a, b, &r, &n));
    }
    ~Pair()
    {
        // Runs at the end of the enclosing block, also when a failed ASSERT leaves the test early.
        // The tool goes first, while the entities it was built from are still held.
        tool->unref();
        a->unref();
        b->unref();
    }
};

// The result carries no reference taken here; the caller passes it to held() or calls ref()
// itself.
PmLine* line(double x1, double y1, double x2, double y2)
{
    return new PmLine(SpCoord3(x1, y1, 0), SpCoord3(x2, y2, 0));
}

} // namespace

// Centres lie on the perpendicular bisector x = 0. With the points 3 from the middle and radius 5
// the height is sqrt(25 - 9) = 4, giving (0, -4) and (0, 4); the order in the list is part of the
// check.
TEST(GtCir2Tan, TwoPointsGiveMirrorCirclesOnlyWhenNearerThanTwoRadii)
{
    {
        Pair run(new PmPoint(SpCoord3(-3, 0, 0)), new PmPoint(SpCoord3(3, 0, 0)), 5.0);
        run.tool->execute();
        ASSERT_EQ(run.tool->getState(), 1);
        const auto centres = centresOf(run.tool);
        ASSERT_EQ(centres.size(), 2u);
        expectNear(centres[0], SpCoord3(0, -4, 0));
        expectNear(centres[1], SpCoord3(0, 4, 0));
    }
    {
        // The points are 12 apart, more than the diameter 10, so no circle reaches both. That is
        // state 0 with an empty list and a null choice.
        Pair run(new PmPoint(SpCoord3(-6, 0, 0)), new PmPoint(SpCoord3(6, 0, 0)), 5.0);
        run.tool->execute();
        EXPECT_EQ(run.tool->getState(), 0);
        EXPECT_EQ(run.tool->circleList()->countItem(), 0);
        EXPECT_EQ(run.tool->getCircle(), nullptr);
    }
}

// Touching y = 0 with radius 2 puts the centre at y = 2 or y = -2. From y = 2 the point (0, 3) is
// 1 higher, so x = +-sqrt(4 - 1); from y = -2 it is 5 away and out of reach.
TEST(GtCir2Tan, PointAndLineCirclesPassThroughThePointAndTouchTheLine)
{
    Pair run(new PmPoint(SpCoord3(0, 3, 0)), line(-10, 0, 10, 0), 2.0);
    run.tool->execute();
    ASSERT_EQ(run.tool->getState(), 1);
    const auto centres = centresOf(run.tool);
    ASSERT_EQ(centres.size(), 2u);
    expectNear(centres[0], SpCoord3(-std::sqrt(3.0), 2, 0));
    expectNear(centres[1], SpCoord3(std::sqrt(3.0), 2, 0));
}

// With the point on the line the touching point is fixed, and one circle fits on each side.
// GtCir2Tan reports state 2 for this input, while GtCir2Tan2 takes a further vector naming the
// side: (0, 1, 0) asks for the centre (2, 1.5), (0, -1, 0) for (2, -1.5).
TEST(GtCir2Tan, PointOnTheLineFailsButTheVariantTouchesOnTheSideGiven)
{
    {
        Pair run(new PmPoint(SpCoord3(2, 0, 0)), line(-10, 0, 10, 0), 1.5);
        run.tool->execute();
        EXPECT_EQ(run.tool->getState(), 2);
    }
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        auto* p = held(new PmPoint(SpCoord3(2, 0, 0)));
        auto* l = held(line(-10, 0, 10, 0));
        double r = 1.5;
        SpCoord3 n = kZ, s(0, side, 0);
        auto* tool = held(new GtCir2Tan2(p, l, &r, &n, &s));
        tool->execute();
        ASSERT_EQ(tool->getState(), 1);
        const auto centres = centresOf(tool);
        ASSERT_FALSE(centres.empty());
        // Searches the whole list because the test fixes neither the number of circles nor the
        // position of the wanted one.
        const bool found = std::any_of(centres.begin(), centres.end(), [&](const SpCoord3& c) {
            return c.distance(SpCoord3(2, side * 1.5, 0)) < 1e-9;
        });
        EXPECT_TRUE(found) << "the circle touching the line at the point on the side";
        // Read while the tool is still alive: the one reference left is the test's own.
        EXPECT_EQ(p->refCount(), 1) << "the caller's point is released, not changed";
        expectNear(p->pointData(), SpCoord3(2, 0, 0), 0.0);
        tool->unref();
        p->unref();
        l->unref();
    }
}

// A circle between parallel lines fits only if their gap equals its diameter: gap 4 suits radius
// 2, gap 5 does not and gives state 2. The centre may then slide along the midline, so a pick is
// needed to fix it.
TEST(GtCir2Tan, ParallelLinesNeedExactlyTwoRadiiAndThePick)
{
    {
        Pair run(line(-10, 0, 10, 0), line(-10, 4, 10, 4), 2.0);
        SpCoord3 p1(3, 1, 0), p2(3, 4, 0);
        // Must come before execute(), since here the pick decides where the circles are and not
        // just which one is chosen.
        run.tool->setPickPoints(p1, p2);
        run.tool->execute();
        ASSERT_EQ(run.tool->getState(), 1);
        for (const SpCoord3& c : centresOf(run.tool)) {
            EXPECT_NEAR(c.ycd(), 2.0, 1e-9);
            // The circle passes through the first pick. From (3, 1) to the midline y = 2 the
            // height is 1, so the centre's x is 3 +- sqrt(4 - 1).
            EXPECT_NEAR(c.distance(p1), 2.0, 1e-9);
        }
    }
    {
        Pair run(line(-10, 0, 10, 0), line(-10, 5, 10, 5), 2.0);
        run.tool->execute();
        EXPECT_EQ(run.tool->getState(), 2);
    }
}

// The lines are the x and y axes, so radius 1 gives centres (+-1, +-1). Each pick lies on one half
// of its line, and the two halves bound the wanted corner: (-5, 0) with (0, 5) selects (-1, 1).
TEST(GtCir2Tan, CrossingLinesGiveFourCirclesAndThePicksChooseTheCorner)
{
    struct Case {
        SpCoord3 pick1, pick2, centre;
    };
    const Case cases[] = {
        {SpCoord3(5, 0, 0), SpCoord3(0, 5, 0), SpCoord3(1, 1, 0)},
        {SpCoord3(-5, 0, 0), SpCoord3(0, 5, 0), SpCoord3(-1, 1, 0)},
        {SpCoord3(-5, 0, 0), SpCoord3(0, -5, 0), SpCoord3(-1, -1, 0)},
        {SpCoord3(5, 0, 0), SpCoord3(0, -5, 0), SpCoord3(1, -1, 0)},
    };
    for (const Case& c : cases) {
        Pair run(line(-10, 0, 10, 0), line(0, -10, 0, 10), 1.0);
        run.tool->execute();
        ASSERT_EQ(run.tool->getState(), 1);
        EXPECT_EQ(run.tool->getCircleCount(), 4);
        // setPickPoints() takes variables it may exchange, so the constant case is copied first.
        // For crossing lines the picks may follow execute(), as the four circles do not depend on
        // them.
        SpCoord3 p1 = c.pick1, p2 = c.pick2;
        run.tool->setPickPoints(p1, p2);
        auto* chosen = static_cast<PmCircle*>(run.tool->getCircle());
        ASSERT_NE(chosen, nullptr);
        expectNear(chosen->circleData().corigin(), c.centre);
    }
}

// The circle has its lowest point at y = 1 and the line is y = 0. A centre at y = 1 that is 2 + 1
// = 3 from (0, 3) has x = +-sqrt(9 - 4).
TEST(GtCir2Tan, LineAndCircleCirclesTouchBoth)
{
    Pair run(new PmCircle(SpCoord3(0, 3, 0), 2.0, kZ), line(-10, 0, 10, 0), 1.0);
    run.tool->execute();
    ASSERT_EQ(run.tool->getState(), 1);
    for (const SpCoord3& c : centresOf(run.tool)) {
        EXPECT_NEAR(std::fabs(c.ycd()), 1.0, 1e-9);
        const double d = c.distance(SpCoord3(0, 3, 0));
        // Accepts touching from outside, at the sum of the radii 2 + 1 = 3, or from inside, at
        // their difference 1.
        EXPECT_NEAR(std::min(std::fabs(d - 3.0), std::fabs(d - 1.0)), 0.0, 1e-9);
    }
    // After the exchange (line first in kind order) the caller's picks are exchanged once.
    SpCoord3 p1(0, 7, 0), p2(4, 0, 0);
    run.tool->setPickPoints(p1, p2);
    expectNear(p1, SpCoord3(4, 0, 0), 0.0);
    // Passes the picks as the first call left them. Another exchange would put (0, 7, 0) back into
    // p1.
    run.tool->setPickPoints(p1, p2);
    expectNear(p1, SpCoord3(4, 0, 0), 0.0);
}

// The ellipse reaches up to y = 2 and the line is at y = 3.5. A centre at (0, 2.5) would be only
// 0.5 from the ellipse, so the centres lie off to the left and right, hence at least two.
TEST(GtCir2Tan, EllipseIsWorkedOnAsAHeldCurve)
{
    auto* ellipse = held(new PmEllipse(SpCoord3(0, 0, 0), 4.0, 2.0, 0.0, kZ));
    auto* l = held(line(-10, 3.5, 10, 3.5));
    double r = 1.0;
    SpCoord3 n = kZ;
    auto* tool = held(new GtCir2Tan(l, ellipse, &r, &n));
    tool->execute();
    EXPECT_EQ(ellipse->refCount(), 1) << "the tool released the ellipse it replaced";
    ASSERT_EQ(tool->getState(), 1);
    // Every centre lies 1 below y = 3.5 and 1 from the ellipse, within the curve offsets'
    // tolerance.
    const auto centres = centresOf(tool);
    EXPECT_GE(centres.size(), 2u);
    for (const SpCoord3& c : centres) {
        EXPECT_NEAR(c.ycd(), 2.5, 1e-9);
        double nearest = 1e9;
        // Finds the distance to the ellipse by sampling its outline. Neighbouring samples are at
        // most about 4 * 2 * pi / 20000 = 0.0013 apart, well below the 0.02 allowed.
        for (int i = 0; i < 20000; ++i) {
            const double t = 2 * 3.141592653589793 * i / 20000;
            nearest = std::min(nearest, c.distance(SpCoord3(4 * std::cos(t), 2 * std::sin(t), 0)));
        }
        EXPECT_NEAR(nearest, 1.0, 0.02);
    }
    tool->unref();
    ellipse->unref();
    l->unref();
}

namespace {

// out[0] and out[1] receive the two segments with their final directions. In the first case the
// pick (4, 1) is nearer (5, 0) than (-5, 0), so that segment is turned round to start at (5, 0).
TEST(GtCir2Tan, OrientTwoLinesStartsAtThePickedEndsWhenCrossingElseAlignsTheSecond)
{
    struct Case {
        PmLine* a;
        PmLine* b;
        SpCoord3 pick1, pick2;
        SpLine3 want0, want1;
        int result;
    };
    const SpCoord3 o(0, 0, 0);
    Case cases[] = {
        // Crossing at the origin: each segment starts at the end nearer its pick point.
        {line(-5, 0, 5, 0), line(0, -5, 0, 5), SpCoord3(4, 1, 0), SpCoord3(1, -4, 0),
         SpLine3(SpCoord3(5, 0, 0), SpCoord3(-5, 0, 0)), SpLine3(SpCoord3(0, -5, 0), SpCoord3(0, 5, 0)), 1},
        // Parallel, opposite directions: the second is reversed, picks ignored.
        {line(0, 0, 10, 0), line(10, 3, 0, 3), SpCoord3(10, 0, 0), SpCoord3(10, 3, 0),
         SpLine3(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)), SpLine3(SpCoord3(0, 3, 0), SpCoord3(10, 3, 0)), 1},
        // Parallel, same direction: both unchanged.
        {line(0, 0, 10, 0), line(0, 3, 10, 3), o, o, SpLine3(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)),
         SpLine3(SpCoord3(0, 3, 0), SpCoord3(10, 3, 0)), 1},
        // A degenerate second line is not a valid output.
        {line(0, 0, 10, 0), line(2, 3, 2, 3), o, o, SpLine3(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)),
         SpLine3(SpCoord3(2, 3, 0), SpCoord3(2, 3, 0)), 0},
    };
    for (Case& c : cases) {
        // The table creates the lines without holding them. The reference taken here is given up
        // at the end of the pass, so two cases should not share a line.
        c.a->ref();
        c.b->ref();
        SpLine3 out[2];
        EXPECT_EQ(orientTwoLines(c.a, c.b, c.pick1, c.pick2, out), c.result);
        // Compared for result 0 as well: the degenerate second line is still written out.
        EXPECT_EQ(out[0] == c.want0, 1);
        EXPECT_EQ(out[1] == c.want1, 1);
        c.a->unref();
        c.b->unref();
    }
}

} // namespace

namespace {

// printEntity() writes to standard output, so it is captured around the two calls. A supported
// kind prints its label and name; the ellipse prints only the message with its type number.
TEST(GtCir2Tan, PrintEntityNamesTheKindOrSaysItIsNotSupported)
{
    PmGeom* l = held(line(0, 0, 1, 0));
    PmGeom* e = held(new PmEllipse(SpCoord3(0, 0, 0), 2.0, 1.0, 0.0, kZ));
    testing::internal::CaptureStdout();
    GtCir2Tan::printEntity("first", l);
    GtCir2Tan::printEntity("second", e);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(out.rfind(" ------- first Type is LINE ------- \n", 0), 0u) << out;
    EXPECT_NE(out.find("....Sorry NotSupported GEOM_TYPE:4\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("second"), std::string::npos) << out;
    l->unref();
    e->unref();
}

} // namespace

namespace {

// The circle centred at (1, -1) touches the x axis at (1, 0) and the y axis at (0, -1), which is
// how the two points identify it.
TEST(GtCir2Tan, CircleByCrossingsPicksTheCircleTouchingBothLinesAtThePoints)
{
    // Two crossing lines and radius 1: four circles, one per quadrant.
    Pair pair(line(-5, 0, 5, 0), line(0, -5, 0, 5), 1.0);
    pair.tool->execute();
    ASSERT_EQ(pair.tool->getState(), 1);
    ASSERT_EQ(pair.tool->circleList()->itemCount(), 4);
    PmObject* c = pair.tool->getCircleByCrossings(SpCoord3(1, 0, 0), SpCoord3(0, -1, 0));
    ASSERT_NE(c, nullptr);
    const SpCoord3 centre = static_cast<PmCircle*>(c)->circleData().corigin();
    EXPECT_EQ(centre == SpCoord3(1, -1, 0), 1);
    // No circle of radius 1 here touches the x axis at (2, 0), so one matching point is not enough
    // and the result is null.
    EXPECT_EQ(pair.tool->getCircleByCrossings(SpCoord3(2, 0, 0), SpCoord3(0, -1, 0)), nullptr);
}

} // namespace

namespace {

TEST(GtCir2Tan, BisectorRunsThroughThePickedCornerOrBetweenParallelSegments)
{
    struct Case {
        SpLine3 a, b;
        // The picks choose the corner to bisect. from and to are dropped at right angles onto the
        // axis, and their feet become the start and end of the result.
        SpCoord3 pick1, pick2, from, to;
        SpLine3 want;
        int result;
    };
    const Case cases[] = {
        // Crossing at the origin, first quadrant picked: the axis is the diagonal y = x.
        {SpLine3(SpCoord3(5, 0, 0), SpCoord3(-5, 0, 0)), SpLine3(SpCoord3(0, -5, 0), SpCoord3(0, 5, 0)),
         SpCoord3(4, 0, 0), SpCoord3(0, 4, 0), SpCoord3(10, 0, 0), SpCoord3(0, -2, 0),
         SpLine3(SpCoord3(5, 5, 0), SpCoord3(-1, -1, 0)), 1},
        // Crossing at (2, 1), the corner below and left of it picked.
        {SpLine3(SpCoord3(-3, 1, 0), SpCoord3(7, 1, 0)), SpLine3(SpCoord3(2, -4, 0), SpCoord3(2, 6, 0)),
         SpCoord3(0, 1, 0), SpCoord3(2, -1, 0), SpCoord3(0, 1, 0), SpCoord3(4, 4, 0),
         SpLine3(SpCoord3(1, 0, 0), SpCoord3(4.5, 3.5, 0)), 1},
        // The same lines with the corner below and right: the other diagonal.
        {SpLine3(SpCoord3(-3, 1, 0), SpCoord3(7, 1, 0)), SpLine3(SpCoord3(2, -4, 0), SpCoord3(2, 6, 0)),
         SpCoord3(5, 1, 0), SpCoord3(2, -3, 0), SpCoord3(0, 1, 0), SpCoord3(4, 4, 0),
         SpLine3(SpCoord3(1, 2, 0), SpCoord3(1.5, 1.5, 0)), 1},
        // Parallel: the midline from the midpoint of the starts to that of the ends.
        {SpLine3(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)), SpLine3(SpCoord3(0, 4, 0), SpCoord3(10, 4, 0)),
         SpCoord3(0, 0, 0), SpCoord3(0, 4, 0), SpCoord3(3, 7, 0), SpCoord3(8, -1, 0),
         SpLine3(SpCoord3(3, 2, 0), SpCoord3(8, 2, 0)), 1},
        // Both further points with the same foot: no valid line.
        {SpLine3(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)), SpLine3(SpCoord3(0, 4, 0), SpCoord3(10, 4, 0)),
         SpCoord3(0, 0, 0), SpCoord3(0, 4, 0), SpCoord3(3, 7, 0), SpCoord3(3, -1, 0),
         SpLine3(SpCoord3(3, 2, 0), SpCoord3(3, 2, 0)), 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(k++);
        const SpLine3 segments[2] = {c.a, c.b};
        SpLine3 out;
        // Second case: the axis through (2, 1) is y = x - 1, so (0, 1) drops to (1, 0) and (4, 4)
        // to (4.5, 3.5). The end points are checked for result 0 too, where both are the same
        // foot.
        EXPECT_EQ(bisectorOfTwoSegments(segments, c.pick1, c.pick2, c.from, c.to, out), c.result);
        expectNear(out.cstart(), c.want.cstart());
        expectNear(out.cend(), c.want.cend());
    }
}

} // namespace
