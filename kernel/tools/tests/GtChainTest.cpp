/*
 * Runs the chain element and the chain builder on small plane figures whose joints can be worked
 * out by hand. An element pairs a curve with a sense, and the builder starts from one curve and
 * joins curves of a rest list wherever end points meet. Each test builds its curves, lists the
 * rest, runs the chain, then reads back order, senses and loop state. Whatever a test creates it
 * holds by one reference, which it must give back at its end.
 */
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChain.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

PmLine* line(double x0, double y0, double x1, double y1)
{
    return held(new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
}

/// A held list of the curves (the list holds its own references).
PmList* listOf(const std::vector<PmGeom*>& curves)
{
    auto* list = held(new PmList());
    for (PmGeom* c : curves)
        list->appendLast(c);
    return list;
}

// Gives back one reference per object, so an object must appear once for each time the test held
// it.
void releaseAll(const std::vector<PmObject*>& objects)
{
    for (PmObject* o : objects)
        o->unref();
}

void expectPoint(const SpCoord3& p, double x, double y)
{
    EXPECT_NEAR(p.xcd(), x, 1e-12);
    EXPECT_NEAR(p.ycd(), y, 1e-12);
}

} // namespace

// The sense belongs to the element, not to the curve: replacing the curve of a reversed element
// leaves it reversed.
TEST(GtChainElement, DirectionSetsTheChainPointsAndSurvivesANewCurve)
{
    PmLine* a = line(0, 0, 1, 0);
    PmLine* b = line(5, 5, 6, 7);
    auto* e = held(new GtChainElement(a));
    EXPECT_EQ(e->direction(), 1);
    expectPoint(e->chainStartPoint(), 0, 0);
    expectPoint(e->chainEndPoint(), 1, 0);
    e->reverse();
    EXPECT_EQ(e->direction(), -1);
    expectPoint(e->chainStartPoint(), 1, 0);
    expectPoint(e->chainEndPoint(), 0, 0);
    e->setGeometry(b);
    EXPECT_EQ(e->direction(), -1);
    // With direction -1 the chain runs from the new line's end (6, 7) to its start (5, 5).
    expectPoint(e->chainStartPoint(), 6, 7);
    expectPoint(e->chainEndPoint(), 5, 5);
    // The new curve is held by the test and the element; the replaced one is back to the test's
    // reference alone.
    EXPECT_EQ(b->refCount(), 2);
    EXPECT_EQ(a->refCount(), 1);

    testing::internal::CaptureStdout();
    e->print();
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only there, so this checks that the output
    // begins with the direction line.
    EXPECT_EQ(out.rfind("方向 : 逆方向\n", 0), 0u) << out;
    EXPECT_NE(out.find("チェイン開始点 \n(6.000000,7.000000,0.000000)\n"), std::string::npos);
    releaseAll({e, a, b});
}

TEST(GtChainElement, ClosedCurveStartsAndEndsAtItsFirstPointBothWays)
{
    auto* c = held(new PmCircle(SpCoord3(0, 0, 0), 2.0, SpCoord3(0, 0, 1)));
    auto* e = held(new GtLoopElement(c));
    for (int d : {1, -1}) {
        e->setDirection(d);
        EXPECT_TRUE(e->chainStartPoint() == e->chainEndPoint());
        EXPECT_TRUE(e->chainStartPoint() == c->startP());
    }
    releaseAll({e, c});
}

TEST(GtChainElement, LoopElementDirectionsFollowTheSense)
{
    PmLine* a = line(0, 0, 2, 0);
    auto* e = held(new GtLoopElement(a));
    SpCoord3 v;
    // The vector points out of the curve at the chain's end, so reversing moves it to the other
    // end and flips its sign.
    e->endDirection(v);
    EXPECT_GT(v.xcd(), 0.5); // out of the line at (2,0)
    e->reverse();
    e->endDirection(v);
    EXPECT_LT(v.xcd(), -0.5); // out of the line at (0,0)
    releaseAll({e, a});
}

namespace {

// Borrows the chain and its elements without references; the pointers are good only while the test
// holds the chain.
struct ChainRun {
    GtChain* chain;
    std::vector<GtChainElement*> elements() const { return pmListItems<GtChainElement>(chain->getChainList()); }
};

} // namespace

TEST(GtChain, OpenPolylineFromItsMiddleComesOutInPathOrder)
{
    // Path (0,0) -> (1,0) -> (1,1) -> (2,1); the first line runs against the path.
    PmLine* first = line(1, 0, 0, 0);
    PmLine* middle = line(1, 0, 1, 1);
    PmLine* last = line(1, 1, 2, 1);
    // Listed against the path order, so the expected order can't come from the list. The chain has
    // to grow at both ends of the middle line.
    PmList* rest = listOf({last, first});
    auto* chain = held(new GtChain(rest, middle, 0, 0));
    EXPECT_EQ(chain->chainAll(), 1);
    EXPECT_EQ(chain->getStatus(), 1);
    const std::vector<GtChainElement*> e = ChainRun{chain}.elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->geometry(), first);
    EXPECT_EQ(e[1]->geometry(), middle);
    EXPECT_EQ(e[2]->geometry(), last);
    // The first line is stored from (1, 0) to (0, 0), so it must be reversed for the chain to
    // start at (0, 0).
    EXPECT_EQ(e[0]->direction(), -1);
    EXPECT_EQ(e[1]->direction(), 1);
    EXPECT_EQ(e[2]->direction(), 1);
    expectPoint(e[0]->chainStartPoint(), 0, 0);
    expectPoint(e[2]->chainEndPoint(), 2, 1);
    EXPECT_EQ(chain->isLoop(), 0);
    EXPECT_EQ(rest->itemCount(), 2); // the caller's list stays
    // The builder uses up a list of its own: this one is empty while the caller's still counts 2.
    EXPECT_EQ(chain->getRestCurves()->itemCount(), 0);
    EXPECT_EQ(chain->boundReached(), 0);
    releaseAll({chain, rest, first, middle, last});
}

TEST(GtChain, TriangleClosesAndTheStartCurveInTheRestIsMetAgain)
{
    PmLine* a = line(0, 0, 1, 0);
    PmLine* b = line(1, 0, 0, 1);
    PmLine* c = line(0, 0, 0, 1); // against the path
    PmList* rest = listOf({c, b});
    auto* chain = held(new GtChain(rest, a, 0, 0));
    EXPECT_EQ(chain->chainAll(), 1);
    EXPECT_EQ(chain->getChainList()->itemCount(), 3);
    EXPECT_EQ(chain->isLoop(), 1);

    // With the start line also in the rest, it is joined a second time at (0, 0). The four
    // elements then end apart, one end at (0, 0) and the other at (1, 0), so this is no loop.
    PmList* withStart = listOf({c, b, a});
    auto* again = held(new GtChain(withStart, a, 0, 0));
    again->chainAll();
    EXPECT_EQ(again->getChainList()->itemCount(), 4);
    EXPECT_EQ(again->isLoop(), 0);
    releaseAll({chain, again, rest, withStart, a, b, c});
}

TEST(GtChain, BranchInStopModeWaitsForTheCallersChoice)
{
    PmLine* a = line(0, 0, 1, 0);
    PmLine* up = line(1, 0, 1, 1);
    PmLine* down = line(1, -1, 1, 0);
    PmLine* stray = line(5, 5, 6, 6);
    PmLine* further = line(1, 1, 2, 1);
    PmList* rest = listOf({up, down, stray, further});
    auto* chain = held(new GtChain(rest, a, 1, 0));
    // Two curves meet the chain's end (1, 0), one by its start and one by its end, so the run
    // stops with 2 instead of choosing.
    EXPECT_EQ(chain->chainAll(), 2);
    EXPECT_EQ(chain->getStatus(), 2);
    PmList* choices = held(chain->candidateList());
    const std::vector<PmGeom*> c = pmListItems<PmGeom>(choices);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], up);
    EXPECT_EQ(c[1], down);
    // A curve that is not a candidate is refused and sets the status to 0, yet the choice stays
    // open for the next call.
    EXPECT_EQ(chain->continueWith(stray), 0);
    EXPECT_EQ(chain->getStatus(), 0);
    // After the choice the chain runs on by itself: at (1, 1) only one curve fits, which makes
    // three elements.
    EXPECT_EQ(chain->continueWith(up), 1);
    const std::vector<GtChainElement*> e = ChainRun{chain}.elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2]->geometry(), further);
    releaseAll({choices, chain, rest, a, up, down, stray, further});
}

TEST(GtChain, OtherModesTakeTheFirstOrOnlyATangentCurve)
{
    PmLine* a = line(0, 0, 1, 0);
    PmLine* corner = line(1, 0, 1, 1);
    PmLine* straight = line(2, 0, 1, 0); // continues a straight, run backwards
    // The corner comes first in the list, so mode 0 takes it, while mode 2 must pass over it to
    // reach the straight line.
    PmList* rest = listOf({corner, straight});
    auto* first = held(new GtChain(rest, a, 0, 0));
    first->chainAll();
    EXPECT_EQ(ChainRun{first}.elements().back()->geometry(), corner);
    auto* tangent = held(new GtChain(rest, a, 2, 0));
    tangent->chainAll();
    ASSERT_EQ(ChainRun{tangent}.elements().size(), 2u);
    EXPECT_EQ(ChainRun{tangent}.elements().back()->geometry(), straight);
    EXPECT_EQ(ChainRun{tangent}.elements().back()->direction(), -1);

    PmList* cornerOnly = listOf({corner});
    auto* stops = held(new GtChain(cornerOnly, a, 2, 0));
    stops->chainAll();
    // A right angle is no tangent joint, so the start curve stays alone.
    EXPECT_EQ(stops->getChainList()->itemCount(), 1);
    releaseAll({first, tangent, stops, rest, cornerOnly, a, corner, straight});
}

TEST(GtChain, EndPointsMeetWithinThePointTolerance)
{
    struct Case {
        SpCoord3 offset;
        int joined;
    };
    // The tolerance is bracketed: a gap of about 1.7e-7 (1e-7 on each axis) joins, and one of 2e-6
    // does not.
    for (const Case& k : {Case{{1e-7, 1e-7, 1e-7}, 1}, Case{{2e-6, 0, 0}, 0}}) {
        PmLine* a = line(0, 0, 1, 0);
        auto* b = held(new PmLine(SpCoord3(1, 0, 0) + k.offset, SpCoord3(1, 1, 0)));
        PmList* rest = listOf({b});
        auto* chain = held(new GtChain(rest, a, 0, 0));
        chain->chainAll();
        EXPECT_EQ(chain->getChainList()->itemCount(), 1 + k.joined);
        releaseAll({chain, rest, a, b});
    }
}

TEST(GtChain, IdFilterKeepsOtherKindsOut)
{
    PmLine* a = line(1, 0, 0, 0);
    // With angles taken from the x axis, the arc starts at (0, 0), just where the start line ends,
    // so only the id filter can keep it out.
    auto* arc = held(new PmArc(SpCoord3(0, 1, 0), 1.0, SpCoord3(0, 0, 1), -std::numbers::pi / 2, 0));
    PmLine* b = line(1, 0, 2, 0);
    PmList* rest = listOf({arc, b});
    auto* chain = held(new GtChain(rest, a, 0, 0));
    chain->addGeometryId(a->geometryId());
    chain->chainAll();
    const std::vector<GtChainElement*> e = ChainRun{chain}.elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->geometry(), b); // joined at the start curve's start; the arc never
    releaseAll({chain, rest, a, arc, b});
}

TEST(GtChain, ClosedStartCurveIsAChainOfItself)
{
    auto* c = held(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    // The line starts on the circle's own start point, so it would fit by position; a closed start
    // curve still takes no neighbour.
    PmLine* touching = held(new PmLine(c->startP(), SpCoord3(5, 0, 0)));
    PmList* rest = listOf({touching});
    auto* chain = held(new GtChain(rest, c, 0, 0));
    EXPECT_EQ(chain->chainAll(), 1);
    EXPECT_EQ(chain->getChainList()->itemCount(), 1);
    EXPECT_EQ(chain->isLoop(), 1);
    releaseAll({chain, rest, c, touching});
}
