// Closed-contour search among a document's curves: chains around squares, the join distance,
// repeated and doubling-back curves, the node budget on a dense grid and the depth limit and
// source filter of the flattened search.
#include "kernel/milling/KQSearchContour.h"

#include "kernel/milling/KQWorkbay.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfPicture.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

/// A document whose curves all have pictures; `add` returns the new entity number.
class Drawing {
public:
    Drawing() { bay.NewDocument(); }
    int add(PmGeom* geometry)
    {
        bay.AddEntity(geometry, 1, -1);
        return ++count;
    }
    int line(double x0, double y0, double x1, double y1)
    {
        return add(new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
    }
    /// A cubic from p to q whose inner points are moved by `bulge` to the left of p-q.
    int bezier(double x0, double y0, double x1, double y1, double bulge = 0.0)
    {
        SpBezier curve(SpLine3(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double nx = -(y1 - y0) / length * bulge, ny = (x1 - x0) / length * bulge;
        for (int k : {3, 6}) {
            curve.controlPoint()[k] += nx;
            curve.controlPoint()[k + 1] += ny;
        }
        return add(new PmBezier(curve));
    }
    SfPicture* picture(int n) { return bay.GetPicture(n); }

    KQWorkbay bay;

private:
    int count = 0;
};

std::vector<int> contour(const KQSearchContour& search, int n)
{
    int count = -1;
    TpArray<int> entities;
    if (search.GetContourEntityNo(n, count, entities) != 0)
        return {};
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.push_back(entities[i]);
    return out;
}

} // namespace

TEST(ContourSearch, FourLinesAroundASquareGiveOneContourFromTheClosingLineBack)
{
    Drawing d;
    const int first = d.line(0, 0, 10, 0);
    d.line(10, 10, 10, 0); // drawn against the chain: joined reversed
    d.line(10, 10, 0, 10);
    d.line(0, 10, 0, 0);
    d.line(10, 0, 20, 0); // a branch that leads nowhere
    KQSearchContour search;
    EXPECT_EQ(search.SearchContour(&d.bay, d.picture(first)), 1);
    EXPECT_EQ(search.GetContourCount(), 1);
    EXPECT_EQ(contour(search, 0), (std::vector<int>{4, 3, 2, 1}));
    int count = 0;
    TpArray<int> entities;
    EXPECT_EQ(search.GetContourEntityNo(1, count, entities), -1);
    EXPECT_EQ(search.GetContourEntityNo(-1, count, entities), -1);
    EXPECT_EQ(search.Clear(), 0);
    EXPECT_EQ(search.GetContourCount(), 0);
    EXPECT_EQ(search.GetContourEntityNo(0, count, entities), -1);
}

TEST(ContourSearch, EndsJoinOnlyWithinTheJoinDistance)
{
    struct Case {
        double gap;
        int contours;
    };
    for (const Case& c : {Case{0.0009, 1}, Case{0.001, 0}}) {
        SCOPED_TRACE(c.gap);
        Drawing d;
        // The gap sits at the origin, where 0.001 is the distance itself.
        const int first = d.line(-10, 0, 0, 0);
        d.line(c.gap, 0, 0, 10);
        d.line(0, 10, -10, 10);
        d.line(-10, 10, -10, 0);
        KQSearchContour search;
        EXPECT_EQ(search.SearchContour(&d.bay, d.picture(first)), c.contours);
    }
}

TEST(ContourSearch, ClosingNeedsTheStartPointItself)
{
    // The last line ends 0.0005 from the start: it joins nothing further and closes nothing.
    Drawing d;
    const int first = d.line(0, 0, 10, 0);
    d.line(10, 0, 10, 10);
    d.line(10, 10, 0.0005, 0);
    KQSearchContour search;
    EXPECT_EQ(search.SearchContour(&d.bay, d.picture(first)), 0);
}

TEST(ContourSearch, AClosedStartCurveIsAContourOfItsOwn)
{
    Drawing d;
    d.line(0, 0, 10, 0);
    SpBezier loop(SpLine3(SpCoord3(0, 0, 0), SpCoord3(0, 0, 0)));
    loop.controlPoint()[3] = 10;
    loop.controlPoint()[7] = 10;
    const int closed = d.add(new PmBezier(loop));
    KQSearchContour search;
    EXPECT_EQ(search.SearchContour(&d.bay, d.picture(closed)), 1);
    EXPECT_EQ(contour(search, 0), (std::vector<int>{closed}));
}

TEST(ContourSearch, ARepeatedBezierGivesNoSecondContour)
{
    for (bool reversedCopy : {false, true}) {
        SCOPED_TRACE(reversedCopy);
        Drawing d;
        const int first = d.line(0, 0, 10, 0);
        d.line(10, 0, 10, 10);
        d.line(10, 10, 0, 10);
        const int curve = d.bezier(0, 10, 0, 0, 2.0);
        if (reversedCopy) {
            SpBezier copy = static_cast<PmBezier*>(d.bay.GetEntity(curve)->geometry())->bezierData();
            copy.reverseDirection();
            d.add(new PmBezier(copy));
        } else {
            d.bezier(0, 10, 0, 0, 2.0);
        }
        d.bezier(0, 10, 0, 0, -2.0); // a different curve between the same points: its own contour
        KQSearchContour search;
        EXPECT_EQ(search.SearchContour(&d.bay, d.picture(first)), 2);
    }
}

TEST(ContourSearch, ACurveDoublingBackAlongTheChainIsNotFollowed)
{
    // From (10, 0) a line runs back over the start line to (5, 0) and another on to the start:
    // a contour of no area, which the search must not report.
    Drawing d;
    const int first = d.line(0, 0, 10, 0);
    d.line(10, 0, 5, 0);
    d.line(5, 0, 0, 0);
    KQSearchContour search;
    EXPECT_EQ(search.SearchContour(&d.bay, d.picture(first)), 0);
}

TEST(ContourSearch, ADenseGridStopsAtTheNodeBudgetWithTheContoursFoundSoFar)
{
    // A 10 x 10 lattice of unit lines: the chains through it are far too many to walk.
    Drawing d;
    constexpr int kCells = 10;
    int first = 0;
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const int horizontal = d.line(j, i, j + 1, i);
            if (first == 0)
                first = horizontal;
            d.line(i, j, i, j + 1);
        }
    KQSearchContour search;
    (void)kernelNotes().take();
    testing::internal::CaptureStdout();
    const int found = search.SearchContour(&d.bay, d.picture(first));
    EXPECT_TRUE(search.IsNodeBudgetReached());
    // Said on the kernel's channel, not printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<std::string> notes = kernelNotes().take();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("contour search: node budget of ", 0), 0u) << notes[0];
    EXPECT_GT(found, 0);
    // Every contour found is a real one: it ends on the start line.
    for (int n = 0; n < found; n += found / 7 + 1)
        EXPECT_EQ(contour(search, n).back(), first) << n;

    // A small square on its own stays within the budget.
    Drawing small;
    const int start = small.line(0, 0, 1, 0);
    small.line(1, 0, 1, 1);
    small.line(1, 1, 0, 1);
    small.line(0, 1, 0, 0);
    EXPECT_EQ(search.SearchContour(&small.bay, small.picture(start)), 1);
    EXPECT_FALSE(search.IsNodeBudgetReached());
}

TEST(ContourSearch, FlattenedSearchFollowsBezierSourcesAndStopsBeyondTheirCount)
{
    SpMat44 identity;
    {
        // Four Bezier sides around a square: one contour; lines are no sources.
        Drawing d;
        const int first = d.bezier(0, 0, 10, 0);
        d.bezier(10, 0, 10, 10);
        d.bezier(10, 10, 0, 10);
        d.bezier(0, 10, 0, 0);
        d.line(0, 0, 0, 10);
        KQSearchContour search;
        EXPECT_EQ(search.SearchContourEvolution(&d.bay, identity, d.picture(first)), 1);
        EXPECT_EQ(contour(search, 0), (std::vector<int>{4, 3, 2, 1}));
    }
    {
        // Three sources: a start curve to p and two different curves between p and q. The
        // chain start, p-q, q-p closes back over the start curve, then would go on p-q at a
        // fourth level: the search gives up there, keeping the contour it has.
        Drawing d;
        const int first = d.bezier(0, 0, 10, 0);
        d.bezier(10, 0, 20, 0);
        d.bezier(20, 0, 10, 0, 3.0);
        KQSearchContour search;
        EXPECT_EQ(search.SearchContourEvolution(&d.bay, identity, d.picture(first)), 1);
        EXPECT_EQ(contour(search, 0), (std::vector<int>{1, 3, 2, 1}));
    }
    {
        // A repeated side is recognised also when the mapping moves the curves away from where
        // the chain's own points lie.
        Drawing d;
        const int first = d.bezier(0, 0, 10, 0);
        d.bezier(10, 0, 10, 10);
        d.bezier(10, 10, 0, 10);
        d.bezier(0, 10, 0, 0);
        d.bezier(0, 10, 0, 0);
        SpMat44 moved(SpCoord3(100, 50, 7));
        KQSearchContour search;
        EXPECT_EQ(search.SearchContourEvolution(&d.bay, moved, d.picture(first)), 1);
    }
    {
        // Mapped a thousand times smaller, every curve is under 0.01 long: no source at all.
        Drawing d;
        const int first = d.bezier(0, 0, 5, 0);
        d.bezier(5, 0, 0, 0, 1.0);
        SpMat44 shrink(0.001);
        KQSearchContour search;
        EXPECT_EQ(search.SearchContourEvolution(&d.bay, shrink, d.picture(first)), 0);
    }
}
