// Contour offset and its stages: corners, clean-up, clearance and the choice of result.
#include "core/engine/contour/ContourOffset.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/OffsetAssembly.h"
#include "core/engine/contour/OffsetCleanup.h"
#include "core/engine/contour/OffsetSplit.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace contour {
namespace {

using test::Polygon;
using test::Rect;
using test::Shape;

double Area(const OffsetResult& r, int at, int n)
{
    return -GetContAreaIntegral(n, r.kinds.data() + at, r.elems.data() + at);
}

TEST(ContourOffset, UnitSquareInwardOutwardAndTooFar)
{
    Shape sq = Rect(0, 0, 1, 1);
    OffsetResult r;
    ASSERT_EQ(OffsetCont(0.1, 0, sq.n(), sq.kinds.data(), sq.elems.data(), r), kOffsetOk);
    ASSERT_EQ(r.contourCount(), 1);
    EXPECT_EQ(r.info[0].open, 0);
    ASSERT_EQ(r.info[0].count, 4);
    EXPECT_NEAR(Area(r, 0, 4), 0.64, 1e-12);
    for (const ContElem& e : r.elems)
        EXPECT_NEAR(PntDist(e.p0(), e.p1()), 0.8, 1e-12);

    ASSERT_EQ(OffsetCont(-0.1, 0, sq.n(), sq.kinds.data(), sq.elems.data(), r), kOffsetOk);
    ASSERT_EQ(r.contourCount(), 1);
    ASSERT_EQ(r.info[0].count, 4);
    for (int k : r.kinds)
        EXPECT_EQ(k, kKindLine);
    EXPECT_NEAR(Area(r, 0, 4), 1.44, 1e-12);

    EXPECT_EQ(OffsetCont(0.6, 0, sq.n(), sq.kinds.data(), sq.elems.data(), r), kOffsetAssembly);
    EXPECT_EQ(r.contourCount(), 0);
}

TEST(ContourOffset, SharpConvexTurnKeepsACornerArc)
{
    // Isosceles triangle with a 30 degree apex: a 150 degree turn there, 105 at the base.
    const double h = 5.0 / std::tan(15.0 * kPi / 180.0);
    Shape tri = Polygon({{0, 0}, {10, 0}, {5, h}});
    Contour clean{tri.kinds, tri.elems}, off;
    bool single = true;
    ASSERT_EQ(BuildOffsetContour(-0.1, 0, 0, clean, off, single), 0);
    EXPECT_FALSE(single);
    ASSERT_EQ(off.size(), 4); // three extended lines and the apex arc
    int arcs = 0;
    for (int i = 0; i < 4; ++i) {
        if (off.kinds[i] == kKindLine)
            continue;
        ++arcs;
        EXPECT_NEAR(off.elems[i].v[0], 5.0, 1e-9);
        EXPECT_NEAR(off.elems[i].v[1], h, 1e-9);
        EXPECT_NEAR(std::fabs(off.elems[i].r()), 0.1, 1e-12);
        EXPECT_EQ(off.elems[i].v[2], 1.0);
    }
    EXPECT_EQ(arcs, 1);
    OffsetResult r;
    ASSERT_EQ(OffsetCont(-0.1, 0, tri.n(), tri.kinds.data(), tri.elems.data(), r), kOffsetOk);
    ASSERT_EQ(r.contourCount(), 1);
    EXPECT_EQ(r.info[0].count, 4);
    // Square corners instead: the apex becomes lines only.
    ASSERT_EQ(OffsetCont(-0.1, 1, tri.n(), tri.kinds.data(), tri.elems.data(), r), kOffsetOk);
    for (int k : r.kinds)
        EXPECT_EQ(k, kKindLine);
}

TEST(ContourOffset, ZeroDistanceReturnsTheCleanedInput)
{
    // The bottom edge in three collinear pieces, the left edge stored backwards.
    Shape s = Polygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {0, 2}});
    std::swap(s.elems[5].v[0], s.elems[5].v[3]);
    std::swap(s.elems[5].v[1], s.elems[5].v[4]);
    OffsetResult r;
    ASSERT_EQ(OffsetCont(0.0, 1, s.n(), s.kinds.data(), s.elems.data(), r), kOffsetOk);
    ASSERT_EQ(r.contourCount(), 1);
    EXPECT_EQ(r.info[0].open, 0);
    ASSERT_EQ(r.info[0].count, 4);
    EXPECT_EQ(r.elems[0].p1().x, 3.0);
    EXPECT_EQ(r.elems[3].p1().y, 0.0); // flipped to run down to the start
    EXPECT_EQ(OffsetCont(0.0, 1, 0, s.kinds.data(), s.elems.data(), r), kOffsetNoInput);
}

TEST(ContourOffset, CircleOffsets)
{
    std::vector<int> k{kKindCircle};
    std::vector<ContElem> e{ContElem::Arc({0, 0}, 2.0, 0.0, kTwoPi)};
    OffsetResult r;
    ASSERT_EQ(OffsetCont(0.5, 0, 1, k.data(), e.data(), r), kOffsetOk);
    ASSERT_EQ(r.contourCount(), 1);
    EXPECT_EQ(r.elems[0].r(), 1.5);
    // Inward past the centre: the circle collapses and nothing is left.
    ASSERT_EQ(OffsetCont(3.0, 0, 1, k.data(), e.data(), r), kOffsetOk);
    EXPECT_EQ(r.contourCount(), 0);
}

TEST(OffsetCleanup, MergesCollinearLinesAndHalfCircles)
{
    Contour lines;
    lines.push(kKindLine, ContElem::Line({0, 0}, {1, 0}));
    lines.push(kKindLine, ContElem::Line({1, 0}, {2, 0}));
    lines.push(kKindLine, ContElem::Line({2, 0}, {3, 0}));
    MergeContElems(kCleanTol, 1, lines);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.elems[0].p1().x, 3.0);

    Contour back; // doubling back along the previous line is not a continuation
    back.push(kKindLine, ContElem::Line({0, 0}, {2, 0}));
    back.push(kKindLine, ContElem::Line({2, 0}, {1, 0}));
    MergeContElems(kCleanTol, 1, back);
    EXPECT_EQ(back.size(), 2);

    Contour halves;
    halves.push(kKindArc, ContElem::Arc({0, 0}, 1.0, 0.0, kPi));
    halves.push(kKindArc, ContElem::Arc({0, 0}, 1.0, kPi, 0.0));
    MergeContElems(kCleanTol, 0, halves);
    ASSERT_EQ(halves.size(), 1);
    EXPECT_EQ(halves.kinds[0], kKindCircle);
    EXPECT_EQ(halves.elems[0].a0(), 0.0);
    EXPECT_EQ(halves.elems[0].a1(), kTwoPi);

    // A closed loop whose last element continues its first: the merged one stands first.
    Shape s = Polygon({{1, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}});
    Contour wrap{s.kinds, s.elems};
    MergeContElems(kCleanTol, 0, wrap);
    ASSERT_EQ(wrap.size(), 4);
    EXPECT_EQ(wrap.elems[0].p0().x, 0.0);
    EXPECT_EQ(wrap.elems[0].p1().x, 3.0);
}

TEST(OffsetCleanup, TinyElementsGoOnlyInContoursOfSixOrMore)
{
    // A loop with a 0.0001 long step; five and six elements.
    Shape five = Polygon({{0, 0}, {2, 0}, {2.0001, 0}, {2, 2}, {0, 2}});
    Contour c5{five.kinds, five.elems};
    RemoveContSpikes(kCleanTol, 0, c5);
    EXPECT_EQ(c5.size(), 5);
    Shape six = Polygon({{0, 0}, {2, 0}, {2.0001, 0}, {2, 2}, {1, 2.5}, {0, 2}});
    Contour c6{six.kinds, six.elems};
    RemoveContSpikes(kCleanTol, 0, c6);
    EXPECT_EQ(c6.size(), 5);
}

TEST(OffsetCleanup, GapsCloseByExtensionOrAConnectingLine)
{
    Contour corner; // two lines towards a corner at (1, 0), 0.01 short of it
    corner.push(kKindLine, ContElem::Line({0, 0}, {0.99, 0}));
    corner.push(kKindLine, ContElem::Line({1, 0.01}, {1, 1}));
    ASSERT_EQ(JoinContElems(1, corner), 0);
    ASSERT_EQ(corner.size(), 2);
    EXPECT_NEAR(corner.elems[0].p1().x, 1.0, 1e-12);
    EXPECT_NEAR(corner.elems[1].p0().y, 0.0, 1e-12);

    Contour parallel; // a 0.01 step between parallel lines
    parallel.push(kKindLine, ContElem::Line({0, 0}, {1, 0}));
    parallel.push(kKindLine, ContElem::Line({1, 0.01}, {2, 0.01}));
    ASSERT_EQ(JoinContElems(1, parallel), 0);
    ASSERT_EQ(parallel.size(), 3);
    EXPECT_NEAR(PntDist(parallel.elems[1].p0(), parallel.elems[1].p1()), 0.01, 1e-12);
}

TEST(OffsetCleanup, ShortLineRunningAlmostTangentIntoAnArcStaysJoined)
{
    // A 0.0003 line tilted by 0.001 rad from the tangent of a radius-0.4 arc ends on the arc's
    // start: the line's support touches the circle within 1e-6, at a point before the line's
    // start. Joined elements keep their joint instead of failing the clean-up.
    const double phi = 0.001;
    Pnt joint{0.4, 0.0};
    Pnt start = joint - 0.0003 * Pnt{std::sin(phi), std::cos(phi)};
    Contour c;
    c.push(kKindLine, ContElem::Line(start, joint));
    c.push(kKindArc, ContElem::Arc({0, 0}, 0.4, 0.0, 1.0));
    ContElem a = c.elems[0], b = c.elems[1], line;
    EXPECT_EQ(TrimElemsToMeet(kKindLine, a, kKindArc, b, line), 0);
    EXPECT_EQ(a.p1().x, joint.x);
    EXPECT_EQ(b.a0(), 0.0);
    EXPECT_EQ(JoinContElems(1, c), 0);
    EXPECT_EQ(c.size(), 2);
}

TEST(OffsetSplit, PieceAtExactlyTheDistanceSurvives)
{
    ContElem input = ContElem::Line({0, 0}, {10, 0});
    const double K = 0.25;
    EXPECT_EQ(ElemsWithinClearance(K - kTol, kKindLine, ContElem::Line({0, K}, {10, K}), kKindLine, input), 0);
    EXPECT_NE(
        ElemsWithinClearance(K - kTol, kKindLine, ContElem::Line({0, K - 0.01}, {10, K - 0.01}), kKindLine, input), 0);
    // An arc piece about the input's end at the distance keeps clear too.
    EXPECT_EQ(ElemsWithinClearance(K - kTol, kKindArc, ContElem::Arc({10, 0}, K, 0.0, kHalfPi), kKindLine, input), 0);

    // Two raw lines crossing in their interiors split each other.
    Contour in{{kKindLine}, {ContElem::Line({0, -5}, {0, -6})}};
    Contour raw;
    raw.push(kKindLine, ContElem::Line({0, 0}, {2, 2}));
    raw.push(kKindLine, ContElem::Line({0, 2}, {2, 0}));
    OffsetPieces pieces;
    ASSERT_EQ(SplitOffsetCont(0.1, in, raw, pieces), 0);
    EXPECT_EQ(pieces.size(), 4);
}

TEST(OffsetAssembly, PrunesDanglingChainsAndSelectsTheLongestOpenChain)
{
    OffsetPieces p;
    auto add = [&](Pnt a, Pnt b) {
        ContElem e = ContElem::Line(a, b);
        p.kinds.push_back(kKindLine);
        p.elems.push_back(e);
        p.boxes.push_back(GetSegBox(e));
        p.source.push_back(p.size() - 1);
    };
    // A triangle loop and a two-piece dangling tail hanging off one of its corners.
    add({0, 0}, {1, 0});
    add({1, 0}, {0, 1});
    add({0, 1}, {0, 0});
    add({1, 0}, {2, 0});
    add({2, 0}, {3, 0});
    std::vector<int> states(p.source);
    ASSERT_EQ(PruneDanglingPieces(-1, -1, p, states), 0);
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, kPieceUsed, kPieceUsed}));

    OffsetResult loops;
    loops.info = {{1, 1}, {0, 1}, {1, 1}};
    loops.kinds = {kKindLine, kKindCircle, kKindLine};
    loops.elems = {ContElem::Line({0, 0}, {1, 0}), ContElem::Arc({0, 0}, 1, 0, kTwoPi), ContElem::Line({0, 0}, {3, 0})};
    OffsetResult out;
    ASSERT_EQ(SelectOffsetResult(loops, out), 0);
    ASSERT_EQ(out.contourCount(), 2);
    EXPECT_EQ(out.info[0].open, 0);
    EXPECT_EQ(out.info[1].open, 1);
    EXPECT_EQ(out.elems[1].p1().x, 3.0);
    EXPECT_EQ(SelectOffsetResult(OffsetResult{}, out), -10);
}

TEST(OffsetAssembly, TidyRebuildsElementsToMeet)
{
    Contour c;
    c.push(kKindLine, ContElem::Line({0, 0}, {1, 0}));
    c.push(kKindLine, ContElem::Line({1, 0}, {1, 0.0001})); // shorter than the tolerance
    c.push(kKindLine, ContElem::Line({1, 0.0001}, {0, 1}));
    c.push(kKindLine, ContElem::Line({0, 1}, {0, 0}));
    ASSERT_EQ(TidyLoopElems(kCleanTol, 0, c), 0);
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c.elems[1].p0().y, 0.0);
    // A closed loop left with one arc becomes a full circle.
    Contour one{{kKindArc, kKindLine}, {ContElem::Arc({0, 0}, 1, 0.0, 6.0), ContElem::Line({1, 0}, {1, 0.0001})}};
    ASSERT_EQ(TidyLoopElems(kCleanTol, 0, one), 0);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.kinds[0], kKindCircle);
    EXPECT_EQ(one.elems[0].a1(), kTwoPi);
    ContElem arc;
    EXPECT_EQ(MakeArcThrough3Pnts({1, 0}, {0, 1}, {-1, 0}, arc), 0);
    EXPECT_NEAR(arc.r(), 1.0, 1e-12);
    EXPECT_EQ(MakeArcThrough3Pnts({1, 0}, {2, 0}, {3, 0}, arc), 1);
}

} // namespace
} // namespace contour
