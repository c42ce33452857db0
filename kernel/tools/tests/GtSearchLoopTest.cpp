/*
 * Loop searches run over small sets of curves in the plane, and the loops they return are checked
 * curve by curve. A test fills a Curves, passes its list with a loop size and a tolerance of 1e-6
 * to a search object, and releases that object before the Curves goes out of scope. GtSearchLoopS
 * and GtSearchLoop grow loops from a given start curve, while GtSearchLoopM takes none and
 * collects loops from the whole list. Status 1 means a loop was found, 0 none, and -2 a cancelled
 * run. The cancel flag is reached through static calls, so the test that raises it must also reset
 * it.
 */
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtSearchLoop.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <set>
#include <vector>

namespace {

/// Held curves and a held list of them, released together.
struct Curves {
    // Same order as the list, so a test can name a curve by index: after square(), items[3] is the
    // side from (0,1) to (0,0).
    std::vector<PmGeom*> items;
    PmList* list = held(new PmList());

    // The returned pointer is borrowed: the reference taken here is given back in the destructor,
    // so callers must not release the curve themselves.
    PmGeom* add(PmGeom* g)
    {
        items.push_back(held(g));
        list->appendLast(g);
        return g;
    }
    PmGeom* line(double x0, double y0, double x1, double y1)
    {
        return add(new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
    }
    ~Curves()
    {
        // The list can go first because items still holds a reference to each curve, which keeps
        // the pointers in the loop below valid.
        list->unref();
        for (PmGeom* g : items)
            g->unref();
    }
};

/// The unit square's sides, walked counter-clockwise from (0,0); the third runs backwards.
void square(Curves& c)
{
    c.line(0, 0, 1, 0);
    c.line(1, 0, 1, 1);
    c.line(0, 1, 1, 1);
    c.line(0, 1, 0, 0);
}

// A set drops order and direction, so comparisons made with it only ask which curves take part in
// the loop.
std::set<PmGeom*> curvesOf(PmList* loop)
{
    std::set<PmGeom*> out;
    for (GtLoopElement* e : pmListItems<GtLoopElement>(loop))
        out.insert(e->geometry());
    return out;
}

/// Raises the cancel flag once the search has asked for this curve's box a given number of
/// times, so the cancel falls inside the walk.
class CancellingLine : public PmLine {
public:
    CancellingLine(const SpCoord3& a, const SpCoord3& b, int after) : PmLine(a, b), left(after) { }
    int getBoundary(SpBox& box) override
    {
        // Testing for equality raises the flag on one call only: with 40 the fortieth call stops
        // the search, and later calls count on below zero. The box is still computed as usual, so
        // the caller sees a normal answer.
        if (--left == 0)
            PmInterrupt::Stop();
        return PmLine::getBoundary(box);
    }
    int left;
};

} // namespace

TEST(GtSearchLoopS, SquareIsWalkedInOrderWithItsDirections)
{
    Curves c;
    square(c);
    auto* s = held(new GtSearchLoopS(c.list, c.items[0], 4, 1e-6));
    EXPECT_EQ(s->search(), 1);
    const std::vector<GtLoopElement*> e = pmListItems<GtLoopElement>(s->getLoop());
    ASSERT_EQ(e.size(), 4u);
    // The walk crosses the third side from (1,1) to (0,1), against its stored direction, hence the
    // -1.
    const std::vector<int> directions = {1, 1, -1, 1};
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i]->geometry(), c.items[i]);
        EXPECT_EQ(e[i]->direction(), directions[i]);
    }
    EXPECT_EQ(s->boundReached(), 0);
    s->unref();
}

TEST(GtSearchLoopS, TableOfLoopSearches)
{
    struct Case {
        const char* name;
        int loopSize;
        int expected;
    };
    // With three curves the walk from (0,0) gets no further than (0,1), so the square stays open.
    // Sizes 1 and 7 also give 0, although the curves do contain a loop.
    for (const Case& k : {Case{"square of four", 4, 1}, Case{"square needs four", 3, 0}, Case{"too small", 1, 0},
                          Case{"too large", 7, 0}}) {
        Curves c;
        square(c);
        auto* s = held(new GtSearchLoopS(c.list, c.items[0], k.loopSize, 1e-6));
        EXPECT_EQ(s->search(), k.expected) << k.name;
        s->unref();
    }
}

TEST(GtSearchLoopS, LensOfTwoArcsIsALoopOfTwo)
{
    Curves c;
    const double pi = std::numbers::pi;
    // Two arcs of radius 1 through (0,0) and (0,1).
    const double h = std::sqrt(0.75);
    // h is cos(pi/6), so at -pi/6 the arc is at (-h + h, 0.5 - 0.5) = (0,0) and at pi/6 at (0,1).
    // The second arc returns from (0,1) to (0,0), and the two meet at real corners.
    PmGeom* right = c.add(new PmArc(SpCoord3(-h, 0.5, 0), 1.0, SpCoord3(0, 0, 1), -pi / 6, pi / 6));
    c.add(new PmArc(SpCoord3(h, 0.5, 0), 1.0, SpCoord3(0, 0, 1), 5 * pi / 6, 7 * pi / 6));
    auto* s = held(new GtSearchLoopS(c.list, right, 2, 1e-6));
    EXPECT_EQ(s->search(), 1);
    EXPECT_EQ(s->getLoop()->itemCount(), 2);
    s->unref();
}

TEST(GtSearchLoopS, StraightContinuationsReversalsAndNearMissesNeverJoin)
{
    Curves c;
    PmGeom* start = c.line(0, 0, 1, 0);
    c.line(1, 0, 2, 0);                                                         // straight on
    c.line(1, 0, 0.5, 0);                                                       // straight back
    // Each coordinate is off by only 0.9e-6, under the tolerance, but the distance is 0.9e-6 *
    // sqrt(3). Comparing axis by axis would accept this curve and complete a loop of four with the
    // two lines below.
    c.add(new PmLine(SpCoord3(1 + 0.9e-6, 0.9e-6, 0.9e-6), SpCoord3(1, 1, 0))); // 1.6e-6 off
    c.line(1, 1, 0, 1);
    c.line(0, 1, 0, 0);
    auto* s = held(new GtSearchLoopS(c.list, start, 4, 1e-6));
    EXPECT_EQ(s->search(), 0);
    s->unref();
}

TEST(GtSearchLoopS, ClosedStartCurveIsNoLoop)
{
    Curves c;
    PmGeom* circle = c.add(new PmCircle(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1)));
    c.line(1, 0, 2, 0);
    auto* s = held(new GtSearchLoopS(c.list, circle, 2, 1e-6));
    EXPECT_EQ(s->search(), 0);
    s->unref();
}

TEST(GtSearchLoopS, DeadEndIsBackedOutOf)
{
    Curves c;
    PmGeom* start = c.line(0, 0, 1, 0);
    c.line(1, 0, 1, -1); // first candidate: a turn into nowhere
    c.line(1, 0, 1, 1);
    c.line(1, 1, 0, 1);
    c.line(0, 1, 0, 0);
    auto* s = held(new GtSearchLoopS(c.list, start, 4, 1e-6));
    EXPECT_EQ(s->search(), 1);
    // The spur comes before the right-hand side in the list, so the walk may enter it, but it must
    // be taken off the chain again when the walk backs out.
    EXPECT_EQ(curvesOf(s->getLoop()).count(c.items[1]), 0u);
    s->unref();
}

TEST(GtSearchLoop, DiagonalStartGivesBothTrianglesOnePerPass)
{
    Curves c;
    square(c);
    PmGeom* diagonal = c.line(0, 0, 1, 1);
    auto* s = held(new GtSearchLoop(c.list, diagonal, 3, 1e-6));
    EXPECT_EQ(s->search(), 1);
    const std::vector<PmList*> loops = pmListItems<PmList>(s->getLoops());
    ASSERT_EQ(loops.size(), 2u);
    // The one search() call fills both loops. At (1,1) the diagonal meets items[1] and items[2],
    // and the loops come in that order.
    EXPECT_EQ(curvesOf(loops[0]), (std::set<PmGeom*>{diagonal, c.items[1], c.items[0]}));
    EXPECT_EQ(curvesOf(loops[1]), (std::set<PmGeom*>{diagonal, c.items[2], c.items[3]}));
    s->unref();
}

TEST(GtSearchLoopM, EveryLoopIsKeptOnce)
{
    struct Case {
        const char* name;
        bool diagonal;
        int loopSize;
        std::size_t loops;
    };
    // Without a start curve, a triangle can be reached from any of its three sides, yet it has to
    // be listed once. The outer square is not counted beside the triangles because it has four
    // sides, not three.
    for (const Case& k :
         {Case{"square", false, 4, 1}, Case{"two triangles", true, 3, 2}, Case{"size out of range", true, 7, 0}}) {
        Curves c;
        square(c);
        if (k.diagonal)
            c.line(0, 0, 1, 1);
        auto* m = held(new GtSearchLoopM(c.list, k.loopSize, 1e-6));
        EXPECT_EQ(m->search(), k.loops > 0 ? 1 : 0) << k.name;
        EXPECT_EQ(pmListItems<PmList>(m->getLoops()).size(), k.loops) << k.name;
        m->unref();
    }
}

TEST(GtSearchLoopM, GridOfUnitCellsGivesEverySquareOnce)
{
    Curves c;
    constexpr int n = 20;
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x < n; ++x)
            c.line(x, y, x + 1, y);
    }
    for (int x = 0; x <= n; ++x) {
        for (int y = 0; y < n; ++y)
            c.line(x, y, x, y + 1);
    }
    // 21 rows of 20 horizontal edges and 21 columns of 20 vertical ones: 420 + 420.
    ASSERT_EQ(c.items.size(), 840u);
    auto* m = held(new GtSearchLoopM(c.list, 4, 1e-6));
    EXPECT_EQ(m->search(), 1);
    // Lower left corners identify the cells. The coordinates are small whole numbers, exact as
    // doubles, so they can serve as keys; 400 loops with 400 different corners means no cell came
    // twice.
    std::set<std::pair<double, double>> cells;
    const std::vector<PmList*> loops = pmListItems<PmList>(m->getLoops());
    for (PmList* loop : loops) {
        ASSERT_EQ(loop->itemCount(), 4);
        double minX = 1e9;
        double minY = 1e9;
        double maxX = -1e9;
        double maxY = -1e9;
        for (GtLoopElement* e : pmListItems<GtLoopElement>(loop)) {
            for (const SpCoord3& p : {e->chainStartPoint(), e->chainEndPoint()}) {
                minX = std::min(minX, p.xcd());
                minY = std::min(minY, p.ycd());
                maxX = std::max(maxX, p.xcd());
                maxY = std::max(maxY, p.ycd());
            }
        }
        EXPECT_EQ(maxX - minX, 1.0);
        EXPECT_EQ(maxY - minY, 1.0);
        cells.insert({minX, minY});
    }
    EXPECT_EQ(loops.size(), 400u);
    EXPECT_EQ(cells.size(), 400u);
    m->unref();
}

TEST(GtSearchLoopM, CancelDuringTheWalkKeepsTheLoopsFound)
{
    // A flag left raised earlier would end this search too soon. It is lowered again right after
    // search(), before the checks, so it cannot leak into later tests.
    PmInterrupt::Reset();
    Curves c;
    square(c);
    c.line(0, 0, 1, 1);
    // Two more squares to the right; the last curve raises the cancel once asked often enough.
    c.line(1, 0, 2, 0);
    c.line(2, 0, 2, 1);
    c.line(2, 1, 1, 1);
    // This line touches none of the others and can join no loop; it matters only through the box
    // requests it counts.
    c.add(new CancellingLine(SpCoord3(5, 5, 0), SpCoord3(6, 6, 0), 40));
    auto* m = held(new GtSearchLoopM(c.list, 3, 1e-6));
    const int status = m->search();
    PmInterrupt::Reset();
    EXPECT_EQ(status, -2);
    EXPECT_GE(m->getLoops()->itemCount(), 1);
    m->unref();
}

TEST(GtSearchLoopS, BackwardStartAndClosingLookupWorkAtTheStartCurvesChainStart)
{
    Curves c;
    square(c);
    PmGeom* extra = c.line(5, 5, 6, 5);
    auto* s = held(new GtSearchLoopS(c.list, c.items[0], 4, 1e-6));
    // Backward from (0,0) only the fourth side meets the start side; it is entered at its end.
    ASSERT_EQ(s->startBackward(), 1);
    const std::vector<GtLoopElement*> found = pmListItems<GtLoopElement>(s->candidateElements());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->geometry(), c.items[3]);
    EXPECT_EQ(found[0]->direction(), -1);

    // The closing element of the fourth side is reversed: it ends at the loop's start (0,0).
    GtLoopElement* k = held(s->closingElementOf(c.items[3]));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->direction(), 1);
    EXPECT_EQ(k->chainEndPoint() == SpCoord3(0, 0, 0), 1);
    k->unref();
    // Exclusion is a result of the lookup, so it is read after closingElementOf(): the accepted
    // side stays available, the refused curve is marked.
    EXPECT_EQ(s->isExcludedFromClosing(c.items[3]), 0);
    // A curve away from the start is refused and excluded.
    EXPECT_EQ(s->closingElementOf(extra), nullptr);
    EXPECT_EQ(s->isExcludedFromClosing(extra), 1);
    s->unref();
}
