// The circular-arc entity.
#include "kernel/model/PmArc.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ConicParams.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The arc's 12 doubles in chunk order: centre, radius, normal, x axis, start, end.
void arcValues(SpArc3& a, double* v)
{
    const SpCoord3* parts[3] = {&a.origin(), &a.normal(), &a.xaxis()};
    v[0] = parts[0]->xcd(), v[1] = parts[0]->ycd(), v[2] = parts[0]->zcd();
    v[3] = a.radius();
    // k = 1 fills v[4] to v[6] with the normal and k = 2 fills v[7] to v[9] with the x axis; the
    // radius sits between them and the centre at v[3]. loadPart reads by the same indices, so a
    // change here must be made there too.
    for (int k = 1; k < 3; ++k) {
        v[1 + 3 * k] = parts[k]->xcd(), v[2 + 3 * k] = parts[k]->ycd(), v[3 + 3 * k] = parts[k]->zcd();
    }
    v[10] = a.angleS().radian();
    v[11] = a.angleE().radian();
}

} // namespace

PmArc::PmArc() : arc(SpCoord3(0, 0, 0), 1.0, SpCoord3(0, 0, 1), 0.0, 1.0)
{
    newBoundary();
}

PmArc::PmArc(const double* centre, double radius, const double* normal, double start, double end) :
    arc(SpCoord3(centre[0], centre[1], centre[2]), radius, SpCoord3(normal[0], normal[1], normal[2]), start, end)
{
    newBoundary();
}

PmArc::PmArc(const double* centre, double radius, const double* normal, const double* xaxis, double start, double end) :
    PmArc(centre, radius, normal, start, end)
{
    arc.setXaxis(xaxis[0], xaxis[1], xaxis[2]);
}

PmArc::PmArc(const SpCoord3& centre, double radius, const SpCoord3& normal, double start, double end) :
    arc(centre, radius, normal, start, end)
{
    newBoundary();
}

PmArc::PmArc(const SpArc3& a) : arc(a)
{
    arc.setXaxis(a.cxaxis());
    newBoundary();
}

PmArc::PmArc(const PmArc* other) : PmCurve(other), arc(other->arc)
{
    arc.setXaxis(other->arc.cxaxis());
}

PmArc::PmArc(const PmArc& other) : PmCurve(other), arc(other.arc)
{
    arc.setXaxis(other.arc.cxaxis());
}

PmArc& PmArc::operator=(const PmArc& other)
{
    PmCurve::operator=(other);
    arc = other.arc;
    arc.setXaxis(other.arc.cxaxis());
    return *this;
}

void PmArc::newBoundary()
{
    (void)arc.boundingBox(boundary);
}

// Makes a new arc on the same circle between the two angles and leaves this one alone. The result
// is not checked: the caller either hands it to a list or drops it with unref.
PmArc* PmArc::piece(double start, double end) const
{
    SpArc3 a(arc);
    // The axis is set before the angles so that start and end are measured in the same frame as
    // this arc's own.
    a.setXaxis(arc.cxaxis());
    a.setAngle(start, end);
    return new PmArc(a);
}

int PmArc::savePart(PrFile* file)
{
    // The base part goes out first, and loadPart reads the two parts in the same order.
    if (PmCurve::savePart(file) == 0)
        return 0;
    double v[12];
    arcValues(arc, v);
    return kq::writeDoublesChunk(file, kPmArcId, v, 12);
}

int PmArc::loadPart(PrFile* file)
{
    if (PmCurve::loadPart(file) == 0)
        return 0;
    // 96 bytes are the 12 doubles that savePart writes.
    if (loadCheck(file, kPmArcId, 96) != 1)
        return 0;
    double v[12];
    // If the file ends early none of the setters runs: the arc keeps the values it had, and the
    // result is still 1.
    if (kq::readDoubles(file, v, 12)) {
        arc.setOrigin(v[0], v[1], v[2]);
        arc.setRadius(v[3]);
        arc.setNormal(v[4], v[5], v[6]);
        arc.setXaxis(v[7], v[8], v[9]);
        arc.setAngle(v[10], v[11]);
    }
    return 1;
}

PmObject* PmArc::duplicate() const
{
    return new PmArc(this);
}

int PmArc::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    kq::swapArrangement(arc.origin(), kind);
    kq::swapArrangement(arc.normal(), kind);
    arc.setXaxis();
    newBoundary();
    return 0;
}

PmGeom* PmArc::drawingGeom()
{
    return new PmRBezier(SpRBezier(arc));
}

GtIntersect* PmArc::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmArc::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmArc::endPoint()
{
    auto* list = new PmList();
    list->append(new PmPoint(startP()));
    list->append(new PmPoint(endP()));
    return list;
}

PmPoint* PmArc::centerPoint()
{
    return new PmPoint(arc.corigin());
}
PmPoint* PmArc::originPoint()
{
    return new PmPoint(arc.corigin());
}

SpCoord3 PmArc::startP()
{
    SpCoord3 p;
    arc.startPoint(p);
    return p;
}

SpCoord3 PmArc::endP()
{
    SpCoord3 p;
    arc.endPoint(p);
    return p;
}

SpCoord3 PmArc::middleP()
{
    SpCoord3 p;
    // Half the sweep is added to the start angle instead of averaging the two ends, which fails
    // across angle 0. From 5 to 1 the sweep is about 2.283, so the middle is about 6.142, while
    // the average, 3, lies off the arc.
    arc.getPointByParam(SpAngle::fcoang(arc.cangleS().radian() + arc.angle() / 2.0), p);
    return p;
}

SpCoord3 PmArc::getTangent(double t)
{
    SpCoord3 v;
    const SpBezier curve(arc, kq::kTangentCurveTolerance);
    // When the Bezier form has no points, the vector is returned as constructed.
    if (curve.numberOfPoint() > 0)
        curve.tangentVector(t, v, 0);
    return v;
}

int PmArc::isStart(double& t)
{
    SpCoord3 p;
    // Positions are compared, not angles, so the tolerance is a distance whatever the radius, and
    // angles a full turn apart give the same answer.
    arc.getPointByParam(t, p);
    return isStart(p);
}

int PmArc::isStart(SpCoord3& p)
{
    return p.equ(startP(), kPmPointTol);
}

int PmArc::isEnd(double& t)
{
    SpCoord3 p;
    arc.getPointByParam(t, p);
    return isEnd(p);
}

int PmArc::isEnd(SpCoord3& p)
{
    return p.equ(endP(), kPmPointTol);
}

int PmArc::isOnEntity(SpCoord3& p)
{
    SpCircle3 circle;
    // The point is first projected onto the full circle; the angle of the first foot found there
    // is then tested against the arc's range. The count must be checked before angles[0] is read.
    circle.convertFromArc(arc);
    const NearPointPack feet(circle, p, 0);
    if (feet.classCode != 5 || feet.count < 1)
        return 0;
    return kq::angleInsideArc(arc.cangleS().radian(), arc.cangleE().radian(), feet.angles[0]);
}

void PmArc::transform(SpMat44* matrix, int kind)
{
    // Mirror (3) and scale (5) have their own conversions; any other kind is applied as a general
    // affine matrix. stretchEnt passes 0 for its rotation and its scale alike. The box is taken
    // again in each case.
    if (kind == 3) {
        arc.transformMirror(matrix);
    } else if (kind == 5) {
        arc.transformScale(matrix);
    } else {
        arc.affineConvert(matrix);
    }
    newBoundary();
}

PmList* PmArc::divideByparam(SpArrayD& params)
{
    const int n = params.arraySize();
    if (n < 1)
        return nullptr;
    // Reorders the caller's array into the direction of travel, so that neighbouring values bound
    // one piece. An arc from 0 to 3 cut at 2 and 1 gives 0 to 1, 1 to 2 and 2 to 3.
    kq::orderArcParams(params, arc.cangleS().radian(), arc.cangleE().radian());
    auto* list = new PmList();
    auto add = [&](double from, double to) {
        PmArc* a = piece(from, to);
        // A piece that fails the check, such as one without extent from a cut on an end, is left
        // out, so the list can hold fewer than n + 1 arcs. Nothing else holds the rejected piece,
        // hence the unref.
        if (a->arc.checkArc() == 0) {
            list->append(a);
        } else {
            a->unref();
        }
    };
    add(arc.cangleS().radian(), params[0]);
    for (int i = 0; i + 1 < n; ++i)
        add(params[i], params[i + 1]);
    add(params[n - 1], arc.cangleE().radian());
    return list;
}

PmList* PmArc::divideByParamForTrimBoth(double a, double b, PmGeom* /*g1*/, PmGeom* /*g2*/)
{
    SpArrayD params;
    params.resize(2);
    params[0] = a, params[1] = b;
    kq::orderArcParams(params, arc.cangleS().radian(), arc.cangleE().radian());
    // With both parameters on the arc this is an ordinary division. Equal ones are merged into a
    // single cut, so that no piece is made between them.
    if (arc.isInArc(params[0]) != 0 && arc.isInArc(params[1]) != 0) {
        if (std::fabs(params[0] - params[1]) < SpAngle::kEqualTolerance)
            params.resize(1);
        return divideByparam(params);
    }
    auto* list = new PmList();
    // With a parameter off the arc, the two pieces run from one parameter to the other and back
    // again, so together they cover the whole circle and not just this arc.
    list->append(piece(params[0], params[1]));
    list->append(piece(params[1], params[0]));
    return list;
}

PmList* PmArc::expand(PmGeom* /*goal*/, double& t, double& t2)
{
    const double s = arc.cangleS().radian(), e = arc.cangleE().radian();
    PmArc* first = piece(s, t);
    PmArc* second = piece(t, e);
    // d1 is the angle from the start forward to t2 and d2 the angle from t2 forward to the end; a
    // negative difference has crossed angle 0 and gets a full turn added. With s = 5 and t2 = 0.5,
    // d1 is -4.5 + 6.283 = 1.783.
    double d1 = t2 - s, d2 = e - t2;
    if (d1 < 0.0)
        d1 += kTwoPi;
    if (d2 < 0.0)
        d2 += kTwoPi;
    auto* list = new PmList();
    // The piece at the end farther from t2 is listed first. For an arc from 0 to 3 split at t = 1,
    // t2 = 0.5 gives d1 = 0.5 and d2 = 2.5, so 1 to 3 comes before 0 to 1.
    if (d2 > d1) {
        list->append(second);
        list->append(first);
    } else {
        list->append(first);
        list->append(second);
    }
    return list;
}

PmList* PmArc::offsetEntity(SpMat44& /*matrix*/, double* /*extra*/, double& distance, int side, int /*option*/)
{
    // Sides are told apart as seen from above, so a normal pointing down exchanges inward (1) and
    // outward (-1). Side 2 asks for both and needs no exchange.
    if (arc.cnormal().zcd() < 0.0 && (side == 1 || side == -1))
        side = -side;
    const double r = arc.cradius();
    auto* list = new PmList();
    auto add = [&](double radius, double start, double end) {
        PmArc* a = piece(start, end);
        a->arc.setRadius(radius);
        // piece took its box with the old radius, so it is computed again.
        a->newBoundary();
        if (a->arc.checkArc() == 0) {
            list->append(a);
        } else {
            a->unref();
        }
    };
    const double s = arc.cangleS().radian(), e = arc.cangleE().radian();
    if (side == 1 || side == 2) {
        // With radius 5, a distance of 3 gives radius 2 at the same angles; a distance of 7 also
        // gives radius 2, but with both angles turned by half a turn.
        if (distance < r) {
            add(r - distance, s, e);
        } else {
            // The offset passes through the centre: the arc comes out on the other side.
            add(distance - r, SpAngle::fcoang(s + std::numbers::pi), SpAngle::fcoang(e + std::numbers::pi));
        }
    }
    if (side == -1 || side == 2)
        add(r + distance, s, e);
    // Callers get null, not an empty list, when no offset arc passes the check.
    if (list->countItem() == 0) {
        list->unref();
        return nullptr;
    }
    return list;
}

int PmArc::getPlane(SpCoord3& /*point*/, SpCoord3& origin, SpCoord3& normal)
{
    origin = arc.corigin();
    normal = arc.cnormal();
    return 1;
}

PmList* PmArc::getPointsByDivideCount(int n)
{
    if (n < 1)
        return nullptr;
    const double s = arc.cangleS().radian(), step = arc.angle() / n;
    const SpCoord3 end = endP();
    return kq::pointList(n + 1, [&](int k, SpCoord3& p) {
        // The last point is the arc's own end, free of the rounding in s + n * step. For n = 4 the
        // list has 5 points.
        if (k == n) {
            p = end;
        } else {
            arc.getPointByParam(SpAngle::fcoang(s + k * step), p);
        }
    });
}

PmList* PmArc::getPointsByDistance(double step, SpCoord3& near)
{
    const double len = arc.length();
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0.0) || len < step)
        return nullptr;
    const int fromStart = arc.isNearEndPoint(near) != 0 ? 0 : 1;
    // A length of 10 with step 3 gives 4 points, at 0, 3, 6 and 9; the remainder is left at the
    // far end.
    return kq::pointList(static_cast<int>(len / step) + 1,
                         [&](int k, SpCoord3& p) { arc.getPointByDistance(k * step, p, fromStart); });
}

void PmArc::getPointByDistance(double d, SpCoord3& out, int fromStart)
{
    // Beyond the arc's length out is left untouched, and the caller gets no sign of it.
    if (d <= arc.length())
        arc.getPointByDistance(d, out, fromStart != 0 ? 1 : 0);
}

PmPoint* PmArc::getPointByParam(double t, double /*t2*/)
{
    // The limit is one full turn, not the arc's own range, which is not tested here.
    if (t < 0.0 || t > kTwoPi)
        return nullptr;
    SpCoord3 p;
    arc.getPointByParam(t, p);
    return new PmPoint(p);
}

// Works on this arc itself and returns it, not a copy. The end nearer the pick moves, the start
// when both are equally near, and the other end stays as the centre of both the turn and the
// scaling.
PmGeom* PmArc::stretchEnt(SpCoord3& pick, SpCoord3& target)
{
    const bool endMoves = pick.distance(endP()) < pick.distance(startP());
    // Evaluated anew at each use because the transforms below move the arc, whereas fixed is a
    // copy taken beforehand.
    auto movingEnd = [&] { return endMoves ? endP() : startP(); };
    const SpCoord3 fixed = endMoves ? startP() : endP();
    // A target on the fixed end leaves no arc (and no direction to turn towards).
    if (target.distance(fixed) < kPmPointTol)
        return nullptr;
    SpCoord3 origin, axis;
    (void)getPlane(pick, origin, axis);
    // Turn about the fixed end so that the moving end points at the target ...
    SpCoord3 toMoving = movingEnd() - fixed, toTarget = target - fixed, about = axis;
    const double turn = toMoving.angleToTarget(toTarget, about);
    SpMat44 rotation;
    // Loaded from axis again, so the rotation uses the plane's normal whatever the angle call did
    // to its argument.
    about = axis;
    about.unit();
    rotation.createRotateMatrix(fixed, about, SpAngle(turn, 0));
    transform(&rotation, 0);
    // ... then scale about it so that it reaches the target.
    const double reach = movingEnd().distance(fixed);
    // Guards the division when the two ends coincide. A chord of 2 and a target 3 away from the
    // fixed end give a scale of 1.5.
    if (reach > 0.0) {
        SpMat44 scale;
        scale.createScaleMatrix(fixed, target.distance(fixed) / reach);
        transform(&scale, 0);
    }
    // The radius is measured again from the transformed centre, so that the circle passes through
    // the fixed end.
    const double radius = fixed.distance(arc.corigin());
    if (radius < kPmPointTol)
        return nullptr;
    arc.setRadius(radius);
    newBoundary();
    if (startP().equ(endP(), kPmPointTol) != 0)
        return nullptr;
    return this;
}

int PmArc::geomData(void* destination)
{
    // destination needs room for 96 bytes, laid out in the same order as the saved chunk.
    double v[12];
    arcValues(arc, v);
    return kq::storeDoubles(destination, v, 12);
}
