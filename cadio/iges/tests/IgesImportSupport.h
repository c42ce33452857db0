// For the tests and the benchmark of the IGES import: the triangles a translation hands to its
// polygon sink, their area and box; the outside CAD library's read and mesh of the same file as
// the reference; and the status of
// trimmed surfaces that a writer groups.
#pragma once

#include "cadio/iges/IgesFileTranslation.h"
#include "cadio/iges/IgesTranslators.h"
#include "kernel/model/SfModel.h"
#include "kernel/values/SpPolyg3v.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IGESControl_Reader.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cadiotest {

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

inline double triangleArea(const Point& a, const Point& b, const Point& c)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

struct Mesh {
    /// One entry per surface handed to the sink.
    std::vector<std::vector<Triangle>> surfaces;

    double area() const
    {
        double sum = 0.0;
        for (const auto& s : surfaces)
            for (const Triangle& t : s)
                sum += triangleArea(t[0], t[1], t[2]);
        return sum;
    }
    std::size_t triangles() const
    {
        std::size_t n = 0;
        for (const auto& s : surfaces)
            n += s.size();
        return n;
    }
    /// Minimum x, y, z then maximum.
    std::array<double, 6> box() const
    {
        std::array<double, 6> b{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
        for (const auto& s : surfaces)
            for (const Triangle& t : s)
                for (const Point& p : t)
                    for (int d = 0; d < 3; ++d) {
                        b[d] = std::min(b[d], p[d]);
                        b[3 + d] = std::max(b[3 + d], p[d]);
                    }
        return b;
    }
};

/// The sink of a test: every display polygon (convex) fanned into triangles.
inline bool collectPolygons(Mesh& mesh, SpPolyg3v_list* list)
{
    std::vector<Triangle> surface;
    for (SpPolyg3v_list* e = list; e; e = e->next()) {
        const SpPolyg3v& polygon = e->polygonData();
        const SpPolyg3v_format* v = polygon.vertexData();
        auto at = [&](int i) { return Point{v[i].x, v[i].y, v[i].z}; };
        for (int i = 1; i + 1 < polygon.n(); ++i)
            surface.push_back({at(0), at(i), at(i + 1)});
    }
    mesh.surfaces.push_back(std::move(surface));
    return true;
}

/// Translates a file as the converter does, into a fresh document: the translation's result
/// and the triangles.
struct Translation {
    Mesh mesh;
    SfModel* model = nullptr;
    int result = -1;

    Translation(const std::string& input, double toleranceMm, const std::string& workFolder)
    {
        IgesConversion& state = igesConversion();
        state.reset();
        state.toleranceMm = toleranceMm;
        state.revolutionTolerance = igesRevolutionTolerance(toleranceMm);
        state.polygonSink = [this](SpPolyg3v_list* list) { return collectPolygons(mesh, list); };
        model = new SfModel();
        model->ref();
        model->setupList();
        state.model = model;
        IgesFileRun run;
        run.input = input;
        run.logPath = workFolder + "/igeslog";
        run.mapPath = workFolder + "/gmap";
        run.layerMapPath = workFolder + "/layerMap";
        run.colorMapPath = workFolder + "/colorMap";
        result = translateIgesFile(run);
        state.model = nullptr;
        state.polygonSink = nullptr;
    }
    ~Translation() { model->unref(); }
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;
};

/// The outside library's reading of the file and its mesh at the deflection.
struct OutsideMesh {
    double area = 0.0;
    std::size_t triangles = 0;
    /// The exact box of the shape (not of the mesh).
    std::array<double, 6> box{};
    bool ok = false;

    OutsideMesh(const std::string& path, double deflection)
    {
        IGESControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
            return;
        reader.TransferRoots();
        const TopoDS_Shape shape = reader.OneShape();
        BRepMesh_IncrementalMesh mesher(shape, deflection);
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(e.Current()), location);
            if (t.IsNull())
                continue;
            const gp_Trsf trsf = location.Transformation();
            for (int i = 1; i <= t->NbTriangles(); ++i) {
                int a, b, c;
                t->Triangle(i).Get(a, b, c);
                auto node = [&](int k) {
                    const gp_Pnt p = t->Node(k).Transformed(trsf);
                    return Point{p.X(), p.Y(), p.Z()};
                };
                area += triangleArea(node(a), node(b), node(c));
                ++triangles;
            }
        }
        Bnd_Box bounds;
        BRepBndLib::AddOptimal(shape, bounds, /*useTriangulation=*/false, /*useShapeTolerance=*/false);
        bounds.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
        ok = true;
    }
};

/// The status of every trimmed surface (144) of an IGES file: true when all of them are
/// dependent (subordinate switch not 0), and with `detach` they are made independent.
inline bool trimmedSurfacesDependent(std::string& iges, bool detach)
{
    bool dependent = true;
    std::size_t lineStart = 0;
    int directoryLine = 0;
    while (lineStart < iges.size()) {
        std::size_t lineEnd = iges.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = iges.size();
        if (lineEnd - lineStart >= 73 && iges[lineStart + 72] == 'D' && directoryLine++ % 2 == 0 &&
            std::stoi(iges.substr(lineStart, 8)) == 144) {
            // Status columns 65-72: blank, subordinate, use, hierarchy, two digits each.
            dependent = dependent && iges.compare(lineStart + 66, 2, "00") != 0;
            if (detach)
                iges.replace(lineStart + 66, 2, "00");
        }
        lineStart = lineEnd + 1;
    }
    return dependent;
}

/// True when the file has an unordered group with back pointers (402 form 1).
inline bool hasPlainGroup(const std::string& iges)
{
    std::size_t lineStart = 0;
    int directoryLine = 0;
    while (lineStart < iges.size()) {
        std::size_t lineEnd = iges.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = iges.size();
        if (lineEnd - lineStart >= 73 && iges[lineStart + 72] == 'D' && directoryLine++ % 2 == 1 &&
            std::stoi(iges.substr(lineStart, 8)) == 402 && std::stoi(iges.substr(lineStart + 32, 8)) == 1)
            return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace cadiotest
