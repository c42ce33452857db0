// The benchmark's part: a plate 200 x 200 x 10 with 400 through holes on a 20 x 20 grid, the
// rim of every hole rounded at top and bottom (about 1200 trimmed B-spline faces), written by
// the outside CAD library in faces mode.
#pragma once

#include "iges/tests/OutsideShapes.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <string>

namespace cadiobench {

inline TopoDS_Shape holedPlate()
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 200, 200, 10).Shape();
    BRep_Builder builder;
    TopoDS_Compound holes;
    builder.MakeCompound(holes);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            builder.Add(
                holes,
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 10 * i, 5 + 10 * j, -1), gp_Dir(0, 0, 1)), 3, 12).Shape());
    plate = BRepAlgoAPI_Cut(plate, holes).Shape();
    BRepFilletAPI_MakeFillet fillet(plate);
    for (TopExp_Explorer e(plate, TopAbs_EDGE); e.More(); e.Next()) {
        // The hole rims: circles of radius 3 (the plate's straight edges stay sharp).
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        double first, last;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (!curve.IsNull() && curve->DynamicType() == STANDARD_TYPE(Geom_Circle))
            fillet.Add(0.5, edge);
    }
    fillet.Build();
    return fillet.IsDone() ? fillet.Shape() : plate;
}

/// Writes the plate (every surface a B-spline) once per process; its path.
inline const std::string& holedPlateFile(const std::string& folder)
{
    static const std::string path = [&folder] {
        std::string p = folder + "/holed-plate.igs";
        igestest::writeOutside(igestest::nurbsConverted(holedPlate()), p, /*brep=*/false);
        return p;
    }();
    return path;
}

} // namespace cadiobench
