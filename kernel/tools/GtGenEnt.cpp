#include "kernel/tools/GtGenEnt.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpMat44.h"

#include <cmath>

namespace {

/// A turn no joint can exceed: the angle between two directions is at most pi.
constexpr double kAnyTurnRad = 3.141592653589793;

} // namespace

GtGenEnt::GtGenEnt() : normal(0, 0, 0), origin(0, 0, 0) { }

GtGenEnt::GtGenEnt(PmGeom* geom, const SpCoord3& n, double tolerance, double rmax, double rmin, double round,
                   int linesOnly) :
    entity(geom),
    normal(n), tol(tolerance), dround(round), drmax(rmax), drmin(rmin), lineOnly(linesOnly)
{
    if (entity != nullptr) {
        entity->ref();
        // Only a Bezier curve entity has the control point that fixes the origin; any other
        // entity is refused by doit.
        if (entity->geometryId() == 7)
            static_cast<PmBezier*>(entity)->bezierData().startPoint(origin);
    }
    status = 1;
}

GtGenEnt::GtGenEnt(const GtGenEnt& other) :
    GtGenCurve(other), work(other.work), entity(other.entity), normal(other.normal), origin(other.origin),
    tol(other.tol), dround(other.dround), drmax(other.drmax), drmin(other.drmin), solution(other.solution),
    lineOnly(other.lineOnly), ZisZero(other.ZisZero), walkLimited(other.walkLimited)
{
    if (entity != nullptr)
        entity->ref();
    if (solution != nullptr)
        solution->ref();
}

GtGenEnt& GtGenEnt::operator=(const GtGenEnt& other)
{
    if (this == &other)
        return *this;
    GtGenCurve::operator=(other);
    work = other.work;
    if (other.entity != nullptr)
        other.entity->ref();
    if (other.solution != nullptr)
        other.solution->ref();
    if (entity != nullptr)
        entity->unref();
    if (solution != nullptr)
        solution->unref();
    entity = other.entity;
    solution = other.solution;
    normal = other.normal;
    origin = other.origin;
    tol = other.tol;
    dround = other.dround;
    drmax = other.drmax;
    drmin = other.drmin;
    lineOnly = other.lineOnly;
    ZisZero = other.ZisZero;
    walkLimited = other.walkLimited;
    return *this;
}

GtGenEnt::~GtGenEnt()
{
    if (entity != nullptr)
        entity->unref();
    if (solution != nullptr)
        solution->unref();
}

int GtGenEnt::doit()
{
    if (status != 1)
        return -1;
    // Without a positive tolerance the subdivision has no end; refuse such settings.
    if (!std::isfinite(tol) || tol <= 0.0 || !std::isfinite(drmax) || !std::isfinite(drmin) || !std::isfinite(dround) ||
        drmin > drmax) {
        return -1;
    }
    if (entity == nullptr || entity->geometryId() != 7) {
        status = -1;
        return -1;
    }
    SpMat44 toPlane, fromPlane;
    getPlaneMatrix(toPlane, fromPlane);
    if (get2dCurve(toPlane) != 0) {
        status = -1;
        return -1;
    }
    if (lineOnly != 0) {
        doGenEntLine(work.planeCurve);
    } else {
        doGenEnt();
    }
    if (createList(fromPlane) != 0) {
        status = -1;
        return -1;
    }
    status = 2;
    return 0;
}

void GtGenEnt::getPlaneMatrix(SpMat44& toPlane, SpMat44& fromPlane)
{
    SpCoord3 n = normal;
    toPlane.getPlaneMatrix(origin, n);
    if (ZisZero != 0)
        toPlane.m[3][2] = 0.0;
    fromPlane = toPlane;
    fromPlane.inverse(kSingularFrame);
}

int GtGenEnt::get2dCurve(const SpMat44& toPlane)
{
    // The curve keeps its height over the plane: the fits are checked against it, and the
    // chords are taken from it.
    work.planeCurve = static_cast<PmBezier*>(entity)->bezierData();
    work.planeCurve.affineConvert(&toPlane);
    // Only a curve without segments or with a stalled control leg (no tangent to start a fit
    // from) is refused. A corner between segments is no obstacle: every fit runs between the
    // tangents of one segment's own ends, and a fit carried across a corner fails its band and
    // is emitted at the joint. The turn is therefore allowed up to a full reversal; tol is a
    // length and says nothing about angles.
    return work.planeCurve.checkSplineConnection(kAnyTurnRad) == -1 ? -1 : 0;
}

int GtGenEnt::createList(const SpMat44& fromPlane)
{
    if (work.lineCount == 0 && work.arcCount == 0 && work.circleCount == 0)
        return -1;
    solution = new PmList;
    solution->ref();
    for (int i = 0; i < work.lineCount; ++i) {
        work.lines[i].affineConvert(&fromPlane);
        solution->appendLast(new PmLine(work.lines[i]));
    }
    for (int i = 0; i < work.arcCount; ++i) {
        work.arcs[i].affineConvert(&fromPlane);
        solution->appendLast(new PmArc(work.arcs[i]));
    }
    for (int i = 0; i < work.circleCount; ++i) {
        work.circles[i].affineConvert(&fromPlane);
        solution->appendLast(new PmCircle(work.circles[i]));
    }
    if (solution->countItem() > 0)
        return 0;
    solution->unref();
    solution = nullptr;
    return -1;
}
