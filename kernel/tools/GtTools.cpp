#include "kernel/tools/GtTools.h"

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"

#include <cstring>
#include <optional>

namespace {

// Type ids of the conic entities; their flat records hold their values' fields in order.
constexpr int kArcId = 1131;
constexpr int kCircleId = 1132;
constexpr int kEllArcId = 1141;
constexpr int kEllipseId = 1142;

// Conics become curves within this tolerance.
constexpr double kConicTolerance = 0.001;

/// The flat record of the entity as doubles, when it has exactly `count` of them.
bool readRecord(PmGeom* geom, int count, double* out) {
    if (geom->geomDataSize() != count * static_cast<int>(sizeof(double))) return false;
    return geom->geomData(out) == 1;
}

SpCoord3 at(const double* v) { return SpCoord3(v[0], v[1], v[2]); }

/// The curve of a conic entity from its record: centre, radius or radii (and rotation),
/// normal, x axis, then the two angles of an arc.
std::optional<SpBezier> conicCurve(PmGeom* geom, int id) {
    double v[14] = {};
    switch (id) {
    case kCircleId: {
        if (!readRecord(geom, 10, v)) return std::nullopt;
        SpCircle3 c;
        c.setOrigin(at(v));
        c.setRadius(v[3]);
        c.setNormal(at(v + 4));
        c.setXaxis(at(v + 7));
        return SpBezier(c, kConicTolerance);
    }
    case kArcId: {
        if (!readRecord(geom, 12, v)) return std::nullopt;
        SpArc3 a;
        a.setOrigin(at(v));
        a.setRadius(v[3]);
        a.setNormal(at(v + 4));
        a.setXaxis(at(v + 7));
        a.setAngle(v[10], v[11]);
        return SpBezier(a, kConicTolerance);
    }
    case kEllipseId: {
        if (!readRecord(geom, 12, v)) return std::nullopt;
        SpEllipse3 e;
        e.setOrigin(at(v));
        e.setRadius(v[3], v[4]);
        e.setSelf(v[5]);
        e.setNormal(at(v + 6));
        e.setXaxis(at(v + 9));
        return SpBezier(e, kConicTolerance);
    }
    case kEllArcId: {
        if (!readRecord(geom, 14, v)) return std::nullopt;
        SpEllArc3 e;
        e.setOrigin(at(v));
        e.setRadius(v[3], v[4]);
        e.setSelf(v[5]);
        e.setNormal(at(v + 6));
        e.setXaxis(at(v + 9));
        e.setAngle(v[12], v[13]);
        return SpBezier(e, kConicTolerance);
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

GtTools::GtTools(const GtTools& other) : PmObject(&other), status(other.status), result(other.result) {}

GtTools& GtTools::operator=(const GtTools& other) {
    status = other.status;
    result = other.result;
    return *this;
}

PmBezier* GtTools::getBezierCurve(PmGeom* geom) {
    if (geom == nullptr) return nullptr;
    const int id = geom->isA();
    if (id == kPmBezierId) return static_cast<PmBezier*>(geom->duplicate());
    if (id == kPmLineId) {
        SpBezier curve(static_cast<PmLine*>(geom)->lineData());
        return new PmBezier(curve);
    }
    std::optional<SpBezier> curve = conicCurve(geom, id);
    // A failed conversion leaves an empty curve.
    if (!curve || curve->numberOfPoint() == 0) return nullptr;
    return new PmBezier(*curve);
}

int GtTools::geomTypeToIndex(PmGeom* geom) {
    const int kind = geom->geometryType();
    return kind < 100 ? kind : -1;
}

GtGenSurf::GtGenSurf(const GtGenSurf& other)
    : GtTools(other), parameter(other.parameter), surfaces(other.surfaces), geometry(other.geometry) {
    if (geometry != nullptr) geometry->ref();
}

GtGenSurf& GtGenSurf::operator=(const GtGenSurf& other) {
    if (this == &other) return *this;
    GtTools::operator=(other);
    parameter = other.parameter;
    surfaces = other.surfaces;
    if (other.geometry != nullptr) other.geometry->ref();
    if (geometry != nullptr) geometry->unref();
    geometry = other.geometry;
    return *this;
}

GtGenSurf::~GtGenSurf() {
    if (geometry != nullptr) geometry->unref();
}

void GtGenSurf::setGeomList(PmList* list) {
    // Referenced first, so handing in the list already held keeps it alive.
    list->ref();
    if (geometry != nullptr) geometry->unref();
    geometry = list;
}
