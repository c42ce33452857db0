// Solids and faces made and written by the outside CAD library, for the tests and the
// benchmark of the surface reader: each as it is or with every surface converted to a
// B-spline, written as trimmed surfaces (faces) or as B-rep solids.
#pragma once

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <string>
#include <vector>

namespace igestest {

struct OutsideShape {
    std::string name;
    TopoDS_Shape shape;
    bool solid = true;
};

inline TopoDS_Shape filletedBlock()
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-50, -40, 0), 100, 80, 25).Shape();
    // Twenty holes, then every edge rounded: some hundred faces.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            TopoDS_Shape hole =
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-36 + 18 * i, -27 + 18 * j, -1), gp_Dir(0, 0, 1)), 5, 30)
                    .Shape();
            box = BRepAlgoAPI_Cut(box, hole).Shape();
        }
    BRepFilletAPI_MakeFillet fillet(box);
    for (TopExp_Explorer e(box, TopAbs_EDGE); e.More(); e.Next())
        fillet.Add(2.0, TopoDS::Edge(e.Current()));
    fillet.Build();
    return fillet.IsDone() ? fillet.Shape() : box;
}

inline TopoDS_Shape gridSurface()
{
    TColgp_Array2OfPnt pts(1, 6, 1, 5);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j)
            pts.SetValue(i, j, gp_Pnt(10.0 * i, 8.0 * j, 4.0 * std::sin(0.9 * i) * std::cos(0.7 * j)));
    GeomAPI_PointsToBSplineSurface fit(pts);
    return BRepBuilderAPI_MakeFace(fit.Surface(), 1e-7).Shape();
}

inline std::vector<OutsideShape> outsideShapes()
{
    std::vector<OutsideShape> shapes;
    shapes.push_back({"box", BRepPrimAPI_MakeBox(gp_Pnt(-5, 2, 1), 30, 20, 10).Shape()});
    shapes.push_back({"cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 4, 5), gp_Dir(0, 0, 1)), 12, 30).Shape()});
    shapes.push_back({"sphere", BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 15).Shape()});
    shapes.push_back({"torus", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20, 6).Shape()});
    shapes.push_back({"filleted block", filletedBlock()});
    shapes.push_back({"grid surface", gridSurface(), false});
    {
        TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 5).Shape();
        for (double x : {15.0, 45.0}) {
            TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 20, -1), gp_Dir(0, 0, 1)), 6, 7).Shape();
            plate = BRepAlgoAPI_Cut(plate, hole).Shape();
        }
        shapes.push_back({"plate with two holes", plate});
    }
    {
        TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10, 40).Shape();
        // A large box tilted by 30 degrees about x removes everything above an inclined plane.
        gp_Trsf tilt;
        tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 25), gp_Dir(1, 0, 0)), 30.0 * M_PI / 180.0);
        TopoDS_Shape cutter =
            BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-100, -100, 25), 200, 200, 100).Shape(), tilt).Shape();
        shapes.push_back({"cylinder cut by an inclined plane", BRepAlgoAPI_Cut(cylinder, cutter).Shape()});
    }
    return shapes;
}

inline TopoDS_Shape nurbsConverted(const TopoDS_Shape& shape)
{
    return BRepBuilderAPI_NurbsConvert(shape, true).Shape();
}

/// Writes the shape: B-rep mode 1 (186/514/510/508/504) or 0 (144/142/128 faces).
inline bool writeOutside(const TopoDS_Shape& shape, const std::string& path, bool brep, bool inch = false,
                         bool parameterCurves = true)
{
    IGESControl_Controller::Init();
    // Some writers leave out the loops' parameter-space curves: the faces keep model-space
    // curves only.
    Interface_Static::SetIVal("write.surfacecurve.mode", parameterCurves ? 1 : 0);
    IGESControl_Writer writer(inch ? "INCH" : "MM", brep ? 1 : 0);
    writer.AddShape(shape);
    writer.ComputeModel();
    return writer.Write(path.c_str());
}

} // namespace igestest
