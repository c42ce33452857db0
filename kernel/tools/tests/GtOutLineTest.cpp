// Outlines built step by step: cutting at crossings with the running sense, refused steps,
// finishing with the whole curve or at a point, and undoing a step.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtOutLine.h"
#include "kernel/tools/tests/HeldFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// The outline on `first` started at the foot of `start`.
GtOutLine* startOn(PmGeom* first, SpCoord3 start)
{
    // The same point serves twice: the constructor takes it as the pick on the curve, and
    // startAtPoint drops it onto the curve as the first corner. The expectation is non-fatal, so
    // the outline is returned even when the start is refused.
    auto* t = new GtOutLine(first, start);
    EXPECT_EQ(t->startAtPoint(start), 1);
    return t;
}

Held<GtOutLine> startedOn(PmGeom* first, SpCoord3 start)
{
    return Held<GtOutLine>(startOn(first, start));
}

} // namespace

// Both cases travel from x = 2 to x = 6. On the line from 0 to 10 that agrees with the curve's own
// direction, giving 1; on the line from 10 to 0 it runs against it, giving -1.
TEST(GtOutLine, StepToCrossingKeepsPieceWithRunningSense)
{
    struct Case {
        double x0, x1; // the first line runs from x0 to x1 along y = 0
        double startX;
        int direction;
    };
    for (const Case& c : {Case{0, 10, 2, 1}, Case{10, 0, 2, -1}}) {
        SCOPED_TRACE(c.x0);
        auto first = line(c.x0, 0, c.x1, 0);
        auto second = line(6, -5, 6, 5);
        // The start lies one unit off the line, so a corner at (2, 0) proves that the foot point
        // is used and not the given point.
        auto t = startedOn(first.get(), SpCoord3(c.startX, 1, 0));
        SpCoord3 pick(6, 0.5, 0);
        ASSERT_EQ(t->stepToEntity(second.get(), pick), 1);

        const auto pieces = pmListItems<GtChainElement>(t->pieceList());
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0]->direction(), c.direction);
        PmGeom* g = pieces[0]->geometry();
        // The piece keeps the direction of its source curve. With direction -1 the outline
        // therefore enters the piece at its end point and leaves it at its start point.
        const SpCoord3 from = c.direction == 1 ? g->startP() : g->endP();
        const SpCoord3 to = c.direction == 1 ? g->endP() : g->startP();
        expectPoint(from, c.startX, 0);
        expectPoint(to, 6, 0);
        // A successful step files the curve just cut as a source and makes the crossing curve
        // current, ready to be cut by the next step.
        EXPECT_EQ(pmListItems<PmGeom>(t->sourceList()), std::vector<PmGeom*>{first.get()});
        EXPECT_EQ(t->currentCurve(), second.get());
        ASSERT_EQ(t->corners().size(), 2u);
        expectPoint(t->corners()[1], 6, 0);
    }
}

// A refused step returns 0 and must leave the outline usable: the same current curve and the same
// single corner. The piece list is still null here because no piece has been kept yet.
TEST(GtOutLine, RefusedStepsChangeNothing)
{
    auto first = line(0, 0, 10, 0);
    auto parallel = line(0, 3, 10, 3);
    auto throughStart = line(2, -5, 2, 5);

    { // no crossing
        auto t = startedOn(first.get(), SpCoord3(2, 0, 0));
        SpCoord3 pick(5, 3, 0);
        EXPECT_EQ(t->stepToEntity(parallel.get(), pick), 0);
        EXPECT_EQ(t->pieceList(), nullptr);
        EXPECT_EQ(t->currentCurve(), first.get());
        EXPECT_EQ(t->corners().size(), 1u);
    }
    { // the crossing is the last corner
        // The vertical line meets the first one at (2, 0), which is exactly the start corner, so
        // the piece between them would have no length.
        auto t = startedOn(first.get(), SpCoord3(2, 0, 0));
        SpCoord3 pick(2, 0.1, 0);
        EXPECT_EQ(t->stepToEntity(throughStart.get(), pick), 0);
        EXPECT_EQ(t->currentCurve(), first.get());
        EXPECT_EQ(t->corners().size(), 1u);
    }
    { // a step before any start finds no corner
        SpCoord3 pick(2, 0, 0);
        // The constructor alone sets no corner; only startAtPoint does. Without a corner there is
        // nothing to measure a piece from, so both kinds of step return 0.
        Held<GtOutLine> t(new GtOutLine(first.get(), pick));
        EXPECT_EQ(t->stepToEntity(throughStart.get(), pick), 0);
        EXPECT_EQ(t->stepToPoint(pick), 0);
    }
}

TEST(GtOutLine, FinishWithoutPiecesTakesWholeCurve)
{
    auto first = line(0, 0, 10, 0);
    SpCoord3 pick(3, 0, 0);
    // No startAtPoint call is needed here: with no pieces kept, finish takes the current curve
    // from end to end.
    Held<GtOutLine> t(new GtOutLine(first.get(), pick));
    ASSERT_EQ(t->finish(), 1);
    const auto pieces = pmListItems<GtChainElement>(t->pieceList());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->direction(), 1);
    // The piece holds geometry of its own, so it does not share the object of the curve it came
    // from.
    EXPECT_NE(pieces[0]->geometry(), first.get());
    expectPoint(pieces[0]->geometry()->startP(), 0, 0);
    expectPoint(pieces[0]->geometry()->endP(), 10, 0);
    EXPECT_EQ(t->finish(), 1); // already has a piece: unchanged
    EXPECT_EQ(t->pieceList()->itemCount(), 1);

    // An outline made without a curve has nothing to take whole, so finish returns 0.
    Held<GtOutLine> none(new GtOutLine());
    EXPECT_EQ(none->finish(), 0);
    EXPECT_EQ(none->isEmpty(), 1);
}

TEST(GtOutLine, FinishAtPointCutsOrTakesClosedCurve)
{
    auto first = line(0, 0, 10, 0);
    auto second = line(6, -5, 6, 5);
    auto t = startedOn(first.get(), SpCoord3(2, 0, 0));
    SpCoord3 pick(6, 0, 0);
    ASSERT_EQ(t->stepToEntity(second.get(), pick), 1);
    // The end point is one unit off the second line x = 6, so the cut falls at its foot (6, 4) and
    // not at the given point.
    SpCoord3 end(7, 4, 0);
    ASSERT_EQ(t->finishAtPoint(end), 1);
    const auto pieces = pmListItems<GtChainElement>(t->pieceList());
    ASSERT_EQ(pieces.size(), 2u);
    expectPoint(t->lastFootPoint(), 6, 4);
    PmGeom* g = pieces[1]->geometry();
    expectPoint(pieces[1]->direction() == 1 ? g->endP() : g->startP(), 6, 4);

    // an open curve without pieces cannot be finished at its own start
    auto lone = startedOn(first.get(), SpCoord3(2, 0, 0));
    // Start and end fall on the same foot (2, 0), which leaves a piece of no length on an open
    // line. On the circle below the same coincidence means one full turn.
    SpCoord3 same(2, 0, 0);
    EXPECT_EQ(lone->finishAtPoint(same), 0);

    // a closed curve without pieces is taken whole
    Held<PmCircle> circle(new PmCircle(SpCoord3(0, 0, 0), 3.0, SpCoord3(0, 0, 1)));
    auto round = startedOn(circle.get(), SpCoord3(3, 0, 0));
    SpCoord3 at(3, 0, 0);
    ASSERT_EQ(round->finishAtPoint(at), 1);
    ASSERT_EQ(round->pieceList()->itemCount(), 1);
}

TEST(GtOutLine, UndoReturnsToPreviousCurve)
{
    auto first = line(0, 0, 10, 0);
    auto second = line(6, -5, 6, 5);
    auto t = startedOn(first.get(), SpCoord3(2, 0, 0));
    SpCoord3 pick(6, 0, 0);
    ASSERT_EQ(t->stepToEntity(second.get(), pick), 1);
    // The flip changes the sense stored for the last corner, the one made by the step, so undo has
    // to drop that sense together with the corner.
    t->flipSense();
    EXPECT_EQ(t->cornerSenses().back(), 1);

    ASSERT_EQ(t->undo(), 1);
    EXPECT_EQ(t->currentCurve(), first.get());
    // After undo the lists exist but are empty, unlike the null piece list of an outline that has
    // never kept a piece.
    EXPECT_EQ(t->pieceList()->itemCount(), 0);
    EXPECT_EQ(t->sourceList()->itemCount(), 0);
    EXPECT_EQ(t->corners().size(), 1u);
    EXPECT_EQ(t->cornerSenses().size(), 1u);

    // nothing left to undo: the current curve is released and further steps fail
    EXPECT_EQ(t->undo(), 0);
    EXPECT_EQ(t->isEmpty(), 1);
    EXPECT_EQ(t->stepToEntity(second.get(), pick), 0);
}

TEST(GtOutLine, ClosedCurveSideFollowsPickAndFlip)
{
    // Picked a quarter turn counter-clockwise from the start: the outline runs that way, the
    // short arc to the crossing; flipped, it runs the other way round, the long arc.
    const double pi = 3.14159265358979323846;
    for (const int flip : {0, 1}) {
        SCOPED_TRACE(flip);
        Held<PmCircle> circle(new PmCircle(SpCoord3(0, 0, 0), 3.0, SpCoord3(0, 0, 1)));
        auto across = line(0, -5, 0, 5);
        SpCoord3 pick(0, 3, 0);
        Held<GtOutLine> t(new GtOutLine(circle.get(), pick));
        // The start lies outside the circle of radius 3, and its foot is (3, 0). The pick at (0,
        // 3) given to the constructor then decides the side, stored as sense 0.
        SpCoord3 start(4, 0, 0);
        ASSERT_EQ(t->startAtPoint(start), 1);
        ASSERT_EQ(t->cornerSenses().back(), 0);
        if (flip != 0)
            t->flipSense();
        // The vertical line meets the circle at (0, 3) and (0, -3); the point near the upper
        // crossing selects that one.
        SpCoord3 near(0, 3.2, 0);
        ASSERT_EQ(t->stepToEntity(across.get(), near), 1);

        const auto pieces = pmListItems<GtChainElement>(t->pieceList());
        ASSERT_EQ(pieces.size(), 1u);
        PmGeom* g = pieces[0]->geometry();
        EXPECT_EQ(pieces[0]->direction(), flip != 0 ? -1 : 1);
        // At radius 3 a quarter turn is 3 * pi / 2 = 1.5 pi, and the other three quarters are 4.5
        // pi.
        EXPECT_NEAR(g->length(), flip != 0 ? 4.5 * pi : 1.5 * pi, 1e-6);
        const SpCoord3 from = flip != 0 ? g->endP() : g->startP();
        const SpCoord3 to = flip != 0 ? g->startP() : g->endP();
        expectPoint(from, 3, 0);
        expectPoint(to, 0, 3);
    }
}

TEST(GtOutLine, ArcIsCutOnItsCircle)
{
    // The arc runs from 0 to 90 degrees; the next curve meets its circle at 120 degrees, past
    // the arc's end, and the piece runs on to there.
    const double pi = 3.14159265358979323846;
    Held<PmArc> arc(new PmArc(SpCoord3(0, 0, 0), 3.0, SpCoord3(0, 0, 1), 0.0, pi / 2));
    auto across = line(-1.5, -5, -1.5, 5);
    SpCoord3 pick(3 * std::cos(pi / 3), 3 * std::sin(pi / 3), 0);
    Held<GtOutLine> t(new GtOutLine(arc.get(), pick));
    SpCoord3 start(3 * std::cos(pi / 6), 3 * std::sin(pi / 6), 0);
    ASSERT_EQ(t->startAtPoint(start), 1);
    // The line x = -1.5 meets the circle at y = 2.598 and y = -2.598; this point picks the upper
    // crossing, at 120 degrees.
    SpCoord3 near(-1.5, 2.5, 0);
    ASSERT_EQ(t->stepToEntity(across.get(), near), 1);

    const auto pieces = pmListItems<GtChainElement>(t->pieceList());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->direction(), 1);
    PmGeom* g = pieces[0]->geometry();
    // The piece runs from the start at 30 degrees to 120 degrees, a quarter turn of radius 3,
    // hence 1.5 pi.
    EXPECT_NEAR(g->length(), 1.5 * pi, 1e-6);
    expectPoint(g->startP(), start.xcd(), start.ycd());
    expectPoint(g->endP(), -1.5, 3 * std::sin(2 * pi / 3));
}

// stepToPoint finds the foot and holds the piece back as pending. Neither the piece list nor the
// corners change, so the outline can still go elsewhere from its last corner.
TEST(GtOutLine, StepToPointOnlyPreparesThePiece)
{
    auto first = line(0, 0, 10, 0);
    auto t = startedOn(first.get(), SpCoord3(2, 0, 0));
    SpCoord3 p(7, 2, 0);
    ASSERT_EQ(t->stepToPoint(p), 1);
    expectPoint(t->lastFootPoint(), 7, 0);
    ASSERT_NE(t->pendingPiece(), nullptr);
    expectPoint(t->pendingPiece()->geometry()->endP(), 7, 0);
    EXPECT_EQ(t->pieceList(), nullptr);
    EXPECT_EQ(t->corners().size(), 1u);
}

TEST(GtOutLine, ClosedBezierSideIsHalfTheLoopAfterTheCorner)
{
    // A square loop of four straight segments, run counter-clockwise from (0, 0).
    const double knots[] = {0, 0.25, 0.5, 0.75, 1};
    // Each segment has two control points of its own, so the corners between segments appear
    // twice: eight points for four segments.
    const double pts[] = {0, 0, 0, 10, 0, 0, 10, 0, 0, 10, 10, 0, 10, 10, 0, 0, 10, 0, 0, 10, 0, 0, 0, 0};
    struct Case {
        SpCoord3 pick;
        int sense;
    };
    // The start foot (5, 0) is at parameter 0.125, so the half loop after it ends at 0.625. The
    // picks lie at 0.375, 0.625 and 0.875: the first two give sense 0, the middle one exactly on
    // the limit, and the last gives 1.
    for (const Case& c : {Case{{10, 5, 0}, 0}, Case{{5, 10, 0}, 0}, Case{{0, 5, 0}, 1}}) {
        SCOPED_TRACE(c.pick.xcd());
        SpBezier closed;
        ASSERT_EQ(closed.initialize(2, 4, knots, pts, 1), 0);
        Held<PmBezier> curve(new PmBezier(closed));
        ASSERT_EQ(curve->isClose(), 1);
        SpCoord3 pick = c.pick;
        Held<GtOutLine> t(new GtOutLine(curve.get(), pick));
        SpCoord3 start(5, 0, 0);
        ASSERT_EQ(t->startAtPoint(start), 1);
        EXPECT_EQ(t->cornerSenses().back(), c.sense);
    }
}
