// The offset fillet of two lines against the outside modeller's planar fillet.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmLine.h"
#include "kernel/tools/GtFilletGeom.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <Geom_Circle.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <cmath>

TEST(GtFilletOracle, CornerOfTwoLinesAgreesWithTheModeller) {
    // Two lines meeting at a corner c at an angle, in the plane z = 0; the picks lie on the
    // lines away from the corner.
    struct Case {
        SpCoord3 c;
        double dir1, dir2;  // directions of the lines from the corner, radians
        double r;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0, M_PI / 2, 2.0},
        {{3, -2, 0}, 0.3, 0.3 + M_PI / 2, 0.5},
        {{-1, 4, 0}, 1.0, 2.2, 1.25},
        {{2, 2, 0}, -0.5, 2.9, 0.75},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.dir1);
        const SpCoord3 e1 = tc.c + SpCoord3(std::cos(tc.dir1), std::sin(tc.dir1), 0) * 10;
        const SpCoord3 e2 = tc.c + SpCoord3(std::cos(tc.dir2), std::sin(tc.dir2), 0) * 10;
        auto* line1 = held(new PmLine(e1, tc.c));
        auto* line2 = held(new PmLine(tc.c, e2));
        const SpCoord3 pick1 = SpCoord3::middlePoint(e1, tc.c), pick2 = SpCoord3::middlePoint(tc.c, e2);
        auto* tool = held(new GtFillet(line1, line2, tc.r, SpCoord3(0, 0, 1), pick1, pick2, 1));
        tool->calculate();
        ASSERT_EQ(tool->getState(), 1);
        auto* arc = dynamic_cast<PmArc*>(tool->getFilletArc());
        ASSERT_NE(arc, nullptr);

        auto pnt = [](const SpCoord3& p) { return gp_Pnt(p.xcd(), p.ycd(), p.zcd()); };
        TopoDS_Edge edge1 = BRepBuilderAPI_MakeEdge(pnt(e1), pnt(tc.c));
        TopoDS_Edge edge2 = BRepBuilderAPI_MakeEdge(pnt(tc.c), pnt(e2));
        ChFi2d_FilletAPI fillet(edge1, edge2, gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
        ASSERT_TRUE(fillet.Perform(tc.r));
        TopoDS_Edge rest1, rest2;
        TopoDS_Edge filletEdge = fillet.Result(pnt(tc.c), rest1, rest2);
        ASSERT_FALSE(filletEdge.IsNull());
        double first = 0, last = 0;
        Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(filletEdge, first, last));
        ASSERT_FALSE(circle.IsNull());
        const gp_Pnt centre = circle->Location();
        const SpCoord3 m = arc->arcData().origin();
        EXPECT_NEAR(m.xcd(), centre.X(), 1e-9);
        EXPECT_NEAR(m.ycd(), centre.Y(), 1e-9);
        EXPECT_NEAR(arc->arcData().radius(), circle->Radius(), 1e-9);
        // The same two touching points, whichever way the modeller's arc runs.
        const gp_Pnt a = circle->Value(first), b = circle->Value(last);
        const SpCoord3 pa(a.X(), a.Y(), a.Z()), pb(b.X(), b.Y(), b.Z());
        const bool same = arc->startP().equ(pa, 1e-9) && arc->endP().equ(pb, 1e-9);
        const bool swapped = arc->startP().equ(pb, 1e-9) && arc->endP().equ(pa, 1e-9);
        EXPECT_TRUE(same || swapped);
        tool->unref();
        line1->unref();
        line2->unref();
    }
}
