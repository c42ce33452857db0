// CL path linking (codes and points of the inserted moves, with and without a stock map),
// trimming by a region outline, splitting at a height and Z passes.
#include "math/TPMCLPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "math/TPMYCLFile.h"
#include "math/TPMZMap.h"

namespace {

TPMCLPathElm cutElm(const TPMVec3D& a, const TPMVec3D& b, int segment)
{
    TPMCLPathElm e;
    e.SetCuttingInfo(1, 800.0f, 12000);
    e.SetSegmentID(segment);
    e.AddPoint(a);
    e.AddPoint(b);
    return e;
}

// From point (0, 0, 50); element 0 along y = 0, element 1 back along y = 10, both at z = 0.
TPMCLPath twoPasses()
{
    TPMCLPath path;
    path.SetFromPoint(0.0, 0.0, 50.0);
    path.AddElm(cutElm(TPMVec3D(10, 0, 0), TPMVec3D(20, 0, 0), 1));
    path.AddElm(cutElm(TPMVec3D(20, 10, 0), TPMVec3D(10, 10, 0), 2));
    return path;
}

std::vector<int> codes(const TPMCLPath& path)
{
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(path.GetSize()));
    for (int k = 0; k < path.GetSize(); ++k)
        out.push_back(path.GetElm(k).GetElmMode());
    return out;
}

bool same(const TPMVec3D& a, const TPMVec3D& b)
{
    return a.IsEqual(b, 1e-9);
}

TEST(CLPathLink, SafetyConectLinksAtTheFromHeight)
{
    TPMCLPath path = twoPasses();
    path.SafetyConect();
    ASSERT_EQ(codes(path), (std::vector<int>{400, 410, 550, 451, 500, 410, 550, 451, 450}));
    struct Move {
        int index;
        TPMVec3D from, to;
        int segment;
    };
    const Move moves[] = {
        {0, {0, 0, 50}, {10, 0, 50}, 1},   {1, {10, 0, 50}, {10, 0, 0}, 1},   {3, {20, 0, 0}, {20, 0, 50}, 1},
        {4, {20, 0, 50}, {20, 10, 50}, 1}, {5, {20, 10, 50}, {20, 10, 0}, 2}, {7, {10, 10, 0}, {10, 10, 50}, 2},
        {8, {10, 10, 50}, {0, 0, 50}, 2},
    };
    for (const Move& m : moves) {
        const TPMCLPathElm& e = path.GetElm(m.index);
        ASSERT_EQ(e.GetPointNumber(), 2) << m.index;
        EXPECT_TRUE(same(e.GetFirst(), m.from)) << m.index;
        EXPECT_TRUE(same(e.GetLast(), m.to)) << m.index;
        EXPECT_EQ(e.GetSegmentID(), m.segment) << m.index;
        EXPECT_EQ(e.GetSpindle(), 12000) << m.index;
        EXPECT_EQ(e.GetElmType(), TPMCLPathElm::kTypePolyLine);
    }
    EXPECT_TRUE(path.IsConect(1e-9));
}

TEST(CLPathLink, TouchingEndsGetNoLinks)
{
    TPMCLPath path;
    path.SetFromPoint(0.0, 0.0, 0.0);
    path.AddElm(cutElm(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 0), 1));
    path.AddElm(cutElm(TPMVec3D(10, 0.002, 0), TPMVec3D(0, 0, 0), 1)); // gap below sqrt(1e-5)
    path.SafetyConect();
    EXPECT_EQ(codes(path), (std::vector<int>{550, 550}));
}

TEST(CLPathLink, StockMapSplitsApproachesAndRetracts)
{
    TPMZMap stock;
    ASSERT_TRUE(stock.SetParam(TPMVec2D(-5, -5), 1.0, 1.0, 31, 21));
    ASSERT_TRUE(stock.AllocZMap());
    stock.AllSetZ(5.0f);

    TPMCLPath path = twoPasses();
    path.OptiConect(&stock, 1.0, false);
    ASSERT_EQ(codes(path), (std::vector<int>{400, 401, 411, 550, 460, 451, 500, 401, 411, 550, 451, 450}));
    // Down to the stock top at 5, then into it; out of the stock at 5, up to the top + margin.
    EXPECT_TRUE(same(path.GetElm(1).GetLast(), TPMVec3D(10, 0, 5)));
    EXPECT_TRUE(same(path.GetElm(4).GetLast(), TPMVec3D(20, 0, 5)));
    EXPECT_EQ(path.GetElm(4).GetSegmentID(), 1);
    EXPECT_EQ(path.GetElm(5).GetSegmentID(), 2); // the upper retract belongs to the next pass
    EXPECT_TRUE(same(path.GetElm(5).GetLast(), TPMVec3D(20, 0, 6)));
    EXPECT_TRUE(same(path.GetElm(6).GetLast(), TPMVec3D(20, 10, 6)));
    EXPECT_TRUE(path.IsConect(1e-9));

    // With the clearance flag the map is not consulted.
    TPMCLPath plain = twoPasses();
    plain.OptiConect(&stock, 1.0, true);
    EXPECT_EQ(codes(plain), (std::vector<int>{400, 410, 550, 451, 500, 410, 550, 451, 450}));
}

TEST(CLPathLink, ClearanceConectKeepsAboveTheFromPoint)
{
    for (bool keep : {false, true}) {
        TPMCLPath path = twoPasses();
        path.SetClearanceZ(10.0);
        path.ClearanceConect(nullptr, 0.0, false, keep);
        ASSERT_EQ(codes(path), (std::vector<int>{400, 410, 550, 451, 500, 410, 550, 451, 450}));
        EXPECT_DOUBLE_EQ(path.GetElm(4).GetFirst().z, keep ? 50.0 : 10.0);
        EXPECT_DOUBLE_EQ(path.GetElm(0).GetLast().z, 50.0); // the start link uses the from point
    }
}

TEST(CLPathLink, ZMoveRepeatsEachElementHighestPassFirst)
{
    TPMCLPath path;
    path.AddElm(cutElm(TPMVec3D(0, 0, 0), TPMVec3D(5, 0, 0), 3));
    TPMCLPath out;
    EXPECT_TRUE(path.ZMove(2, 1.0, out));
    ASSERT_EQ(out.GetSize(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(out.GetElm(k).GetFirst().z, 2.0 - k);
        EXPECT_DOUBLE_EQ(out.GetElm(k).GetLast().z, 2.0 - k);
        EXPECT_EQ(out.GetElm(k).GetSegmentID(), 3);
    }
    EXPECT_TRUE(path.ZMove(-1, 1.0, out));
    EXPECT_TRUE(out.IsEmpty());
}

TPMPntsLine square(double lo, double hi)
{
    TPMPntsLine s;
    s.AddPoint(lo, lo, 0);
    s.AddPoint(hi, lo, 0);
    s.AddPoint(hi, hi, 0);
    s.AddPoint(lo, hi, 0);
    s.AddPoint(lo, lo, 0);
    return s;
}

TEST(CLPathLink, TrimSplitsElementsAtTheOutline)
{
    TPMCLPath path;
    path.AddElm(cutElm(TPMVec3D(-5, 5, 1), TPMVec3D(15, 5, 1), 4));
    TPMCLPath inside, outside;
    EXPECT_TRUE(path.TrimInOut(square(0, 10), inside, outside));
    ASSERT_EQ(inside.GetSize(), 1);
    ASSERT_EQ(outside.GetSize(), 2);
    EXPECT_NEAR(inside.GetElm(0).GetFirst().x, 0.0, 1e-9);
    EXPECT_NEAR(inside.GetElm(0).GetLast().x, 10.0, 1e-9);
    EXPECT_EQ(inside.GetElm(0).GetSegmentID(), 4);

    // A frame that moves and turns both the outline and the path changes nothing, and the
    // pieces come back where they were.
    const double turnAndMove[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, -20, 3, 1};
    TPMCLPath in2, out2;
    path.TrimInOut(square(0, 10), in2, out2, turnAndMove);
    ASSERT_EQ(in2.GetSize(), 1);
    ASSERT_EQ(out2.GetSize(), 2);
    EXPECT_TRUE(in2.GetElm(0).GetFirst().IsEqual(inside.GetElm(0).GetFirst(), 1e-9));
    EXPECT_TRUE(in2.GetElm(0).GetLast().IsEqual(inside.GetElm(0).GetLast(), 1e-9));

    // Keep mode 0 of a path wholly outside leaves nothing; Trimed keeps the outside here.
    TPMCLPath away;
    away.AddElm(cutElm(TPMVec3D(20, 20, 0), TPMVec3D(30, 20, 0), 1));
    TPMCLPath kept;
    away.Trim(square(0, 10), kept, 0);
    EXPECT_TRUE(kept.IsEmpty());
    path.Trimed(square(0, 10), 1);
    EXPECT_EQ(path.GetSize(), 2);
}

TEST(CLPathLink, DivideZSplitsAtTheHeight)
{
    TPMCLPath path;
    path.AddElm(cutElm(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 10), 6));
    TPMCLPath lower, upper;
    EXPECT_TRUE(path.DivideZ(5.0, lower, upper));
    ASSERT_EQ(lower.GetSize(), 1);
    ASSERT_EQ(upper.GetSize(), 1);
    EXPECT_NEAR(lower.GetElm(0).GetLast().z, 5.0, 1e-9);
    EXPECT_NEAR(upper.GetElm(0).GetFirst().z, 5.0, 1e-9);
    EXPECT_EQ(upper.GetElm(0).GetSegmentID(), 6);
}

// A half circle of radius 10 about the origin in the XZ plane, from (10, 0, 0) over (0, 0, 10)
// to (-10, 0, 0), cut at 600 mm/min.
TPMCLPathElm halfCircle()
{
    TPMCircleInfo arc;
    arc.startPos[0] = 10.0f;
    arc.endPos[0] = -10.0f;
    arc.radius = 10.0;
    arc.direction = 1;
    arc.openArc = 1;
    arc.normal[1] = -1.0f;
    TPMCLPathElm e;
    e.SetCuttingInfo(0, 600.0f, 12000);
    e.SetCircleElm(arc, 0.001);
    return e;
}

TEST(CLPathLink, DivideZGivesEachPieceOfAnArcItsOwnArc)
{
    TPMCLPath path;
    path.AddElm(halfCircle());
    TPMCLPath lower, upper;
    ASSERT_TRUE(path.DivideZ(5.0, lower, upper));
    // Below z = 5 from 0 to 30 degrees and from 150 to 180; above from 30 to 150.
    ASSERT_EQ(lower.GetSize(), 2);
    ASSERT_EQ(upper.GetSize(), 1);
    EXPECT_NEAR(lower.GetCuttingTime() + upper.GetCuttingTime(), path.GetCuttingTime(), 1e-6);
    // The pieces meet where the arc's polyline crosses z = 5, within its chord tolerance.
    EXPECT_NEAR(upper.GetElm(0).GetLength(), 10.0 * 2.0 * M_PI / 3.0, 0.01);
    for (const TPMCLPath* part : {&lower, &upper}) {
        for (int k = 0; k < part->GetSize(); ++k) {
            const TPMCLPathElm& piece = part->GetElm(k);
            ASSERT_EQ(piece.GetElmType(), TPMCLPathElm::kTypeCircle);
            const TPMCircleInfo& arc = piece.GetCircleInfo();
            EXPECT_TRUE(TPMVec3D(arc.startPos).IsEqual(piece.GetFirst(), 1e-3));
            EXPECT_TRUE(TPMVec3D(arc.endPos).IsEqual(piece.GetLast(), 1e-3));
        }
    }
}

TEST(CLPathLink, ZMoveMovesAnArcWithItsCentre)
{
    // A quarter circle of radius 5 about the origin in the XY plane.
    TPMCircleInfo quarter;
    quarter.startPos[0] = 5.0f;
    quarter.endPos[1] = 5.0f;
    quarter.radius = 5.0;
    quarter.direction = 1;
    quarter.normal[2] = 1.0f;
    TPMCLPathElm arc;
    arc.SetCuttingInfo(0, 600.0f, 12000);
    arc.SetCircleElm(quarter, 0.01);
    TPMCLPath path;
    path.SetFromPoint(5.0, 0.0, 5.0);
    path.AddElm(arc);
    TPMCLPath moved;
    ASSERT_TRUE(path.ZMove(1, 5.0, moved));
    ASSERT_EQ(moved.GetSize(), 2);
    EXPECT_FLOAT_EQ(moved.GetElm(0).GetCircleInfo().centerPos[2], 5.0f);
    EXPECT_FLOAT_EQ(moved.GetElm(0).GetCircleInfo().startPos[2], 5.0f);
    EXPECT_FLOAT_EQ(moved.GetElm(1).GetCircleInfo().centerPos[2], 0.0f);

    // Written to a CL file and read back, the raised arc keeps its radius at its new height.
    const std::vector<std::uint8_t> bytes = TPMYCLFile::Encode(moved, "moved.ycl", std::tm{});
    TPMCLPath read;
    ASSERT_TRUE(TPMYCLFile::Decode(read, bytes.data(), bytes.size()));
    // The reader puts the from point in an element of its own before the first arc.
    ASSERT_EQ(read.GetSize(), 3);
    const TPMCLPathElm& raised = read.GetElm(1);
    ASSERT_EQ(raised.GetElmType(), TPMCLPathElm::kTypeCircle);
    EXPECT_NEAR(raised.GetCircleInfo().radius, 5.0, 1e-5);
    EXPECT_FLOAT_EQ(raised.GetCircleInfo().centerPos[2], 5.0f);
    EXPECT_NEAR(raised.GetLength(), 5.0 * M_PI / 2.0, 1e-5);
    EXPECT_TRUE(raised.GetLast().IsEqual(TPMVec3D(0, 5, 5), 1e-5));
}

} // namespace
