// The offset of random open polylines against OpenCASCADE's wire offset: the corners with
// intersection joins (corner mode 0) and with arc joins (corner mode 1).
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
#include <random>
#include <vector>

namespace {

struct Corner {
    double x, y;
    bool arcAfter;  // an arc leaves this point
};

/// Drops points where two straight edges run on in one line (the oracle splits its edges).
std::vector<Corner> simplified(const std::vector<Corner>& in) {
    std::vector<Corner> out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (i > 0 && i + 1 < in.size() && !in[i - 1].arcAfter && !in[i].arcAfter) {
            const double ux = in[i].x - in[i - 1].x, uy = in[i].y - in[i - 1].y;
            const double vx = in[i + 1].x - in[i].x, vy = in[i + 1].y - in[i].y;
            if (std::fabs(ux * vy - uy * vx) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy)) continue;
        }
        out.push_back(in[i]);
    }
    return out;
}

std::vector<Corner> oracle(const std::vector<gp_Pnt>& pts, GeomAbs_JoinType join, double d) {
    BRepBuilderAPI_MakePolygon poly;
    for (const gp_Pnt& p : pts) poly.Add(p);
    BRepOffsetAPI_MakeOffset off(poly.Wire(), join, Standard_True);
    off.Perform(d);
    std::vector<Corner> out;
    if (!off.IsDone()) return out;
    TopExp_Explorer w(off.Shape(), TopAbs_WIRE);
    if (!w.More()) return out;
    gp_Pnt last;
    for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current())); e.More(); e.Next()) {
        const gp_Pnt v = BRep_Tool::Pnt(e.CurrentVertex());
        out.push_back({v.X(), v.Y(), BRepAdaptor_Curve(e.Current()).GetType() == GeomAbs_Circle});
        BRepAdaptor_Curve c(e.Current());
        last = c.Value(e.Current().Orientation() == TopAbs_REVERSED ? c.FirstParameter() : c.LastParameter());
    }
    out.push_back({last.X(), last.Y(), false});
    return simplified(out);
}

std::vector<Corner> ours(const std::vector<gp_Pnt>& pts, int cornerMode, int side, double d) {
    auto* chain = held(new PmList());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        auto* e = new GtChainElement(new PmLine(SpCoord3(pts[i].X(), pts[i].Y(), 0), SpCoord3(pts[i + 1].X(), pts[i + 1].Y(), 0)));
        e->setDirection(1);
        chain->appendLast(e);
    }
    GtOffset* tool = held(new GtOffset(chain, d, side, 0));
    tool->setCornerMode(cornerMode);
    tool->doit();
    std::vector<Corner> out;
    for (GtChainElement* e : pmListItems<GtChainElement>(tool->getResultList())) {
        out.push_back({e->chainStartPoint().xcd(), e->chainStartPoint().ycd(), e->geometry()->geometryType() == kGeomTypeArc});
    }
    if (!out.empty()) {
        GtChainElement* lastElement = static_cast<GtChainElement*>(tool->getResultList()->lastItem());
        out.push_back({lastElement->chainEndPoint().xcd(), lastElement->chainEndPoint().ycd(), false});
    }
    tool->unref();
    chain->unref();
    return simplified(out);
}

}  // namespace

TEST(GtOffsetOracle, RandomOpenPolylinesMatchWireOffset) {
    std::mt19937 rng(5701);
    std::uniform_real_distribution<double> length(10.0, 20.0);
    std::uniform_real_distribution<double> turn(-1.7, 1.7);
    for (int run = 0; run < 40; ++run) {
        std::vector<gp_Pnt> pts{gp_Pnt(0, 0, 0)};
        double heading = turn(rng);
        for (int k = 0; k < 4; ++k) {
            if (k > 0) {
                double t = turn(rng);
                if (std::fabs(t) < 0.2) t += t < 0 ? -0.2 : 0.2;  // a real corner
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
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].x, want[i].x, 1e-7);
                EXPECT_NEAR(got[i].y, want[i].y, 1e-7);
                EXPECT_EQ(got[i].arcAfter, want[i].arcAfter);
            }
        }
    }
}
