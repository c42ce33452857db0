/*
 * Implements the shared base of the circle constructions and three of them: a given radius with
 * the centre on an entity and a point on the circle, a given centre with an entity to touch, and a
 * given radius with a point and an angle. The order of use is constructor, calculate, getCircle. A
 * calculate that finds solutions fills `circles` and circleCount, and createCircleEntities puts
 * the accepted ones into the list circles_ and sets state 1, while state 2 marks failure. Objects
 * kept in members are held by reference counts.
 */
#include "kernel/tools/GtCirGeom.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtSortGeom.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpEllipse3.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Adds one reference, to be matched by one unref, and returns the pointer so that a new object can
// be stored in the same expression. Null passes through.
PmObject* held(PmObject* o)
{
    if (o != nullptr)
        o->ref();
    return o;
}

/// The foot of p on the plane (origin, unit normal).
SpCoord3 footOnPlane(const SpCoord3& p, const SpCoord3& origin, SpCoord3 normal)
{
    // The normal is a copy, so it can be normalised here; the projection is wrong without unit
    // length. For the origin (0,0,0) and normal (0,0,2), the point (3,4,5) lands on (3,4,0).
    normal.unit();
    return p - normal * (p - origin).scalarProduct(normal);
}

/// Arcs become their full circle, elliptic arcs their full ellipse; the kind follows.
PmObject* fullCurveOf(PmObject* e, int& kind)
{
    // Null means that the entity can stay as it is. A new curve comes without a reference of its
    // own; callers pass it to replaceEntity, which takes one.
    if (kind == kGeomTypeArc) {
        SpCircle3 c;
        c.convertFromArc(static_cast<PmArc*>(e)->arcData());
        kind = kGeomTypeCircle;
        return new PmCircle(c);
    }
    if (kind == kGeomTypeEllArc) {
        SpEllipse3 el;
        el.convertFromEllipticalArc(static_cast<PmEllArc*>(e)->ellarcData());
        kind = kGeomTypeEllipse;
        return new PmEllipse(el);
    }
    return nullptr;
}

int kindOf(PmObject* e)
{
    const int k = e == nullptr ? -1 : static_cast<PmGeom*>(e)->geometryType();
    return k >= 0 && k <= 9 ? k : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GtCirGeom

GtCirGeom::GtCirGeom() : circles_(new PmList())
{
    circles_->ref();
    workMatrix.unit();
}

GtCirGeom::GtCirGeom(PmObject* e1) : GtCirGeom()
{
    entity1 = held(e1);
}

GtCirGeom::GtCirGeom(PmObject* e1, PmObject* e2) : GtCirGeom()
{
    entity1 = held(e1);
    entity2 = held(e2);
}

GtCirGeom::GtCirGeom(PmObject* e1, PmObject* e2, PmObject* e3) : GtCirGeom()
{
    entity1 = held(e1);
    entity2 = held(e2);
    entity3 = held(e3);
}

GtCirGeom::~GtCirGeom()
{
    for (PmObject* o : {entity1, entity2, entity3, static_cast<PmObject*>(circles_), chosenCircle})
        if (o != nullptr)
            o->unref();
}

// Selects anew on each call. The result belongs to this object and is released by the next choice
// or the destructor, so a caller that keeps it longer needs its own reference.
PmObject* GtCirGeom::getCircle()
{
    selectCircle();
    return chosenCircle;
}

void GtCirGeom::createCircleEntities()
{
    // Rejected circles stay in `circles` but are missing from the list: with 4 solutions and one
    // rejected, circleCount drops to 3. Positions in the two therefore need not agree. If none is
    // accepted, the state set by the caller remains.
    for (int i = 0; i < circleCount && i < circles.arraySize(); ++i)
        if (circles[i].checkCircle() == 0)
            circles_->appendLast(new PmCircle(circles[i]));
    const int n = circles_->countItem();
    if (n > 0) {
        state = 1;
        circleCount = n;
    } else {
        circleCount = 0;
    }
}

void GtCirGeom::replaceEntity(PmObject*& slot, PmObject* e)
{
    // The new object is referenced before the old one is released, so storing the object that the
    // slot already holds cannot destroy it.
    held(e);
    if (slot != nullptr)
        slot->unref();
    slot = e;
}

void GtCirGeom::choose(PmObject* c)
{
    replaceEntity(chosenCircle, c);
}

void GtCirGeom::chooseNearest(SpCoord3& p)
{
    auto* sort = static_cast<GtSortGeom*>(held(new GtSortGeom(circles_)));
    // The reference on the first item has to be taken before the tool is released. choose then
    // adds its own, and the temporary one is dropped. An empty result passes null and clears an
    // earlier choice.
    PmList* sorted = sort->ascendByDistance(p);
    // The sorted list holds copies: keep the first beyond the sorting tool's life.
    PmObject* first = sorted != nullptr && sorted->top() != 0 ? held(sorted->item()) : nullptr;
    sort->unref();
    choose(first);
    if (first != nullptr)
        first->unref();
}

// ---------------------------------------------------------------------------------------------
// GtCirTanp

GtCirTanp::GtCirTanp(PmGeom* entity, SpCoord3* point, double* r, SpCoord3* n) :
    GtCirGeom(entity), throughPoint(*point), normal(*n), radius(*r)
{
    SpCoord3 origin;
    // The plane comes from the entity where it yields one, else from the given normal. The point
    // is moved onto that plane first, so that the circle built about it lies in the plane in which
    // the entity is crossed.
    if (kindOf(entity) != kGeomTypePoint) {
        if (entity->getPlane(throughPoint, origin, normal) != 1)
            normal = *n;
    } else {
        origin = static_cast<PmPoint*>(entity)->pointData();
    }
    throughPoint = footOnPlane(throughPoint, origin, normal);
    radiusCircle = held(new PmCircle(throughPoint, radius, normal));
}

GtCirTanp::~GtCirTanp()
{
    if (radiusCircle != nullptr)
        radiusCircle->unref();
}

void GtCirTanp::calculate()
{
    int kind = kindOf(entity1);
    if (kind < 0 || radiusCircle == nullptr)
        return;
    if (PmObject* full = fullCurveOf(entity1, kind))
        replaceEntity(entity1, full);
    if (kind == kGeomTypePlane || kind == kGeomTypeSurface) {
        state = 2;
        return;
    }
    // The centres are at `radius` from the point and on the entity, so they are the crossings of
    // the two. For the x axis, the point (0, 3, 0) and radius 5 they are (4, 0, 0) and (-4, 0, 0).
    GtIntersect* x = static_cast<PmGeom*>(radiusCircle)->intersect(static_cast<PmGeom*>(entity1));
    if (x != nullptr && x->result() == 1) {
        circleCount = x->numOfCorssPoint();
        circles.resize(circleCount);
        crossPoints.resize(circleCount);
        for (int i = 0; i < circleCount; ++i) {
            crossPoints[i] = x->crossPoint(i);
            circles[i] = SpCircle3(crossPoints[i], radius, normal);
        }
    } else {
        state = 2;
    }
    if (x != nullptr)
        x->unref();
    // The helper circle serves one run; with the pointer null, a further calculate returns at its
    // first check.
    radiusCircle->unref();
    radiusCircle = nullptr;
    createCircleEntities();
}

void GtCirTanp::selectCircle()
{
    chooseNearest(pickPoint1);
}

// ---------------------------------------------------------------------------------------------
// GtCirTant

GtCirTant::GtCirTant(PmGeom* entity, SpCoord3* c, SpCoord3* n) : GtCirGeom(entity), centre(*c), normal(*n)
{
    // A point fixes no plane, so centre and normal stay as given and touchPoint projects the point
    // instead.
    if (kindOf(entity) == kGeomTypePoint)
        return;
    SpCoord3 origin;
    entity->getPlane(centre, origin, normal);
    centre = footOnPlane(centre, origin, normal);
}

void GtCirTant::calculate()
{
    int kind = kindOf(entity1);
    if (kind < 0)
        return;
    if (PmObject* full = fullCurveOf(entity1, kind))
        replaceEntity(entity1, full);
    switch (kind) {
    case kGeomTypePoint:
        touchPoint();
        break;
    case kGeomTypeCircle:
        touchCircle();
        break;
    case kGeomTypeLine:
    case kGeomTypeEllipse:
    case kGeomTypeBezier:
    case kGeomTypePolyline:
        touchNearest(static_cast<PmGeom*>(entity1), centre, 0);
        break;
    default:
        state = 2;
    }
}

void GtCirTant::touchPoint()
{
    // The circle about the centre, in its plane, through the foot of the point on that plane.
    const SpCoord3 q = static_cast<PmPoint*>(entity1)->pointData();
    // With the centre at the origin and a z normal, the point (3, 4, 5) has its foot at (3, 4, 0),
    // and the radius is 5.
    circleCount = 1;
    circles.resize(1);
    circles[0] = SpCircle3(centre, centre.distance(footOnPlane(q, centre, normal)), normal);
    createCircleEntities();
}

void GtCirTant::touchNearest(PmGeom* e, const SpCoord3& q, int /*plane*/)
{
    SpCoord3 p = q;
    GtIntersect* x = e->intersect(p);
    // Result 1 is turned down because a centre on the entity itself would leave a radius of zero.
    if (x != nullptr && x->result() != 1 && x->numOfNearPoint() > 0) {
        circleCount = 1;
        circles.resize(1);
        circles[0] = SpCircle3(centre, centre.distance(x->nearPoint_EntF(0)), normal);
    } else {
        state = 2; // the centre lies on the entity, or no foot was found
    }
    if (x != nullptr)
        x->unref();
    createCircleEntities();
}

void GtCirTant::touchCircle()
{
    const NearPointPack pack(static_cast<PmCircle*>(entity1)->circleData(), centre, 1);
    if (pack.classCode == 2 || pack.classCode == 4 || pack.classCode < 0) {
        state = 2;
        return;
    }
    circleCount = pack.count;
    circles.resize(circleCount);
    // Each distance from the centre to the circle serves as the radius of one solution, all about
    // the same centre.
    for (int i = 0; i < circleCount; ++i)
        circles[i] = SpCircle3(centre, pack.distances[i], normal);
    createCircleEntities();
}

void GtCirTant::selectCircle()
{
    chooseNearest(pickPoint1);
}

// ---------------------------------------------------------------------------------------------
// GtCirTang

GtCirTang::GtCirTang(SpCoord3* point, double* r, SpAngle* angle, SpCoord3* n) :
    tangentPoint(*point), normal(*n), radius(*r)
{
    // The angle is measured from the x axis derived from the normal. The added quarter turn leads
    // from the tangent to the perpendicular on which the centres lie.
    SpMat44::getXaxisFromZaxis(normal, xAxis);
    SpMat44 turn;
    turn.createRotateMatrix(SpCoord3(0, 0, 0), normal, SpAngle(angle->radian() + std::numbers::pi / 2, 0));
    direction = xAxis;
    turn.affineConvertDirectionVector(direction);
}

GtCirTang::GtCirTang(SpCoord3* point, double* r, SpAngle* angle, const SpCoord3& x, const SpCoord3& /*y*/,
                     const SpCoord3& z) :
    tangentPoint(*point),
    xAxis(x), normal(z), direction(std::cos(angle->radian()), std::sin(angle->radian()), 0.0), radius(*r)
{
}

void GtCirTang::calculate()
{
    const SpCoord3 far = tangentPoint + direction * 10.0;
    auto* c = static_cast<PmCircle*>(held(new PmCircle(tangentPoint, radius, normal)));
    auto* l = static_cast<PmLine*>(held(new PmLine(tangentPoint, far)));
    GtIntersect* x = c->intersect(l);
    if (x != nullptr && x->result() == 1) {
        // pickPoint1 is read here and not in selectCircle, so it has to be set before calculate.
        // Starting from infinity, the first crossing is taken, and a later one replaces it only
        // when strictly nearer.
        double best = std::numeric_limits<double>::infinity();
        for (int k = 0; k < x->numOfCorssPoint(); ++k) {
            const SpCoord3 centre = x->crossPoint(k);
            const int at = circles.arraySize();
            circles.resize(at + 1);
            circles[at] = SpCircle3(centre, radius, normal);
            const double d = centre.distance(pickPoint1);
            if (d < best) {
                best = d;
                selectedIndex = at;
            }
        }
        circleCount = circles.arraySize();
    } else {
        state = 2;
    }
    createCircleEntities();
    if (x != nullptr)
        x->unref();
    c->unref();
    l->unref();
}

void GtCirTang::selectCircle()
{
    // State 1 means that at least one circle was accepted; otherwise an earlier choice is left
    // alone.
    if (circles.arraySize() == 0 || state != 1)
        return;
    choose(new PmCircle(circles[selectedIndex]));
}
