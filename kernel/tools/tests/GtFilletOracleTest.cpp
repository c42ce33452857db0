// The offset fillet of two lines, and of Bezier curves, against the outside modeller's planar
// fillet.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/tools/GtFilletGeom.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <ChFi2d_FilletAPI.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <cmath>

TEST(GtFilletOracle, CornerOfTwoLinesAgreesWithTheModeller)
{
    // Two lines meeting at a corner c at an angle, in the plane z = 0; the picks lie on the
    // lines away from the corner.
    struct Case {
        SpCoord3 c;
        double dir1, dir2; // directions of the lines from the corner, radians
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

namespace {

gp_Pnt toPnt(const SpCoord3& p)
{
    return gp_Pnt(p.xcd(), p.ycd(), p.zcd());
}

/// p turned about the x axis by `tilt` radians, then moved by `shift`: the fillet plane need not
/// be z = 0.
SpCoord3 placed(double x, double y, double tilt, const SpCoord3& shift)
{
    return SpCoord3(x, y * std::cos(tilt), y * std::sin(tilt)) + shift;
}

/// A cubic Bezier curve of one segment through its four control points.
PmBezier* cubic(const SpCoord3 (&p)[4])
{
    const double knots[2] = {0.0, 1.0};
    double points[12];
    for (int i = 0; i < 4; ++i) {
        points[3 * i] = p[i].xcd();
        points[3 * i + 1] = p[i].ycd();
        points[3 * i + 2] = p[i].zcd();
    }
    return new PmBezier(4, 1, knots, points, 0);
}

Handle(Geom_BezierCurve) occCubic(const SpCoord3 (&p)[4])
{
    TColgp_Array1OfPnt poles(1, 4);
    for (int i = 0; i < 4; ++i)
        poles.SetValue(i + 1, toPnt(p[i]));
    return new Geom_BezierCurve(poles);
}

} // namespace

TEST(GtFilletOracle, BezierCurvesAgreeWithTheModeller)
{
    // A cubic arch leaving the corner c and a second curve leaving it at an angle: a line, or
    // another cubic bending away. The whole figure is tilted out of z = 0 so that the copies
    // must be rebuilt in the fillet plane. The picks lie on the curves, well away from c.
    struct Case {
        const char* name;
        bool secondIsBezier;
        double tilt;
        double r;
    };
    const Case cases[] = {
        {"arch and line, flat", false, 0.0, 1.0},
        {"arch and line, tilted", false, 0.7, 0.6},
        {"two arches, flat", true, 0.0, 0.8},
        {"two arches, tilted", true, -1.1, 1.5},
    };
    const double tolerance = 1e-3; // the kernel offsets a Bezier curve within its own tolerance
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const SpCoord3 shift(1, -2, 3);
        auto at = [&](double x, double y) { return placed(x, y, tc.tilt, shift); };
        const SpCoord3 arch[4] = {at(0, 0), at(1, 4), at(5, 6), at(10, 6)};
        const SpCoord3 other[4] = {at(0, 0), at(4, -1), at(7, -1), at(10, 1)};
        const SpCoord3 lineEnd = at(10, -2);
        PmGeom* second = tc.secondIsBezier ? static_cast<PmGeom*>(cubic(other)) : new PmLine(at(0, 0), lineEnd);
        auto* first = held(cubic(arch));
        held(second);
        const SpCoord3 normal = SpCoord3(0, -std::sin(tc.tilt), std::cos(tc.tilt));
        const SpCoord3 pick1 = at(5, 5.2);
        const SpCoord3 pick2 = tc.secondIsBezier ? at(7, -0.7) : at(7, -1.4);
        auto* tool = held(new GtFillet(first, second, tc.r, normal, pick1, pick2, 1));
        tool->calculate();
        ASSERT_EQ(tool->getState(), 1);
        auto* arc = dynamic_cast<PmArc*>(tool->getFilletArc());
        ASSERT_NE(arc, nullptr);

        Handle(Geom_Curve) occFirst = occCubic(arch);
        Handle(Geom_Curve) occSecond;
        TopoDS_Edge edge2;
        if (tc.secondIsBezier) {
            occSecond = occCubic(other);
            edge2 = BRepBuilderAPI_MakeEdge(occSecond);
        } else {
            edge2 = BRepBuilderAPI_MakeEdge(toPnt(at(0, 0)), toPnt(lineEnd));
            double f = 0, l = 0;
            occSecond = BRep_Tool::Curve(edge2, f, l);
        }
        TopoDS_Edge edge1 = BRepBuilderAPI_MakeEdge(occFirst);
        ChFi2d_FilletAPI fillet(edge1, edge2, gp_Pln(toPnt(shift), gp_Dir(normal.xcd(), normal.ycd(), normal.zcd())));
        ASSERT_TRUE(fillet.Perform(tc.r));
        TopoDS_Edge rest1, rest2;
        TopoDS_Edge filletEdge = fillet.Result(toPnt(at(0.5, 0.5)), rest1, rest2);
        ASSERT_FALSE(filletEdge.IsNull());
        double first0 = 0, last0 = 0;
        Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(filletEdge, first0, last0));
        ASSERT_FALSE(circle.IsNull());

        const SpCoord3 m = arc->arcData().origin();
        EXPECT_LT(toPnt(m).Distance(circle->Location()), tolerance);
        EXPECT_NEAR(arc->arcData().radius(), tc.r, 1e-9);
        // The centre stands the radius off both curves, and the arc touches each of them.
        for (const Handle(Geom_Curve) & curve : {occFirst, occSecond}) {
            GeomAPI_ProjectPointOnCurve foot(toPnt(m), curve);
            ASSERT_GT(foot.NbPoints(), 0);
            EXPECT_NEAR(foot.LowerDistance(), tc.r, tolerance);
        }
        const gp_Pnt a = circle->Value(first0), b = circle->Value(last0);
        const double same = std::max(toPnt(arc->startP()).Distance(a), toPnt(arc->endP()).Distance(b));
        const double swapped = std::max(toPnt(arc->startP()).Distance(b), toPnt(arc->endP()).Distance(a));
        EXPECT_LT(std::min(same, swapped), tolerance);
        tool->unref();
        first->unref();
        second->unref();
    }
}

TEST(GtFilletOracle, ABezierCurveWithAKinkHasNoOffsetSideAndNoFillet)
{
    // Two segments meeting at (5, 5) with a right-angle turn: no single side to offset towards.
    const double knots[3] = {0.0, 0.5, 1.0};
    const double points[24] = {0, 0, 0, 1, 2, 0, 3, 4, 0, 5, 5, 0, 5, 5, 0, 6, 3, 0, 8, 1, 0, 10, 0, 0};
    auto* kinked = held(new PmBezier(4, 2, knots, points, 0));
    auto* line = held(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, -3, 0)));
    auto* tool = held(new GtFillet(kinked, line, 0.5, SpCoord3(0, 0, 1), SpCoord3(3, 4, 0), SpCoord3(5, -1.5, 0), 1));
    tool->calculate();
    EXPECT_EQ(tool->getState(), 0);
    tool->unref();
    kinked->unref();
    line->unref();
}
