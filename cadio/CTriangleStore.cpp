#include "cadio/CTriangleStore.h"

#include "kernel/values/SpPolyg3v.h"

#include <new>
#include <stdexcept>

CTriangleStore& CTriangleStore::instance()
{
    static CTriangleStore store;
    return store;
}

kqtri::KqTriMdl& CTriangleStore::model()
{
    if (!model_)
        model_ = std::make_unique<kqtri::KqTriMdl>();
    return *model_;
}

void CTriangleStore::clear()
{
    model_.reset();
}

bool CTriangleStore::addPolygons(SpPolyg3v_list* polygons)
{
    return polygons == nullptr || appendPolygons(polygons, model());
}

bool appendPolygons(SpPolyg3v_list* polygons, kqtri::KqTriMdl& model)
{
    if (polygons == nullptr)
        return true;
    try {
        kqtri::KqTriSurface surface;
        kqtri::KqPolyLine line;
        for (SpPolyg3v_list* node = polygons; node != nullptr; node = node->next()) {
            const SpPolyg3v& polygon = node->polygonData();
            line.Clear();
            const SpPolyg3v_format* vertices = polygon.vertexData();
            for (int i = 0; i < polygon.n(); ++i)
                line.Append({vertices[i].x, vertices[i].y, vertices[i].z});
            if (line.GetNumber() > 0)
                surface.AddPolygon(line);
        }
        if (surface.GetTriNumber() > 0)
            model.Append(std::move(surface));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        // A polygon too long for one block runs out of memory the same way.
        return false;
    }
}
