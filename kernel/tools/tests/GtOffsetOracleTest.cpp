// The offset of random open and closed polylines against OpenCASCADE's wire offset: the
// corners with intersection joins (corner mode 0) and with arc joins (corner mode 1).
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtOffset.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Offsets random polylines twice, once with the tool and once with OpenCASCADE, and compares the
// two results within 1e-7. Open polylines become lists of corners that pass through the same
// simplification and are compared index by index. Closed ones stay as edges and are matched
// without regard to order, since the oracle's edges are collected with no agreed start or
// direction. The chain and the tool exist just for one call of offsetOf, which hands back plain
// coordinates.
struct Corner {
    double x, y;
    bool arcAfter; // an arc leaves this point
};

/// Drops points where two straight edges run on in one line (the oracle splits its edges).
std::vector<Corner> simplified(const std::vector<Corner>& in)
{
    std::vector<Corner> out;
    for (size_t i = 0; i < in.size(); ++i) {
        // The two end points always stay. An inner point can go when both the edge into it and the
        // edge out of it are straight, because a point next to an arc marks where the arc begins
        // or ends.
        if (i > 0 && i + 1 < in.size() && !in[i - 1].arcAfter && !in[i].arcAfter) {
            const double ux = in[i].x - in[i - 1].x, uy = in[i].y - in[i - 1].y;
            const double vx = in[i + 1].x - in[i].x, vy = in[i + 1].y - in[i].y;
            // The cross product is compared with the product of the lengths, so the limit is on
            // the sine of the turn and does not depend on scale. For (0,0), (5,0), (10,0) it is
            // 5*0 - 0*5 = 0 and the middle point is dropped.
            if (std::fabs(ux * vy - uy * vx) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy))
                continue;
        }
        out.push_back(in[i]);
    }
    return out;
}

// Gives the start of each edge in wire order plus the end of the last edge, taken from the first
// wire of the result. The list is empty when the offset fails or holds no wire.
std::vector<Corner> oracle(const std::vector<gp_Pnt>& pts, GeomAbs_JoinType join, double d)
{
    BRepBuilderAPI_MakePolygon poly;
    for (const gp_Pnt& p : pts)
        poly.Add(p);
    // The last argument asks for an open result, a line on one side, rather than a loop around the
    // polyline.
    BRepOffsetAPI_MakeOffset off(poly.Wire(), join, Standard_True);
    off.Perform(d);
    std::vector<Corner> out;
    if (!off.IsDone())
        return out;
    TopExp_Explorer w(off.Shape(), TopAbs_WIRE);
    if (!w.More())
        return out;
    gp_Pnt last;
    for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current())); e.More(); e.Next()) {
        const gp_Pnt v = BRep_Tool::Pnt(e.CurrentVertex());
        out.push_back({v.X(), v.Y(), BRepAdaptor_Curve(e.Current()).GetType() == GeomAbs_Circle});
        BRepAdaptor_Curve c(e.Current());
        // The explorer gives the vertex each edge starts from, so the wire's final point has to be
        // evaluated. The adaptor ignores the edge's orientation, so a reversed edge ends at its
        // first parameter.
        last = c.Value(e.Current().Orientation() == TopAbs_REVERSED ? c.FirstParameter() : c.LastParameter());
    }
    out.push_back({last.X(), last.Y(), false});
    return simplified(out);
}

/// A held chain of lines through the points, back to the first when `closed`.
PmList* polylineChain(const std::vector<gp_Pnt>& pts, bool closed)
{
    auto* chain = held(new PmList());
    const size_t n = pts.size();
    // Four points give i = 0 to 2 when open, so three lines. When closed, i also reaches 3 and the
    // modulo below joins the last point to the first.
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const gp_Pnt& a = pts[i];
        const gp_Pnt& b = pts[(i + 1) % n];
        auto* e = new GtChainElement(new PmLine(SpCoord3(a.X(), a.Y(), 0), SpCoord3(b.X(), b.Y(), 0)));
        e->setDirection(1);
        chain->appendLast(e);
    }
    return chain;
}

/// One element of an offset: its chain ends and whether it is an arc.
struct Edge {
    // From offsetOf these follow the chain's direction; from oracleLoop they follow the curve's
    // own parameter, so there a and b may be swapped.
    gp_Pnt a, b;
    bool arc;
};

/// The tool's offset of the polyline, element by element in result order.
std::vector<Edge> offsetOf(const std::vector<gp_Pnt>& pts, bool closed, int cornerMode, int side, double d)
{
    PmList* chain = polylineChain(pts, closed);
    GtOffset* tool = held(new GtOffset(chain, d, side, 0));
    tool->setCornerMode(cornerMode);
    tool->doit();
    std::vector<Edge> out;
    for (GtChainElement* e : pmListItems<GtChainElement>(tool->getResultList())) {
        const SpCoord3& a = e->chainStartPoint();
        const SpCoord3& b = e->chainEndPoint();
        out.push_back(
            {gp_Pnt(a.xcd(), a.ycd(), 0), gp_Pnt(b.xcd(), b.ycd(), 0), e->geometry()->geometryType() == kGeomTypeArc});
    }
    // The edges hold copied coordinates, so the tool and the chain can be released before the
    // return.
    tool->unref();
    chain->unref();
    return out;
}

// Turns n pieces into n + 1 corners, the start of each piece and the end of the last, to match the
// form oracle returns.
std::vector<Corner> ours(const std::vector<gp_Pnt>& pts, int cornerMode, int side, double d)
{
    const std::vector<Edge> edges = offsetOf(pts, /*closed=*/false, cornerMode, side, d);
    std::vector<Corner> out;
    out.reserve(edges.size() + 1);
    for (const Edge& e : edges)
        out.push_back({e.a.X(), e.a.Y(), e.arc});
    if (!edges.empty())
        out.push_back({edges.back().b.X(), edges.back().b.Y(), false});
    return simplified(out);
}

} // namespace

TEST(GtOffsetOracle, RandomOpenPolylinesMatchWireOffset)
{
    std::mt19937 rng(5701);
    // At the sharpest turn, 1.7 rad, an offset of 1 shortens a segment by tan(0.85), about 1.14,
    // at an inside corner. Even a segment of length 10 outlasts that at both ends.
    std::uniform_real_distribution<double> length(10.0, 20.0);
    std::uniform_real_distribution<double> turn(-1.7, 1.7);
    for (int run = 0; run < 40; ++run) {
        std::vector<gp_Pnt> pts{gp_Pnt(0, 0, 0)};
        double heading = turn(rng);
        for (int k = 0; k < 4; ++k) {
            if (k > 0) {
                double t = turn(rng);
                // Small turns are pushed away from zero, so 0.05 becomes 0.25 and -0.05 becomes
                // -0.25. A nearly straight joint could be dropped by the simplification on one
                // side and kept on the other.
                if (std::fabs(t) < 0.2)
                    t += t < 0 ? -0.2 : 0.2; // a real corner
                heading += t;
            }
            const double len = length(rng);
            pts.emplace_back(pts.back().X() + len * std::cos(heading), pts.back().Y() + len * std::sin(heading), 0);
        }
        for (const auto& [mode, join] : {std::pair{0, GeomAbs_Intersection}, std::pair{1, GeomAbs_Arc}}) {
            // The oracle's positive distance is the right-hand side, the tool's side -1.
            const std::vector<Corner> want = oracle(pts, join, 1.0);
            const std::vector<Corner> got = ours(pts, mode, -1, 1.0);
            SCOPED_TRACE(testing::Message() << "run " << run << " mode " << mode);
            // Stops the test on a mismatch, as the loop below indexes both lists by the same i.
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].x, want[i].x, 1e-7);
                EXPECT_NEAR(got[i].y, want[i].y, 1e-7);
                EXPECT_EQ(got[i].arcAfter, want[i].arcAfter);
            }
        }
    }
}

namespace {

// Collects the edges of the whole result in whatever order the explorer meets them, with ends in
// parameter order. A failed offset gives an empty list.
std::vector<Edge> oracleLoop(const std::vector<gp_Pnt>& pts, GeomAbs_JoinType join, double d)
{
    BRepBuilderAPI_MakePolygon poly;
    for (const gp_Pnt& p : pts)
        poly.Add(p);
    poly.Close();
    BRepOffsetAPI_MakeOffset off(poly.Wire(), join, Standard_False);
    off.Perform(d);
    std::vector<Edge> out;
    if (!off.IsDone())
        return out;
    for (TopExp_Explorer e(off.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(e.Current()));
        out.push_back({c.Value(c.FirstParameter()), c.Value(c.LastParameter()), c.GetType() == GeomAbs_Circle});
    }
    return out;
}

} // namespace

// Star-shaped pentagons, anticlockwise, every corner turning by at least 0.2 rad: the left side
// (the tool's side 1) is the inside, the oracle's negative distance; the right side the outside.
TEST(GtOffsetOracle, RandomClosedPolylinesMatchWireOffset)
{
    std::mt19937 rng(5702);
    std::uniform_real_distribution<double> radius(10.0, 20.0);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    int runs = 0;
    while (runs < 40) {
        std::vector<gp_Pnt> pts;
        for (int k = 0; k < 5; ++k) {
            // Neighbouring angles are 1.257 rad apart before the jitter, so between 0.457 and
            // 2.057 after it. The points therefore stay in anticlockwise order and no gap reaches
            // pi, which keeps the origin inside.
            const double a = 2 * std::numbers::pi * k / 5 + jitter(rng);
            const double r = radius(rng);
            pts.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        }
        bool sharp = true;
        for (int k = 0; k < 5; ++k) {
            const gp_Pnt& p = pts[(k + 4) % 5];
            const gp_Pnt& q = pts[k];
            const gp_Pnt& r = pts[(k + 1) % 5];
            // The signed turn at q, from the cross and dot products of the steps in and out: steps
            // (1,0) and (0,1) give atan2(1, 0), a left turn of pi/2.
            const double turn = std::atan2((q.X() - p.X()) * (r.Y() - q.Y()) - (q.Y() - p.Y()) * (r.X() - q.X()),
                                           (q.X() - p.X()) * (r.X() - q.X()) + (q.Y() - p.Y()) * (r.Y() - q.Y()));
            sharp = sharp && std::fabs(turn) >= 0.2;
        }
        // A rejected pentagon does not count as a run; the generator has moved on, so the next try
        // draws new points.
        if (!sharp)
            continue;
        for (const auto& [mode, join] : {std::pair{0, GeomAbs_Intersection}, std::pair{1, GeomAbs_Arc}}) {
            for (const auto& [side, signedDistance] : {std::pair{1, -1.0}, std::pair{-1, 1.0}}) {
                SCOPED_TRACE(testing::Message() << "run " << runs << " mode " << mode << " side " << side);
                const std::vector<Edge> want = oracleLoop(pts, join, signedDistance);
                const std::vector<Edge> got = offsetOf(pts, /*closed=*/true, mode, side, 1.0);
                // Without this, two empty results would agree in size and pass.
                ASSERT_FALSE(want.empty());
                ASSERT_EQ(got.size(), want.size());
                for (const Edge& g : got) {
                    bool found = false;
                    for (const Edge& w : want) {
                        // Either order of the ends is accepted, because the oracle's edges carry
                        // no chain direction.
                        const bool ends = (g.a.Distance(w.a) <= 1e-7 && g.b.Distance(w.b) <= 1e-7) ||
                                          (g.a.Distance(w.b) <= 1e-7 && g.b.Distance(w.a) <= 1e-7);
                        found = found || (ends && g.arc == w.arc);
                    }
                    EXPECT_TRUE(found) << "edge (" << g.a.X() << ", " << g.a.Y() << ") - (" << g.b.X() << ", "
                                       << g.b.Y() << ")" << (g.arc ? " arc" : " line");
                }
                // The pieces run on from one to the next, the last back to the first.
                for (size_t i = 0; i < got.size(); ++i) {
                    // The matching above ignores order, so the sequence and direction of the
                    // tool's pieces are checked here.
                    EXPECT_LE(got[i].b.Distance(got[(i + 1) % got.size()].a), 1e-7) << "after piece " << i;
                }
            }
        }
        ++runs;
    }
}
