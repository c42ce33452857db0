// Helpers of the project geometry tests: holding kernel objects, a placed project, and reading
// geometry handed out in model coordinates back in the project's stock frame.
#pragma once

#include "kernel/milling/KQProject.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPolyg3v.h"

#include <array>
#include <memory>
#include <vector>

namespace kqtest {

struct Unref {
    void operator()(const PmObject* p) const
    {
        if (p)
            p->unref();
    }
};
template <class T> using Held = std::unique_ptr<T, Unref>;

template <class T> Held<T> hold(T* p)
{
    if (p)
        p->ref();
    return Held<T>(p);
}

/// A project with the stock of that size and minimum corner placed by up direction and corner.
inline Held<KQProject> placedProject(const double* size, const double* position, int up = 0, int corner = 0)
{
    Held<KQProject> project = hold(new KQProject);
    project->SetMillingDirection(up, corner, size, position);
    return project;
}

using Xyz = std::array<double, 3>;

/// A point of model coordinates in the project's stock frame.
inline Xyz inStock(const KQProject& project, double x, double y, double z)
{
    SpCoord3 p(x, y, z);
    SpMat44(project.GetStockToModel()).affineConvertPointVector(p);
    return {p.px, p.py, p.pz};
}

/// A direction of model coordinates in the stock frame.
inline Xyz directionInStock(const KQProject& project, double x, double y, double z)
{
    const Xyz a = inStock(project, 0, 0, 0), b = inStock(project, x, y, z);
    return {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
}

/// The members of a composite in order.
inline std::vector<PmGeom*> membersOf(PmComposit* composite)
{
    std::vector<PmGeom*> members;
    PmList* list = composite->memberList();
    if (list)
        for (int more = list->top(); more; more = list->next())
            members.push_back(static_cast<PmGeom*>(list->item()));
    return members;
}

/// The points of a display polyline in the stock frame.
inline std::vector<Xyz> polylineInStock(const KQProject& project, PmGeom* member)
{
    auto* points = static_cast<PmGLPoints*>(member);
    std::vector<Xyz> out;
    TpArray<float>& data = points->pointData();
    for (int i = 0; i + 2 < data.arraySize(); i += 3)
        out.push_back(inStock(project, data[i], data[i + 1], data[i + 2]));
    return out;
}

/// One shaded quad in the stock frame: four vertices and the normal of its first vertex.
struct Quad {
    std::array<Xyz, 4> v;
    Xyz normal;
};

/// The polygons of a kind-21 member in chain order, in the stock frame.
inline std::vector<Quad> quadsInStock(const KQProject& project, PmGeom* member)
{
    std::vector<Quad> quads;
    for (SpPolyg3v_list* node = static_cast<PmGLPoints*>(member)->GetPolygonList(); node; node = node->next()) {
        const SpPolyg3v& polygon = node->polygonData();
        Quad q{};
        for (int k = 0; k < polygon.n() && k < 4; ++k) {
            const SpPolyg3v_format& f = polygon.vertexData()[k];
            q.v[k] = inStock(project, f.x, f.y, f.z);
        }
        const SpPolyg3v_format& f = polygon.vertexData()[0];
        q.normal = directionInStock(project, f.nx, f.ny, f.nz);
        quads.push_back(q);
    }
    return quads;
}

} // namespace kqtest
