#include "kernel/tools/GtFilletGeom.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCir2Tan.h"
#include "kernel/tools/GtCirCLine.h"
#include "kernel/tools/GtCirGeom.h"
#include "kernel/tools/GtHold.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtTrim.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCircle3.h"

#include <cmath>

namespace {

/// mm for points, distances and planes, radians for angles, and the pivot of inverting a plane's
/// frame: a fillet's geometry treats anything smaller as zero. The point and parallel
/// tolerances, which have this value: far under what a machine resolves, far over rounding.
constexpr double kTolerance = 1e-6;
constexpr double kPi = 3.14159265358979323846;

/// Holds an intersection of two entities for the scope (null when none was made).
class Crossing {
public:
    Crossing(PmGeom* a, PmGeom* b) : tool(a->intersect(b))
    {
        if (tool != nullptr)
            tool->ref();
    }
    ~Crossing()
    {
        if (tool != nullptr)
            tool->unref();
    }
    Crossing(const Crossing&) = delete;
    Crossing& operator=(const Crossing&) = delete;
    GtIntersect* operator->() const { return tool; }
    explicit operator bool() const { return tool != nullptr; }

private:
    GtIntersect* tool;
};

} // namespace

GtFilletGeom::GtFilletGeom() : circleList(new PmList())
{
    circleList->ref();
}

GtFilletGeom::GtFilletGeom(PmGeom* c1, PmGeom* c2, int keep) : GtFilletGeom(c1, c2, nullptr, keep) { }

GtFilletGeom::GtFilletGeom(PmGeom* c1, PmGeom* c2, PmGeom* c3, int keep) : GtFilletGeom()
{
    curve1 = c1;
    curve2 = c2;
    curve3 = c3;
    keepCircle = keep;
    for (PmGeom* g : {curve1, curve2, curve3})
        if (g != nullptr)
            g->ref();
}

GtFilletGeom::~GtFilletGeom()
{
    for (PmGeom* g : {curve1, curve2, curve3, filletArc})
        if (g != nullptr)
            g->unref();
    circleList->unref();
}

void GtFilletGeom::setReferenceFrames(const SpMat44 (&frames)[3], const double (&pairs)[3][2])
{
    for (int i = 0; i < 3; ++i) {
        referenceFrames[i] = frames[i];
        referencePairs[i][0] = pairs[i][0];
        referencePairs[i][1] = pairs[i][1];
    }
    hasReferenceFrames = true;
}

void GtFilletGeom::holdArc(PmGeom* arc)
{
    if (arc != nullptr)
        arc->ref();
    if (filletArc != nullptr)
        filletArc->unref();
    filletArc = arc;
}

PmGeom* GtFilletGeom::getFilletArc()
{
    return makeFilletArc();
}

PmArc* GtFilletGeom::arcBetween(PmGeom* circle, const SpCoord3& p, const SpCoord3& q)
{
    if (circle == nullptr || circle->geometryType() != kGeomTypeCircle)
        return nullptr;
    const SpCircle3& c = static_cast<PmCircle*>(circle)->circleData();
    SpCoord3 u = p - c.corigin();
    SpCoord3 v = q - c.corigin();
    u.unit();
    v.unit();
    const double a = u.angleByTwoDirection(v);
    if (std::fabs(a) < kTolerance)
        return nullptr;
    SpArc3 arc;
    if (std::fabs(a - kPi) <= kTolerance)
        arc.createArcForCircleAndTwoPoints(c, p, q);
    else
        arc.createByOSE(c.corigin(), p, q, c.cradius());
    if (arc.checkArc() != 0)
        return nullptr;
    return new PmArc(arc);
}

PmArc* GtFilletGeom::arcAtCrossings(PmGeom* circle, PmGeom* curveA, PmGeom* curveB)
{
    if (circle == nullptr || curveA == nullptr || curveB == nullptr)
        return nullptr;
    Crossing a(curveA, circle);
    Crossing b(curveB, circle);
    if (!a || !b || a->result() == 0 || b->result() == 0)
        return nullptr;
    return arcBetween(circle, a->crossPoint(0), b->crossPoint(0));
}

PmGeom* GtFilletGeom::trimToFillet(SpCoord3& pick, PmGeom* curve, PmGeom* other)
{
    if (filletArc == nullptr || curve == nullptr)
        return nullptr;
    const int kind = curve->geometryType();
    if (kind == kGeomTypePoint || (kind == kGeomTypeCircle && keepCircle == 1))
        return nullptr;
    const bool special = kind == kGeomTypeEllipse || kind == kGeomTypeEllArc || kind == kGeomTypeBezier;

    SpCoord3 b;
    {
        Crossing touch(filletArc, curve);
        if (!touch)
            return nullptr;
        if (special) {
            if (touch->numOfNearPoint() == 0)
                return nullptr;
            b = touch->nearPoint_EntF(0);
        } else {
            if (touch->numOfCorssPoint() == 0)
                return nullptr;
            b = touch->crossPoint(0);
        }
    }
    PmGeom* boundary = special ? static_cast<PmGeom*>(new PmPoint(b)) : filletArc;
    boundary->ref();

    GtTrimFillet* trim = nullptr;
    if (curve->isClose() != 0 && other != nullptr) {
        SpCoord3 c;
        {
            Crossing nearOther(curve, other);
            if (nearOther && nearOther->numOfNearPoint() > 0) {
                c = nearOther->nearPoint_EntF(0);
                if (nearOther->numOfNearPoint() > 1) {
                    const SpCoord3 c2 = nearOther->nearPoint_EntF(1);
                    if (c2.distance(b) < c.distance(b))
                        c = c2;
                }
            }
        }
        auto* cut = new PmPoint(c);
        trim = new GtTrimFillet(curve, boundary, cut);
        trim->setPickPoints(pick, b, c);
    } else {
        trim = new GtTrimFillet(curve, boundary, nullptr);
        trim->setPickPoints(pick, b);
    }
    trim->ref();
    boundary->unref();

    PmGeom* chosen = nullptr;
    if (special) {
        const double ds = filletArc->startP().distance(b);
        const double de = filletArc->endP().distance(b);
        SpCoord3 direction;
        if (ds <= kTolerance || (de > kTolerance && ds < de))
            filletArc->directionVectorOfStart(direction, 0);
        else
            filletArc->directionVectorOfEnd(direction, 0);
        chosen = trim->pieceAlongDirection(direction);
    } else {
        chosen = trim->pieceAlongBoundary();
    }
    PmGeom* copy = chosen != nullptr ? static_cast<PmGeom*>(chosen->duplicate()) : nullptr;
    trim->unref();
    return copy;
}

GtFilletCLine::GtFilletCLine(PmGeom* c1, PmGeom* c2, PmGeom* c3) : GtFilletGeom(c1, c2, c3, 1) { }

GtFilletCLine::~GtFilletCLine()
{
    if (circleTool != nullptr)
        circleTool->unref();
}

void GtFilletCLine::setPickPoints(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3)
{
    pick1 = p1;
    pick2 = p2;
    pick3 = p3;
}

void GtFilletCLine::setPickPoints(SpCoord3& p2, SpCoord3& p3)
{
    pick2 = p2;
    pick3 = p3;
}

void GtFilletCLine::calculate()
{
    if (!hasReferenceFrames) {
        filletState = 2;
        return;
    }
    if (circleTool != nullptr)
        circleTool->unref();
    circleTool = new GtCirCLine(curve1, curve2, curve3);
    circleTool->ref();
    circleTool->setReferenceFrames(referenceFrames, referencePairs);
    circleTool->setPickPoints(pick1, pick2, pick3);
    circleTool->execute();
    if (circleTool->getState() == 1)
        filletState = 1;
}

PmGeom* GtFilletCLine::makeFilletArc()
{
    if (circleTool == nullptr)
        return nullptr;
    auto* circle = static_cast<PmGeom*>(circleTool->getCircle());
    if (circle == nullptr)
        return nullptr;
    holdArc(arcAtCrossings(circle, curve2, curve3));
    return filletArc;
}

PmGeom* GtFilletCLine::trimCurve(int which)
{
    if (filletArc == nullptr)
        return nullptr;
    return which == 1 ? trimToFillet(pick2, curve2, nullptr) : trimToFillet(pick3, curve3, nullptr);
}

GtFillet::GtFillet(PmGeom* c1, PmGeom* c2, double r, const SpCoord3& n, int keep) :
    GtFilletGeom(c1, c2, keep), normal(n), radius(r)
{
}

GtFillet::GtFillet(PmGeom* c1, PmGeom* c2, const SpCoord3& point, int keep) :
    GtFilletGeom(c1, c2, keep), method(1), throughPoint(point)
{
}

GtFillet::GtFillet(PmGeom* c1, PmGeom* c2, double r, const SpCoord3& n, const SpCoord3& p1, const SpCoord3& p2,
                   int keep) :
    GtFilletGeom(c1, c2, keep),
    normal(n), radius(r), method(2)
{
    pick1 = p1;
    pick2 = p2;
}

GtFillet::~GtFillet()
{
    if (circleTool != nullptr)
        circleTool->unref();
    if (pointCircleTool != nullptr)
        pointCircleTool->unref();
}

void GtFillet::setReferencePoint(SpCoord3& point)
{
    if (circleTool != nullptr)
        circleTool->setReferencePoint(point);
}

namespace {

/// p, or the curve's centre point when p is one of its ends.
SpCoord3 awayFromEnds(PmGeom* curve, SpCoord3 p)
{
    if (curve == nullptr || (curve->isStart(p) == 0 && curve->isEnd(p) == 0))
        return p;
    PmPoint* centre = curve->centerPoint();
    if (centre == nullptr)
        return p;
    centre->ref();
    const SpCoord3 c = centre->pointData();
    centre->unref();
    return c;
}

} // namespace

void GtFillet::setPickPoints(SpCoord3& p1, SpCoord3& p2)
{
    if (method == 2)
        return;
    pick1 = awayFromEnds(curve1, p1);
    pick2 = awayFromEnds(curve2, p2);
    if (circleTool != nullptr)
        circleTool->setPickPoints(pick1, pick2);
}

namespace {

/// A point of the curve away from its ends (its centre point), or false.
bool middleOf(PmGeom* curve, SpCoord3& out)
{
    PmPoint* centre = curve->centerPoint();
    if (centre == nullptr)
        return false;
    centre->ref();
    out = centre->pointData();
    centre->unref();
    return true;
}

/// The point of the curve nearest to p (p itself when the query gives none).
SpCoord3 nearestOn(PmGeom* c, SpCoord3 p)
{
    if (auto* bezier = dynamic_cast<PmBezier*>(c)) {
        double t = 0.0;
        SpCoord3 foot;
        return bezier->bezierData().getNearestPointOfCurve(p, &t, foot) == 1 ? foot : p;
    }
    GtIntersect* q = c->intersect(p);
    if (q == nullptr)
        return p;
    q->ref();
    const SpCoord3 out = q->numOfNearPoint() > 0 ? q->nearPoint_EntF(0) : p;
    q->unref();
    return out;
}

/// The plane both curves lie in (origin and unit normal): true, or false when they span none.
bool commonPlane(PmGeom* a, PmGeom* b, SpCoord3& origin, SpCoord3& n)
{
    SpCoord3 ma;
    SpCoord3 mb;
    if (!middleOf(a, ma) || !middleOf(b, mb))
        return false;
    // A line spans a plane only with a point off it: try the other curve's middle and ends.
    auto planeWith = [&](PmGeom* c, PmGeom* other, SpCoord3 m) {
        SpCoord3 refs[] = {m, other->startP(), other->endP()};
        for (SpCoord3& ref : refs) {
            // A point on the curve itself spans nothing.
            if (nearestOn(c, ref).distance(ref) <= kTolerance)
                continue;
            if (c->getPlane(ref, origin, n) == 1)
                return true;
        }
        return false;
    };
    if (!planeWith(a, b, mb) && !planeWith(b, a, ma))
        return false;
    n.unit();
    // Both curves must lie in it: their middle points and, for lines, their ends.
    auto inPlane = [&](const SpCoord3& p) { return std::fabs((p - origin).scalarProduct(n)) <= kTolerance; };
    for (PmGeom* c : {a, b}) {
        SpCoord3 m;
        middleOf(c, m);
        if (!inPlane(m))
            return false;
        if (!inPlane(c->startP()) || !inPlane(c->endP()))
            return false;
    }
    return true;
}

/// A copy of a line, arc or circle, or null for any other kind.
/// Bezier copies whose joints turn by more than this (radians) have no single offset side.
constexpr double kSmoothJointRad = 1e-6;

/// A copy of c in the fillet plane `frame` maps to: points, lines, arcs and circles are
/// transformed, a Bezier curve is rebuilt flat in the plane. Null for other kinds, and for a
/// Bezier curve with a control leg of no length or a joint that turns.
PmGeom* planeCopyOf(PmGeom* c, SpMat44& frame)
{
    if (auto* bezier = dynamic_cast<PmBezier*>(c)) {
        SpBezier flat;
        bezier->bezierData().createXYaxisCurve(frame, flat);
        if (flat.checkSplineConnection(kSmoothJointRad) < 0)
            return nullptr;
        return new PmBezier(flat);
    }
    PmGeom* copy = nullptr;
    if (auto* line = dynamic_cast<PmLine*>(c))
        copy = new PmLine(*line);
    else if (auto* arc = dynamic_cast<PmArc*>(c))
        copy = new PmArc(*arc);
    else if (auto* circle = dynamic_cast<PmCircle*>(c))
        copy = new PmCircle(*circle);
    else if (c->isPoint() != 0)
        copy = new PmPoint(static_cast<PmPoint*>(c)->pointData());
    if (copy != nullptr)
        copy->transform(&frame, 0);
    return copy;
}

/// The side (+1 or -1) a plane curve is offset to towards k (normal +z), 0 for other kinds.
int sideTowards(PmGeom* c, const SpCoord3& k)
{
    if (auto* bezier = dynamic_cast<PmBezier*>(c)) {
        // k lies to the left of the curve's direction at its nearest point f when
        // (k - f) x T points down the normal; the offset side numbers that side -1.
        double t = 0.0;
        SpCoord3 f;
        if (bezier->bezierData().getNearestPointOfCurve(k, &t, f) != 1)
            return 0;
        SpCoord3 tangent;
        bezier->bezierData().tangentVector(t, tangent, 0);
        SpCoord3 towards = k - f;
        towards.unit();
        return SpCoord3::vectorProduct(towards, tangent).z() > 0 ? -1 : 1;
    }
    if (auto* line = dynamic_cast<PmLine*>(c)) {
        SpCoord3 d = line->lineData().e - line->lineData().s;
        d.unit();
        return SpCoord3::vectorProduct(d, k - line->lineData().s).z() > 0 ? 1 : -1;
    }
    auto farFrom = [&](SpCoord3& o, double r) { return r < (k - o).length() ? -1 : 1; };
    if (auto* arc = dynamic_cast<PmArc*>(c))
        return farFrom(arc->arcData().origin(), arc->arcData().radius());
    if (auto* circle = dynamic_cast<PmCircle*>(c))
        return farFrom(circle->circleData().origin(), circle->circleData().radius());
    return 0;
}

/// The first offset of a plane curve by distance towards k, with one reference taken; or null.
PmGeom* offsetTowards(PmGeom* c, const SpCoord3& k, double distance)
{
    const int side = sideTowards(c, k);
    if (side == 0)
        return nullptr;
    SpMat44 frame;
    double extra = kTolerance;
    PmList* list = c->offsetEntity(frame, &extra, distance, side, 0);
    if (list == nullptr)
        return nullptr;
    list->ref();
    auto items = pmListItems<PmGeom>(list);
    PmGeom* first = items.empty() ? nullptr : items.front();
    if (first != nullptr)
        first->ref();
    list->unref();
    return first;
}

} // namespace

void GtFillet::calculateByOffsets()
{
    SpCoord3 origin;
    SpCoord3 n;
    const bool point1 = curve1->isPoint() != 0;
    const bool point2 = curve2->isPoint() != 0;
    if (point1 && point2) {
        filletState = 2;
        return;
    }
    if (point1 || point2) {
        // The curve's own plane, or for a line the plane through it and the point; the point
        // and its pick are taken onto that plane.
        PmGeom* curve = point2 ? curve1 : curve2;
        auto* point = static_cast<PmPoint*>(point2 ? curve2 : curve1);
        SpCoord3 p = point->pointData();
        if (nearestOn(curve, p).distance(p) <= kTolerance || curve->getPlane(p, origin, n) != 1) {
            filletState = 2;
            return;
        }
        n.unit();
        SpCoord3& pick = point2 ? pick2 : pick1;
        pick = pick - n * (pick - origin).scalarProduct(n);
    } else if (!commonPlane(curve1, curve2, origin, n)) {
        filletState = 2;
        return;
    }
    planeFrame.getPlaneMatrix(origin, n);
    planeInverse = SpMat44::inverse(planeFrame, kTolerance);
    normal = n;

    SpCoord3 b = pick1;
    SpCoord3 a = pick2;
    planeFrame.affineConvertPointVector(b);
    planeFrame.affineConvertPointVector(a);
    PmGeom* s = planeCopyOf(curve1, planeFrame);
    GtHold holdS(s);
    PmGeom* t = planeCopyOf(curve2, planeFrame);
    GtHold holdT(t);
    if (s == nullptr || t == nullptr)
        return;
    if (point1 || point2) {
        calculateWithPoint(s, t, b, a);
        return;
    }

    auto offset = [&](PmGeom* c, const SpCoord3& k) { return offsetTowards(c, k, radius); };
    PmGeom* off1 = offset(s, a);
    PmGeom* off2 = offset(t, b);
    GtHold holdO1(off1);
    GtHold holdO2(off2);
    if (off1 != nullptr)
        off1->unref(); // GtHold took its own reference
    if (off2 != nullptr)
        off2->unref();
    if (off1 == nullptr || off2 == nullptr)
        return;

    SpBox box1;
    SpBox box2;
    if (off1->getBoundary(box1) != 0 || off2->getBoundary(box2) != 0)
        return;
    if (box1.isBoundInCross(box2, 0.01) == 0)
        return;
    auto* crossing = new GtIntersect(off1, off2, 1);
    GtHold holdX(crossing);
    SpCoord3 m;
    if (crossing->getCrossForTwoPick(b, a, m, 0) != 0)
        return;

    touch1 = nearestOn(s, m);
    touch2 = nearestOn(t, m);
    // The fillet circle lies in the plane (normal +z there) about m.
    auto* circle = new PmCircle(m, radius, SpCoord3(0, 0, 1));
    circleList->appendLast(circle);
    filletState = 1;
}

void GtFillet::calculateWithPoint(PmGeom* s, PmGeom* t, const SpCoord3& b, const SpCoord3& a)
{
    // The circle of the radius through the point P whose centre lies on the other curve's
    // offset O, the one nearest the curve's pick.
    const bool point2 = t->isPoint() != 0;
    PmGeom* curve = point2 ? s : t;
    auto* point = static_cast<PmPoint*>(point2 ? t : s);
    // The point taken onto the plane (z = 0 here).
    point->pointData().z() = 0.0;
    SpCoord3 p = point->pointData();
    const SpCoord3 pick = point2 ? b : a;
    PmGeom* o = offsetTowards(curve, p, radius);
    if (o == nullptr)
        return;
    GtHold holdO(o);
    o->unref(); // GtHold took its own reference
    SpCoord3 k = nearestOn(o, pick);
    SpCoord3 n(0, 0, 1);
    if (pointCircleTool != nullptr)
        pointCircleTool->unref();
    pointCircleTool = new GtCirTanp(o, &p, &radius, &n);
    pointCircleTool->ref();
    pointCircleTool->execute();
    if (pointCircleTool->getState() != 1)
        return;
    // Of the (at most two) circles the one whose centre lies nearest the pick's foot on the
    // offset: the circle nearest as a curve may be the one on the far side of the pick.
    PmCircle* circle = nullptr;
    double best = 0.0;
    for (PmGeom* c : pmListItems<PmGeom>(pointCircleTool->circleList())) {
        auto* candidate = dynamic_cast<PmCircle*>(c);
        if (candidate == nullptr)
            continue;
        const double d = candidate->circleData().origin().distance(k);
        if (circle == nullptr || d < best) {
            circle = candidate;
            best = d;
        }
    }
    if (circle == nullptr)
        return;
    Crossing touch(circle, curve);
    if (!touch || touch->numOfNearPoint() < 1)
        return;
    (point2 ? touch1 : touch2) = touch->nearPoint_EntF(0);
    (point2 ? touch2 : touch1) = p;
    circleList->appendLast(circle);
    filletState = 1;
}

void GtFillet::calculate()
{
    if (method == 2 && curve1 != nullptr && curve2 != nullptr) {
        calculateByOffsets();
        return;
    }
    if (method != 0 || curve1 == nullptr || curve2 == nullptr)
        return;
    if (circleTool != nullptr)
        circleTool->unref();
    circleTool = new GtCir2Tan(curve1, curve2, &radius, &normal);
    circleTool->ref();
    circleTool->setPickPoints(pick1, pick2);
    circleTool->execute();
    if (circleTool->getState() != 1)
        return;
    // A circle touching both curves in the same point makes no fillet.
    auto* kept = new PmList();
    for (PmGeom* c : pmListItems<PmGeom>(circleTool->circleList())) {
        Crossing a(curve1, c);
        Crossing b(curve2, c);
        const bool sameTouch = a && b && a->numOfCorssPoint() > 0 && b->numOfCorssPoint() > 0 &&
                               (a->crossPoint(0) == b->crossPoint(0)) != 0;
        if (!sameTouch)
            kept->appendLast(c);
    }
    kept->ref();
    circleList->unref();
    circleList = kept;
    filletState = 1;
}

PmGeom* GtFillet::makeFilletArc()
{
    if (method == 2) {
        auto items = pmListItems<PmGeom>(circleList);
        if (items.empty())
            return nullptr;
        PmArc* arc = arcBetween(items.front(), touch1, touch2);
        if (arc != nullptr)
            arc->transform(&planeInverse, 0);
        holdArc(arc);
        return filletArc;
    }
    if (method != 0 || circleTool == nullptr)
        return nullptr;
    auto* circle = static_cast<PmGeom*>(circleTool->getCircle());
    if (circle == nullptr)
        return nullptr;
    holdArc(arcAtCrossings(circle, curve1, curve2));
    return filletArc;
}

PmGeom* GtFillet::trimCurve(int which)
{
    if (filletArc == nullptr)
        return nullptr;
    PmGeom* piece = which == 1 ? trimToFillet(pick1, curve1, curve2) : trimToFillet(pick2, curve2, curve1);
    if (piece != nullptr)
        piece->ref();
    return piece;
}
