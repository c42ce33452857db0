// Smoothing of contour polylines and the piece info of contour pieces on mesh block borders.
#include "core/engine/contour/IofContCalcCl.h"

#include "core/engine/IofHoPolyline.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks IofContCalcCl on small hand-made polylines whose results can be worked out on paper.
// Smoothing edits a polyline in place, so its points are either copied beforehand and compared
// exactly, or checked against computed positions. Piece creation is tried on one 10 x 10 block of
// a 2 x 2 grid; a returned piece holds the polyline it was given, so the caller releases it to the
// call.
std::unique_ptr<IofHoPolyline> poly(std::initializer_list<IofPoint2d> pts)
{
    auto p = std::make_unique<IofHoPolyline>(1.0, 4);
    for (const IofPoint2d& q : pts)
        p->AddPoint(q, false, 0.0);
    p->UpdateBox();
    return p;
}

// Copies the points out, so the result keeps the old positions when smoothing later moves the
// polyline's own points.
std::vector<IofPoint2d> points(const IofHoPolyline& p)
{
    return std::vector<IofPoint2d>(p.m_pPoints, p.m_pPoints + p.m_nCount);
}

// Compares without tolerance, so even a tiny shift of one coordinate counts as a change.
bool same(const std::vector<IofPoint2d>& a, const std::vector<IofPoint2d>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

TEST(IofContCalcClTest, SmoothingLeavesWhatIsNoCrank)
{
    IofContCalcCl calc;
    struct Case {
        const char* name;
        std::unique_ptr<IofHoPolyline> p;
        double pitch; // < 0: the zigzag form
    };
    // The third case has a crank 0.5 long at pitch 0.2, over the limit of 2 * 0.2 = 0.4; the same
    // points do shrink at pitch 1. A crank also turns opposite ways at its two corners, while the
    // fourth case turns left at both.
    Case cases[] = {
        {"two points", poly({{0, 0}, {10, 0}}), 1},
        {"three points, zigzag form", poly({{0, 0}, {1, 0.1}, {2, 0}}), -1},
        {"crank longer than two pitches", poly({{0, 0}, {10, 0}, {10, 0.5}, {20, 0.5}}), 0.2},
        {"a step turning the same way twice", poly({{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}}), 1},
    };
    for (Case& c : cases) {
        const auto before = points(*c.p);
        EXPECT_EQ(c.pitch < 0 ? calc.CrankSmoothing(c.p.get()) : calc.CrankSmoothing(c.p.get(), c.pitch), 0);
        EXPECT_TRUE(same(points(*c.p), before)) << c.name;
    }
    EXPECT_EQ(calc.CrankSmoothing(nullptr), -1);
    EXPECT_EQ(calc.CrankSmoothing(nullptr, 1.0), -1);
}

TEST(IofContCalcClTest, CranksShrinkToTheirMidpoint)
{
    IofContCalcCl calc;
    auto open = poly({{0, 0}, {10, 0}, {10, 0.5}, {20, 0.5}});
    ASSERT_EQ(calc.CrankSmoothing(open.get(), 1.0), 0);
    const IofPoint2d* p = open->m_pPoints;
    // The crank's midpoint is (10, 0.25), and each corner ends 0.001 from it towards its outer
    // neighbour: point 1 towards (0, 0), so at about (9.999, 0.249975).
    EXPECT_NEAR(p[1].x, 10 - 0.001 * 10 / std::hypot(10, 0.25), 1e-9);
    EXPECT_NEAR(p[2].x, 10 + 0.001 * 10 / std::hypot(10, 0.25), 1e-9);
    EXPECT_NEAR(p[1].y, 0.25 - 0.001 * 0.25 / std::hypot(10, 0.25), 1e-9);
    EXPECT_EQ(p[0].x, 0.0);
    EXPECT_EQ(p[3].x, 20.0);

    // A crank from point 0 of a closed polyline moves the closing duplicate with it.
    auto closed = poly({{10, 0}, {10, 0.5}, {20, 0.5}, {20, 10}, {0, 10}, {0, 0}, {10, 0}});
    ASSERT_EQ(calc.CrankSmoothing(closed.get(), 1.0), 0);
    const IofPoint2d* c = closed->m_pPoints;
    EXPECT_LT(c[0].x, 10.0);
    EXPECT_NEAR(c[0].y, 0.25, 1e-4);
    EXPECT_EQ(c[6].x, c[0].x);
    EXPECT_EQ(c[6].y, c[0].y);
    // The outer neighbours are points 5 and 2, since point 6 only repeats point 0. The corners
    // land 0.001 on either side of the midpoint, hence 0.002 apart.
    EXPECT_NEAR(std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), 0.002, 1e-6);
}

TEST(IofContCalcClTest, ZigzagVertexMovesToItsNeighboursMidpoint)
{
    IofContCalcCl calc;
    auto p = poly({{0, 0}, {10, 0}, {11, 0.1}, {12, 0}, {22, 0}});
    ASSERT_EQ(calc.CrankSmoothing(p.get()), 0);
    // The neighbours (10, 0) and (12, 0) have the midpoint (11, 0), which doubles hold exactly.
    EXPECT_EQ(p->m_pPoints[2].x, 11.0);
    EXPECT_EQ(p->m_pPoints[2].y, 0.0);
}

TEST(IofContCalcClTest, PieceInfoOnBlockBorders)
{
    IofContCalcCl calc;
    const double box[5] = {0, 0, 0, 10, 10};

    // One end on a border is not enough: (5, 5) lies inside the block, so no piece is made and the
    // polyline still belongs to this test.
    auto inside = poly({{0, 5}, {5, 5}});
    EXPECT_EQ(calc.CreateContInfo(2, 2, 0, 0, box, inside.get()), nullptr);

    auto ring = poly({{2, 2}, {4, 2}, {4, 4}, {2, 2}}).release();
    std::unique_ptr<ContPieceInfo> closed(calc.CreateContInfo(2, 2, 0, 0, box, ring));
    ASSERT_NE(closed, nullptr);
    // A closed ring needs no border point to become a piece; kind 0 marks that it has no end on an
    // edge.
    EXPECT_EQ(closed->kind[0], 0);
    EXPECT_EQ(closed->polyline, ring);

    // Left edge of column 0 (no neighbour), along the edge for two more points, out through
    // the top-right corner (three counted neighbours).
    std::unique_ptr<ContPieceInfo> piece(
        calc.CreateContInfo(2, 2, 0, 0, box, poly({{0, 5}, {0, 6}, {0, 7}, {5, 7}, {10, 10}}).release()));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->kind[0], -1);
    EXPECT_EQ(piece->neighbourCount[0], 0);
    EXPECT_EQ(piece->borderRun[0], 3);
    EXPECT_EQ(piece->kind[1], 3);
    ASSERT_EQ(piece->neighbourCount[1], 3);
    // Each neighbour is checked by one coordinate, in the order they are listed: column 1 first,
    // then row 1, then back in column 0.
    EXPECT_EQ(piece->neighbours[1][0].column, 1);
    EXPECT_EQ(piece->neighbours[1][1].row, 1);
    EXPECT_EQ(piece->neighbours[1][2].column, 0);

    // Right edge of the last column, bottom edge of row 0: no neighbour blocks.
    std::unique_ptr<ContPieceInfo> last(
        calc.CreateContInfo(2, 2, 1, 0, box, poly({{10, 5}, {5, 5}, {5, 0}}).release()));
    ASSERT_NE(last, nullptr);
    // The kind still names the edge at the grid's rim; only the neighbour count drops to 0.
    EXPECT_EQ(last->kind[0], 1);
    EXPECT_EQ(last->kind[1], -2);
    EXPECT_EQ(last->neighbourCount[0], 0);
    EXPECT_EQ(last->neighbourCount[1], 0);
}

TEST(IofContCalcClTest, WiderThan)
{
    EXPECT_FALSE(IofContCalcCl::IsPolylineWiderThan(poly({{0, 0}}).get(), 1));
    EXPECT_FALSE(IofContCalcCl::IsPolylineWiderThan(poly({{0, 0}, {0.05, 0}}).get(), 0));
    EXPECT_TRUE(IofContCalcCl::IsPolylineWiderThan(poly({{0, 0}, {0.2, 0}}).get(), 0));
    // Each side is only 0.9, below the limit of 1, but the diagonal is about 1.27. With limit 0 a
    // width of 0.05 is still refused above, so some minimum applies.
    EXPECT_TRUE(IofContCalcCl::IsPolylineWiderThan(poly({{0, 0}, {0.9, 0.9}}).get(), 1));
    EXPECT_FALSE(IofContCalcCl::IsPolylineWiderThan(poly({{0, 0}, {0.5, 0.5}}).get(), 1));
}

} // namespace
