/*
 * Turns entities into Bezier curves, maps them to rows of the pair tables, and looks after what
 * copied tools carry over. A copy takes the other tool's state and result, while the
 * surface-generating base shares both its lists and counts a reference on the input geometry list
 * alone. Wherever that list is replaced, the new one is referenced before the old one is released.
 */
#include "kernel/tools/GtTools.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpBezier.h"

GtTools::GtTools(const GtTools& other) : PmObject(&other), status(other.status), result(other.result) { }

GtTools& GtTools::operator=(const GtTools& other)
{
    status = other.status;
    result = other.result;
    return *this;
}

PmBezier* GtTools::getBezierCurve(PmGeom* geom)
{
    if (geom == nullptr)
        return nullptr;
    SpBezier curve;
    switch (geom->isA()) {
    case kPmLineId:
        curve = SpBezier(static_cast<PmLine*>(geom)->lineData());
        break;
    case kPmCircleId:
        curve = SpBezier(static_cast<PmCircle*>(geom)->circleData(), kPmCurveFitTol);
        break;
    case kPmArcId:
        curve = SpBezier(static_cast<PmArc*>(geom)->arcData(), kPmCurveFitTol);
        break;
    case kPmEllipseId:
        curve = SpBezier(static_cast<PmEllipse*>(geom)->ellipseData(), kPmCurveFitTol);
        break;
    case kPmEllArcId:
        curve = SpBezier(static_cast<PmEllArc*>(geom)->ellarcData(), kPmCurveFitTol);
        break;
    case kPmBezierId:
        // Already a Bezier curve, so a duplicate goes straight back and skips the empty-curve test
        // below.
        return static_cast<PmBezier*>(geom->duplicate());
    default:
        return nullptr;
    }
    // A failed conversion leaves an empty curve.
    if (curve.numberOfPoint() == 0)
        return nullptr;
    return new PmBezier(curve);
}

int GtTools::geomTypeToIndex(PmGeom* geom)
{
    // Kind 99 is returned as it is, kind 100 gives -1, so a caller has to test for -1 before
    // indexing a table. `geom` must not be null.
    const int kind = geom->geometryType();
    return kind < 100 ? kind : -1;
}

GtGenSurf::GtGenSurf(const GtGenSurf& other) :
    GtTools(other), parameter(other.parameter), surfaces(other.surfaces), geometry(other.geometry)
{
    // The initialiser list copied the bare pointer; this reference balances the unref in the
    // destructor.
    if (geometry != nullptr)
        geometry->ref();
}

GtGenSurf& GtGenSurf::operator=(const GtGenSurf& other)
{
    if (this == &other)
        return *this;
    GtTools::operator=(other);
    parameter = other.parameter;
    surfaces = other.surfaces;
    // Two tools may share one list, so it gains the new reference before the old one is dropped.
    if (other.geometry != nullptr)
        other.geometry->ref();
    if (geometry != nullptr)
        geometry->unref();
    geometry = other.geometry;
    return *this;
}

GtGenSurf::~GtGenSurf()
{
    if (geometry != nullptr)
        geometry->unref();
}

void GtGenSurf::setGeomList(PmList* list)
{
    // Referenced first, so handing in the list already held keeps it alive.
    list->ref();
    if (geometry != nullptr)
        geometry->unref();
    geometry = list;
}
