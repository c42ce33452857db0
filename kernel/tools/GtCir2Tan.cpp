/*
 * Finds the circles of a given radius that touch two entities, a point counting as touched when
 * the circle passes through it. Centres are the crossings of the curves that lie one radius away
 * from each entity: a circle about a point, offsets for a curve. calculate orders and converts the
 * entities and picks the case; the cases collect circles through addCrossingCircles and then call
 * createCircleEntities. setPickPoints and selectCircle narrow the result to one circle. Failures
 * are reported as state 2, and normal may be replaced by the plane of the entities. The free
 * functions at the end orient two lines and build their bisector with this tool.
 */
#include "kernel/tools/GtCir2Tan.h"

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtHold.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtSortGeom.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPlane.h"
#include "kernel/values/SpRelation.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Tolerance (mm) of the Bezier curve that stands in for an ellipse or elliptic arc.
constexpr double kEllipseFit = 1e-6;
// Parallel lines whose gap is twice the radius within this (mm) hold tangent circles.
constexpr double kParallelGap = 1e-6;
// Angle tolerance of the joints of a curve mapped into the plane.
constexpr double kJoinAngle = 1e-6;
// Two crossings this close (mm) are one corner.
constexpr double kSameCorner = 1e-6;
// Side indicators of a pick and a centre against the corner agree within this.
constexpr double kSameSide = 1e-6;
// Millimetres: radius of the small circle tangent to both segments in the picked corner, whose
// centre and the segments' crossing give the bisector. Small, so that the circle fits the
// corner even between short segments; some thousands of point tolerances, so that its centre
// stands well off the crossing and the direction is sound.
constexpr double kBisectorProbeRadiusMm = 0.005;

PmGeom* geom(PmObject* o)
{
    return static_cast<PmGeom*>(o);
}

// A null entity and a type outside 0 to 9 both give -1, so callers need one test only.
int kindOf(PmObject* o)
{
    const int k = o == nullptr ? -1 : geom(o)->geometryType();
    return k >= 0 && k <= 9 ? k : -1;
}

/// The foot of p on the plane (origin, normal).
SpCoord3 onPlane(const SpCoord3& p, const SpCoord3& origin, const SpCoord3& normal)
{
    return SpPointLineRelation(p, SpPlane(origin, normal)).foot;
}

SpCoord3 unitOf(SpCoord3 v)
{
    v.unit();
    return v;
}

/// The side of the corner at x seen from a pick towards m.
SpCoord3 sideOf(const SpCoord3& pick, const SpCoord3& m, const SpCoord3& x)
{
    // Both factors and the product are made unit, so two sides in one plane are either equal or
    // opposite. Their distance is then 0 or 2, which a small tolerance separates clearly.
    return unitOf(SpCoord3::vectorProduct(unitOf(m - pick), unitOf(x - pick)));
}

} // namespace

GtCir2Tan::GtCir2Tan(PmObject* e1, PmObject* e2, double* r, SpCoord3* n) : GtCirGeom(e1, e2), radius(*r), normal(*n) { }

void GtCir2Tan::calculate()
{
    // Too small a radius, like an unknown kind below, returns without touching state or the
    // circles.
    if (radius < SpCircle3::kSmallestRadius)
        return;
    int k1 = kindOf(entity1), k2 = kindOf(entity2);
    if (k1 < 0 || k2 < 0)
        return;
    // The lower kind goes first, because the dispatch below looks for a point in the first place
    // only. swapped remembers the exchange so that setPickPoints can exchange the picks too.
    if (k2 < k1) {
        std::swap(entity1, entity2);
        std::swap(k1, k2);
        swapped = 1;
    }
    // Ellipses and elliptic arcs are worked on as Bezier curves held by the tool.
    for (auto [slot, kind] : {std::pair<PmObject**, int*>{&entity1, &k1}, {&entity2, &k2}}) {
        if (*kind != kGeomTypeEllipse && *kind != kGeomTypeEllArc)
            continue;
        SpBezier curve;
        const int rc = *kind == kGeomTypeEllipse
                           ? curve.convertEllipseToBezier(static_cast<PmEllipse*>(*slot)->ellipseData(), kEllipseFit)
                           : curve.convertEllArcToBezier(static_cast<PmEllArc*>(*slot)->ellarcData(), kEllipseFit);
        if (rc < 0) {
            state = 2;
            return;
        }
        // slot points at the member itself, so later steps see the Bezier curve. The pair is not
        // sorted again after this; curveAndCurve accepts a line in either place.
        replaceEntity(*slot, new PmBezier(curve));
        *kind = kGeomTypeBezier;
    }
    auto isCurve = [](int k) {
        return k == kGeomTypeLine || k == kGeomTypeArc || k == kGeomTypeCircle || k == kGeomTypeBezier ||
               k == kGeomTypePolyline;
    };
    // A point with a line has a case of its own because a point lying on the line must be told
    // apart first; pointAndCurve makes no such test.
    if (k1 == kGeomTypePoint && k2 == kGeomTypePoint)
        pointAndPoint();
    else if (k1 == kGeomTypePoint && k2 == kGeomTypeLine)
        pointAndLine();
    else if (k1 == kGeomTypePoint && isCurve(k2))
        pointAndCurve();
    else if (isCurve(k1) && isCurve(k2))
        curveAndCurve();
    else
        notSupported();
}

void GtCir2Tan::pointAndPoint()
{
    const SpCoord3 p1 = static_cast<PmPoint*>(entity1)->pointData();
    // The second point is dropped onto the plane through the first, since the two circles must be
    // coplanar to cross. For points (0,0) and (6,0) with radius 5 they cross at (3,4) and (3,-4),
    // the two centres. Points more than two radii apart give none.
    const SpCoord3 p2 = onPlane(static_cast<PmPoint*>(entity2)->pointData(), p1, normal);
    GtHold c1(new PmCircle(p1, radius, normal)), c2(new PmCircle(p2, radius, normal));
    addCrossingCircles(c1.o, c2.o);
    createCircleEntities();
}

void GtCir2Tan::pointAndLine()
{
    SpCoord3 p = static_cast<PmPoint*>(entity1)->pointData();
    GtIntersect* x = geom(entity2)->intersect(p);
    // A missing relation counts as on the line and ends in state 2 as well. For a point on the
    // line, GtCir2Tan2 uses its side vector to decide on which side the circle lies.
    const bool onLine = x == nullptr || x->result() == 1;
    if (x != nullptr)
        x->unref();
    if (onLine) {
        state = 2;
        return;
    }
    circlesAboutPointAndCurve(p);
}

void GtCir2Tan::pointAndCurve()
{
    circlesAboutPointAndCurve(static_cast<PmPoint*>(entity1)->pointData());
}

// Serves parallel lines two radii apart, where circles fit all along the gap and the pick must fix
// one. For lines y=0 and y=10, radius 5 and pick (3,0), the circle about the pick touches the
// offset y=5 at the centre (3,5). The first pick must therefore be stored before calculate runs.
void GtCir2Tan::pickAndCurve()
{
    circlesAboutPointAndCurve(pickPoint1);
}

void GtCir2Tan::circlesAboutPointAndCurve(const SpCoord3& point)
{
    SpCoord3 p = point, origin;
    // normal is passed to be filled, so the resulting circles lie in the plane found here, which
    // can differ from the one given to the constructor.
    if (geom(entity2)->getPlane(p, origin, normal) == 0) {
        state = 2;
        return;
    }
    // The point may lie off that plane; its foot is used, as a circle in a parallel plane would
    // never meet the offsets.
    p = onPlane(p, origin, normal);
    GtHold c(new PmCircle(p, radius, normal));
    GtHold mapped(mapToPlane(entity2, origin, normal, frame2, inverse2));
    if (mapped.o != nullptr)
        mapped.o->unref(); // GtHold took its own reference
    if (mapped.o == nullptr) {
        state = 2;
        return;
    }
    GtHold offsets(offsetsOf(mapped.o));
    if (offsets.o != nullptr)
        offsets.o->unref();
    if (offsets.o == nullptr) {
        state = 2;
        return;
    }
    auto* list = static_cast<PmList*>(offsets.o);
    // The offsets were made in the plane's own frame, while the circle about the point is in model
    // coordinates. They must be brought back before the two are crossed.
    mapListFromPlane(list, inverse2);
    for (PmObject* o : pmListItems<PmObject>(list))
        addCrossingCircles(o, c.o);
    createCircleEntities();
}

void GtCir2Tan::curveAndCurve()
{
    const int k1 = kindOf(entity1), k2 = kindOf(entity2);
    SpCoord3 origin(0, 0, 0);
    SpCoord3 zero(0, 0, 0);
    if (k1 == kGeomTypeLine && k2 == kGeomTypeLine) {
        const SpLine3& a = static_cast<PmLine*>(entity1)->lineData();
        const SpLine3& b = static_cast<PmLine*>(entity2)->lineData();
        // Parallel lines always share a plane (the plane relation has no normal for them):
        // they are settled before it.
        const SpLineCrossRelation cross(a, b);
        if (cross.relation == 2) {
            // With radius 5 a gap of 10 passes and a gap of 10.1 does not: no circle of that
            // radius can touch both lines then.
            if (std::fabs(cross.distance - 2 * radius) < kParallelGap)
                pickAndCurve();
            else
                state = 2;
            return;
        }
        const SpLineLineRelation common(a, b);
        if (cross.relation == 3 || common.status != 0) {
            state = 2;
            return;
        }
        normal = common.normal;
    } else if (k1 == kGeomTypeLine || k2 == kGeomTypeLine) {
        // The line can be in either place, since an ellipse turned into a Bezier curve keeps its
        // slot. The other curve supplies the plane, and the line must lie in it.
        PmObject* line = k1 == kGeomTypeLine ? entity1 : entity2;
        PmObject* other = line == entity1 ? entity2 : entity1;
        geom(other)->getPlane(zero, origin, normal);
        if (SpCommonPlaneRelation(SpPlane(origin, normal), static_cast<PmLine*>(line)->lineData()).status != 0) {
            state = 2;
            return;
        }
    } else {
        SpCoord3 origin2, nA, nB;
        geom(entity1)->getPlane(zero, origin, nA);
        geom(entity2)->getPlane(zero, origin2, nB);
        // Each curve brings its own plane, and the two must agree before nA can serve for both.
        if (SpCommonPlaneRelation(origin, nA, origin2, nB, 2).status != 0) {
            state = 2;
            return;
        }
        normal = nA;
    }
    PmObject* m1 = mapToPlane(entity1, origin, normal, frame1, inverse1);
    PmObject* m2 = mapToPlane(entity2, origin, normal, frame2, inverse2);
    // The calls are chained so that a failure at any stage leaves o2 null; one test then covers
    // them all, and the loop at the end releases whatever was obtained.
    PmList* o1 = m1 != nullptr && m2 != nullptr ? offsetsOf(m1) : nullptr;
    PmList* o2 = o1 != nullptr ? offsetsOf(m2) : nullptr;
    if (o2 == nullptr) {
        state = 2;
    } else {
        mapListFromPlane(o1, inverse1);
        mapListFromPlane(o2, inverse2);
        // Every offset of one curve is crossed with every offset of the other. If the two axes
        // give the offsets y=5, y=-5, x=5 and x=-5, the four pairs meet at the centres (5,5),
        // (-5,5), (5,-5) and (-5,-5).
        for (PmObject* a : pmListItems<PmObject>(o1))
            for (PmObject* b : pmListItems<PmObject>(o2))
                addCrossingCircles(a, b);
        createCircleEntities();
    }
    for (PmObject* o : {m1, m2, static_cast<PmObject*>(o1), static_cast<PmObject*>(o2)})
        if (o != nullptr)
            o->unref();
}

// Returns the entity in the frame of the plane with one reference for the caller to release, or
// null when a mapped Bezier curve fails its joint check. frame and inverse are filled in either
// case. Kinds other than Bezier and line come back as the same object, not moved and not copied.
PmObject* GtCir2Tan::mapToPlane(PmObject* e, const SpCoord3& origin, SpCoord3& n, SpMat44& frame, SpMat44& inverse)
{
    frame.getPlaneMatrix(origin, n);
    inverse = SpMat44::inverse(frame, kSingularFrame);
    PmObject* out = nullptr;
    switch (kindOf(e)) {
    case kGeomTypeBezier: {
        SpBezier mapped;
        static_cast<PmBezier*>(e)->bezierData().createXYaxisCurve(frame, mapped);
        if (mapped.checkSplineConnection(kJoinAngle) >= 0)
            out = new PmBezier(mapped);
        break;
    }
    case kGeomTypeLine: {
        // transform changes the object it is called on, so a copy is moved and the caller's line
        // stays in place.
        auto* line = new PmLine(static_cast<PmLine*>(e)->lineData());
        line->transform(&frame, 0);
        out = line;
        break;
    }
    default:
        out = e;
    }
    if (out != nullptr)
        out->ref();
    return out;
}

void GtCir2Tan::mapListFromPlane(PmList* list, SpMat44& inverse)
{
    for (PmGeom* g : pmListItems<PmGeom>(list)) {
        const int k = g->geometryType();
        // These are the kinds that mapToPlane moves. Offsets of an arc or circle that are
        // themselves arcs or circles were never in the frame, and the inverse would displace them.
        if (k == kGeomTypeLine || k == kGeomTypeBezier)
            g->transform(&inverse, 0);
    }
}

PmList* GtCir2Tan::offsetsOf(PmObject* e)
{
    double distance = radius;
    PmList* list = geom(e)->offsetEntity(workMatrix, &offsetTolerance, distance, 2, 0);
    if (list == nullptr)
        return nullptr;
    list->ref();
    // An empty list is released and reported as null, so callers treat no offset and a failed
    // offset alike. A list that is returned carries one reference for the caller.
    if (list->countItem() == 0) {
        list->unref();
        return nullptr;
    }
    return list;
}

void GtCir2Tan::addCrossingCircles(PmObject* a, PmObject* b)
{
    GtIntersect* x = geom(a)->intersect(geom(b));
    if (x == nullptr)
        return;
    x->ref();
    if (x->result() == 1) {
        const int n = x->numOfCorssPoint();
        // Circles are appended behind those of earlier calls, because a case may cross several
        // pairs. Each crossing is one radius from both entities and so becomes a centre.
        const int at = circleCount;
        circles.resize(at + n);
        for (int k = 0; k < n; ++k)
            circles[at + k] = SpCircle3(x->crossPoint(k), radius, normal);
        circleCount = at + n;
    }
    x->unref();
}

void GtCir2Tan::setPickPoints(SpCoord3& p1, SpCoord3& p2)
{
    // The picks follow the exchange made in calculate, and the flag is cleared so that a second
    // call does not exchange them again. The caller's own variables are exchanged as well.
    if (swapped == 1) {
        std::swap(p1, p2);
        swapped = 0;
    }
    auto store = [](SpCoord3& pick, const SpCoord3& p, PmObject* e) {
        pick = p;
        if (e == nullptr)
            return;
        // A pick on an end can coincide with the corner, and the direction from pick to corner
        // would then have no length in sideOf. The point given by centerPoint replaces it; without
        // one the pick stays.
        if (geom(e)->isStart(pick) != 0 || geom(e)->isEnd(pick) != 0) {
            if (PmPoint* centre = geom(e)->centerPoint()) {
                pick = centre->pointData();
                centre->unref();
            }
        }
    };
    store(pickPoint1, p1, entity1);
    store(pickPoint2, p2, entity2);
}

void GtCir2Tan::selectCircle()
{
    const std::vector<PmCircle*> all = pmListItems<PmCircle>(circleList());
    if (all.empty())
        return;
    const int k1 = kindOf(entity1), k2 = kindOf(entity2);
    if (k1 == kGeomTypePoint && k2 == kGeomTypePoint) {
        // A single circle is taken without the angle test. For points (0,0) and (10,0) with radius
        // 5 the centre (5,0) lies on the line joining them, so with the picks on the points its
        // angle is zero and the test would refuse it.
        if (circleCount == 1) {
            choose(all.front());
            return;
        }
        const SpCoord3 along = unitOf(pickPoint2 - pickPoint1);
        for (PmCircle* c : all)
            if (along.angleByTwoDirection(unitOf(c->circleData().corigin() - pickPoint1)) != 0.0)
                choose(c);
        return;
    }
    if (k1 != kGeomTypePoint && k2 != kGeomTypePoint) {
        GtIntersect* x = geom(entity1)->intersect(geom(entity2));
        if (x != nullptr)
            x->ref();
        if (x != nullptr && x->result() != 0 && x->numOfCorssPoint() > 0) {
            const int k = std::min(x->getNearForTwoPick(pickPoint1, pickPoint2), x->numOfCorssPoint() - 1);
            const SpCoord3 corner = x->crossPoint(k);
            // other stays equal to the corner when no separate crossing exists, which switches off
            // the comparison of distances in the loop below.
            SpCoord3 other = corner;
            for (int i = 0; i < x->numOfCorssPoint(); ++i)
                if (x->crossPoint(i).distance(corner) > kSameCorner)
                    other = x->crossPoint(i);
            const SpCoord3 m = SpCoord3::middlePoint(pickPoint1, pickPoint2);
            // The middle of the picks lies inside the picked corner, so it gives the side on which
            // a centre must lie. With the corner at (0,0) and picks (10,0) and (0,10), the middle
            // is (5,5). Centre (5,-5) fails against the first pick; (-5,5) passes there but fails
            // against the second, so both sides are needed.
            const SpCoord3 side1 = sideOf(pickPoint1, m, corner), side2 = sideOf(pickPoint2, m, corner);
            auto distanceTo = [](PmCircle* c, const SpCoord3& p) {
                SpCoord3 q = p;
                GtIntersect* near = c->intersect(q);
                double d = 0.0;
                if (near != nullptr) {
                    near->ref();
                    d = near->dist_of_Ent();
                    near->unref();
                }
                return d;
            };
            for (PmCircle* c : all) {
                // Curves that cross twice have a corner at each crossing. A circle nearer to the
                // other one, or equally near, is passed over even if its sides agree.
                if (x->numOfCorssPoint() > 1 && other.distance(corner) > kSameCorner &&
                    distanceTo(c, corner) >= distanceTo(c, other))
                    continue;
                const SpCoord3& centre = c->circleData().corigin();
                if (sideOf(pickPoint1, centre, corner).distance(side1) < kSameSide &&
                    sideOf(pickPoint2, centre, corner).distance(side2) < kSameSide) {
                    choose(c);
                    break;
                }
            }
            x->unref();
            // When the entities cross, the corner rule is final: if no circle passes, none is
            // chosen and the nearest rule is not tried.
            return;
        }
        if (x != nullptr)
            x->unref();
    }
    // The nearest rule; the sorted list holds copies.
    if (hasReferencePoint == 1) {
        chooseNearest(referencePoint);
        return;
    }
    auto* sort = new GtSortGeom(circleList());
    sort->ref();
    PmList* sorted = sort->ascendByDistance(pickPoint1, pickPoint2);
    PmObject* first = sorted != nullptr && sorted->top() != 0 ? sorted->item() : nullptr;
    // The choice must be made before the sorter is released, as first points into its list. It is
    // null when the sorting gave nothing.
    choose(first);
    sort->unref();
}

void GtCir2Tan2::pointAndLine()
{
    SpCoord3 p = static_cast<PmPoint*>(entity1)->pointData();
    GtIntersect* x = geom(entity2)->intersect(p);
    const bool onLine = x != nullptr && x->result() == 1;
    if (x != nullptr)
        x->unref();
    if (!onLine) {
        // The base case repeats the test, so a missing relation still ends in state 2 there.
        GtCir2Tan::pointAndLine();
        return;
    }
    // Stand off from the line by 2 radius towards the side vector: the circles about that point
    // touch the line at p.
    SpCoord3 q = p + sideVector, origin, n = normal;
    if (geom(entity2)->getPlane(q, origin, n) == 0) {
        state = 2;
        return;
    }
    SpLine3 across;
    if (sp_line__at_angle_to_line(static_cast<PmLine*>(entity2)->lineData(), p, q, 90.0, n, across) == 0) {
        state = 2;
        return;
    }
    // For the line y=0, p (4,0), radius 5 and a side vector pointing up, the end becomes (4,10).
    // The circle about it touches the offset y=5 only at (4,5), the centre whose circle meets the
    // line at p.
    across.expandLine(2 * radius, 0, 0);
    // The stand-off point takes the place of the given one but is still a point, so selectCircle
    // keeps to the same branch.
    replaceEntity(entity1, new PmPoint(across.e));
    normal = n;
    circlesAboutPointAndCurve(across.e);
}

// Copies both lines into out and settles their sense. Crossing lines start at the end nearer to
// their own pick; for others the first is kept and the second is turned to run the same way.
// Returns 1 only when both pass checkLine, but out is filled in either case.
int orientTwoLines(PmLine* l1, PmLine* l2, const SpCoord3& pick1, const SpCoord3& pick2, SpLine3 out[2])
{
    out[0] = l1->lineData();
    out[1] = l2->lineData();
    int crossing = 0;
    if (GtIntersect* x = l1->intersect(l2); x != nullptr) {
        x->ref();
        crossing = x->result() == 1 && x->numOfCorssPoint() > 0 ? 1 : 0;
        x->unref();
    }
    if (crossing == 1) {
        const SpCoord3* picks[2] = {&pick1, &pick2};
        for (int k = 0; k < 2; ++k) {
            SpLine3& s = out[k];
            // A line from (0,0) to (10,0) picked at (9,0) is turned, as its end is 1 away and its
            // start 9. Equal distances leave it as it is.
            if (s.cend().distance(*picks[k]) < s.cstart().distance(*picks[k]))
                s = SpLine3(s.cend(), s.cstart());
        }
    } else {
        const SpCoord3 d0 = out[0].cend() - out[0].cstart();
        const SpCoord3 d1 = out[1].cend() - out[1].cstart();
        if (d0.scalarProduct(d1) < 0.0)
            out[1] = SpLine3(out[1].cend(), out[1].cstart());
    }
    return out[0].checkLine() == 0 && out[1].checkLine() == 0 ? 1 : 0;
}

// The entity must not be null. Only the four kinds listed print their data; another kind prints
// its number.
void GtCir2Tan::printEntity(const char* caption, PmGeom* e)
{
    const int kind = e->geometryType();
    switch (kind) {
    case kGeomTypePoint:
        std::printf(" ------- %s Type is POINT ------- \n", caption);
        static_cast<PmPoint*>(e)->pointData().print();
        break;
    case kGeomTypeLine:
        std::printf(" ------- %s Type is LINE ------- \n", caption);
        static_cast<PmLine*>(e)->lineData().print();
        break;
    case kGeomTypeCircle:
        std::printf(" ------- %s Type is CIRCLE ------- \n", caption);
        static_cast<PmCircle*>(e)->circleData().print();
        break;
    case kGeomTypeBezier:
        std::printf(" ------- %s Type is BEZIE ------- \n", caption);
        static_cast<PmBezier*>(e)->bezierData().print();
        break;
    default:
        std::printf("....Sorry NotSupported GEOM_TYPE:%d\n", kind);
        break;
    }
    std::fflush(stdout);
}

namespace {

/// 1 when a crossing of circle and entity equals p within 1e-6.
int crossesAt(PmGeom* circle, PmObject* entity, const SpCoord3& p)
{
    GtIntersect* x = circle->intersect(geom(entity));
    if (x == nullptr)
        return 0;
    x->ref();
    int found = 0;
    if (x->result() == 1)
        for (int k = 0; k < x->numOfCorssPoint() && found == 0; ++k)
            found = x->crossPoint(k) == p;
    x->unref();
    return found;
}

} // namespace

PmObject* GtCir2Tan::getCircleByCrossings(const SpCoord3& p1, const SpCoord3& p2)
{
    PmList* list = circleList();
    if (list == nullptr || list->itemCount() == 0)
        return nullptr;
    // A sole circle is returned without comparing its crossings to the points.
    if (list->itemCount() == 1)
        return list->topItem();
    if (list->top() == 0)
        return nullptr;
    do {
        PmObject* c = list->item();
        // p1 is looked for on entity1 and p2 on entity2 in their present order, which calculate
        // may have exchanged. The circle returned gets no reference here, and the list's cursor is
        // left on it.
        if (crossesAt(geom(c), entity1, p1) == 1 && crossesAt(geom(c), entity2, p2) == 1)
            return c;
    } while (list->next() == 1);
    return nullptr;
}

// Builds an axis through the corner, or midway between segments that do not cross, and cuts it at
// the feet of from and to. The result is 1 only when that piece passes checkLine. Segments that do
// not cross must run the same way, as orientTwoLines leaves them.
int bisectorOfTwoSegments(const SpLine3 segments[2], const SpCoord3& pick1, const SpCoord3& pick2, const SpCoord3& from,
                          const SpCoord3& to, SpLine3& out)
{
    PmLine* a = new PmLine(segments[0]);
    PmLine* b = new PmLine(segments[1]);
    a->ref();
    b->ref();
    int crossing = 0;
    SpCoord3 axisStart;
    if (GtIntersect* x = a->intersect(b); x != nullptr) {
        x->ref();
        if (x->result() == 1 && x->numOfCorssPoint() > 0) {
            crossing = 1;
            axisStart = x->crossPoint(x->getNearForTwoPick(pick1, pick2));
        }
        x->unref();
    }
    SpCoord3 axisEnd;
    int found = 1;
    if (crossing == 1) {
        double r = kBisectorProbeRadiusMm;
        // Only a starting value: for two crossing lines curveAndCurve replaces it with their
        // common normal.
        SpCoord3 n(0, 0, 1);
        auto* tool = new GtCir2Tan(a, b, &r, &n);
        tool->ref();
        // setPickPoints takes changeable references and may exchange them, so it gets copies of
        // the constant picks.
        SpCoord3 p1 = pick1;
        SpCoord3 p2 = pick2;
        tool->setPickPoints(p1, p2);
        tool->execute();
        PmObject* c = tool->getState() == 1 ? tool->getCircle() : nullptr;
        // The centre is copied out before the tool is released, since the circle may go with it.
        // At a right angle it stands about 0.00707 mm from the crossing, which is enough for a
        // direction.
        if (c != nullptr)
            axisEnd = static_cast<PmCircle*>(c)->circleData().corigin();
        else
            found = 0;
        tool->unref();
    } else {
        // Segments y=0 and y=4, both from x=0 to x=10, give the axis from (0,2) to (10,2). If one
        // ran backwards, both averages would be (5,2) and the axis would have no length.
        axisStart = (segments[0].cstart() + segments[1].cstart()) * 0.5;
        axisEnd = (segments[0].cend() + segments[1].cend()) * 0.5;
    }
    a->unref();
    b->unref();
    if (found == 0) {
        // On failure out is set to a line without length, so no earlier value remains in it.
        out = SpLine3(SpCoord3(), SpCoord3());
        return 0;
    }
    const SpLine3 axis(axisStart, axisEnd);
    out = SpLine3(SpPointSegmentRelation(axis, from).foot, SpPointSegmentRelation(axis, to).foot);
    return out.checkLine() == 0 ? 1 : 0;
}
