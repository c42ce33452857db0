// The ellipse and elliptic-arc entities.
#include "kernel/model/PmEllipse.h"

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
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <cmath>
#include <numbers>

namespace {

// Centre, long and short radius, rotation, normal, x axis: the 12 doubles both records share.
void ellipseValues(const SpCoord3& o, double rl, double rs, double rotation, const SpCoord3& n, const SpCoord3& x,
                   double* v)
{
    v[0] = o.xcd(), v[1] = o.ycd(), v[2] = o.zcd();
    v[3] = rl, v[4] = rs, v[5] = rotation;
    v[6] = n.xcd(), v[7] = n.ycd(), v[8] = n.zcd();
    v[9] = x.xcd(), v[10] = x.ycd(), v[11] = x.zcd();
}

template <class Conic> void setEllipseValues(Conic& c, const double* v)
{
    c.setOrigin(v[0], v[1], v[2]);
    c.setRadius(v[3], v[4]);
    c.self() = v[5];
    c.setNormal(v[6], v[7], v[8]);
    c.setXaxis(v[9], v[10], v[11]);
}

template <class Conic> void transformConic(Conic& c, SpMat44* matrix, int kind)
{
    if (kind == 3) {
        c.transformMirror(matrix);
    } else if (kind == 5) {
        c.transformScale(matrix);
    } else {
        c.affineConvert(matrix);
    }
}

// Distances 0, step, 2 step, ... up to the length; a closed curve stops before the seam.
int stepCount(double length, double step, bool closed)
{
    int count = static_cast<int>(length / step) + 1;
    if (closed) {
        while (count > 0 && std::fabs((count - 1) * step - length) < kPmPointTol)
            --count;
    }
    return count;
}

} // namespace

// ---- PmEllipse ----

PmEllipse::PmEllipse() : ellipse(SpCoord3(0, 0, 0), 1.0, 1.0, 0.0, SpCoord3(0, 0, 1))
{
    newBoundary();
}

PmEllipse::PmEllipse(const double* centre, double radiusLong, double radiusShort, double rotation,
                     const double* normal) :
    ellipse(SpCoord3(centre[0], centre[1], centre[2]), radiusLong, radiusShort, rotation,
            SpCoord3(normal[0], normal[1], normal[2]))
{
    newBoundary();
}

PmEllipse::PmEllipse(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal,
                     const double* xaxis) :
    PmEllipse(centre, radiusLong, radiusShort, rotation, normal)
{
    ellipse.setXaxis(xaxis[0], xaxis[1], xaxis[2]);
}

PmEllipse::PmEllipse(const SpEllipse3& e) : ellipse(e)
{
    newBoundary();
}

PmEllipse::PmEllipse(const SpCoord3& centre, double radiusLong, double radiusShort, double rotation,
                     const SpCoord3& normal) :
    ellipse(centre, radiusLong, radiusShort, rotation, normal)
{
    newBoundary();
}

PmEllipse::PmEllipse(const PmEllipse* other) : PmCurve(other), ellipse(other->ellipse) { }

void PmEllipse::newBoundary()
{
    (void)ellipse.boundingBox(boundary);
}

int PmEllipse::savePart(PrFile* file)
{
    if (PmCurve::savePart(file) == 0)
        return 0;
    double v[12];
    ellipseValues(ellipse.corigin(), ellipse.cradiusLong(), ellipse.cradiusShort(), ellipse.cself().radian(),
                  ellipse.cnormal(), ellipse.cxaxis(), v);
    return kq::writeDoublesChunk(file, kPmEllipseId, v, 12);
}

int PmEllipse::loadPart(PrFile* file)
{
    if (PmCurve::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmEllipseId, 96) != 1)
        return 0;
    double v[12];
    if (kq::readDoubles(file, v, 12))
        setEllipseValues(ellipse, v);
    return 1;
}

PmObject* PmEllipse::duplicate() const
{
    return new PmEllipse(this);
}

int PmEllipse::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    kq::swapArrangement(ellipse.origin(), kind);
    kq::swapArrangement(ellipse.normal(), kind);
    ellipse.setXaxis();
    newBoundary();
    return 0;
}

PmGeom* PmEllipse::drawingGeom()
{
    return new PmRBezier(SpRBezier(ellipse));
}

GtIntersect* PmEllipse::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmEllipse::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmEllipse::endPoint()
{
    return kq::pointList(4, [&](int k, SpCoord3& p) { ellipse.getPointByParam(k * std::numbers::pi / 2.0, p); });
}

PmPoint* PmEllipse::centerPoint()
{
    return new PmPoint(ellipse.corigin());
}
PmPoint* PmEllipse::originPoint()
{
    return new PmPoint(ellipse.corigin());
}

SpCoord3 PmEllipse::startP()
{
    SpCoord3 p;
    ellipse.getPointByParam(0.0, p);
    return p;
}

SpCoord3 PmEllipse::middleP()
{
    SpCoord3 p;
    ellipse.getPointByParam(std::numbers::pi, p);
    return p;
}

SpCoord3 PmEllipse::getTangent(double t)
{
    SpCoord3 v;
    const SpBezier curve(ellipse, kq::kTangentCurveTolerance);
    if (curve.numberOfPoint() > 0)
        curve.tangentVector(t, v, 0);
    return v;
}

int PmEllipse::isOnEntity(SpCoord3& p)
{
    return NearPointPack(ellipse, p).classCode == 5 ? 1 : 0;
}

void PmEllipse::transform(SpMat44* matrix, int kind)
{
    transformConic(ellipse, matrix, kind);
    newBoundary();
}

PmList* PmEllipse::divideByparam(SpArrayD& params)
{
    const int n = params.arraySize();
    auto* list = new PmList();
    for (int i = 0; i < n; ++i) {
        const SpEllArc3 a(ellipse, params[i], params[(i + 1) % n]);
        if (a.checkEllArc() == 0)
            list->append(new PmEllArc(a));
    }
    return list;
}

PmList* PmEllipse::divideByParamForTrimBoth(double a, double b, PmGeom* /*g1*/, PmGeom* /*g2*/)
{
    SpArrayD params;
    params.resize(2);
    params[0] = a, params[1] = b;
    return divideByparam(params);
}

int PmEllipse::getPlane(SpCoord3& /*point*/, SpCoord3& origin, SpCoord3& normal)
{
    origin = ellipse.corigin();
    normal = ellipse.cnormal();
    return 1;
}

PmList* PmEllipse::getPointsByDivideCount(int n)
{
    const double len = ellipse.length();
    const int count = n < 1 ? 0 : stepCount(len, len / n, /*closed=*/true);
    return kq::pointList(count, [&](int k, SpCoord3& p) {
        p = startP();
        ellipse.getPointByDistance(k * len / n, p);
    });
}

PmList* PmEllipse::getPointsByDistance(double step, SpCoord3& /*near*/)
{
    const double len = ellipse.length();
    if (!(step > 0.0) || len < step)
        return nullptr;
    return kq::pointList(stepCount(len, step, /*closed=*/true), [&](int k, SpCoord3& p) {
        p = startP();
        ellipse.getPointByDistance(k * step, p);
    });
}

void PmEllipse::getPointByDistance(double d, SpCoord3& out, int /*fromStart*/)
{
    if (d <= ellipse.length())
        ellipse.getPointByDistance(d, out);
}

PmPoint* PmEllipse::getPointByParam(double t, double /*t2*/)
{
    if (t < 0.0 || t > SpAngle::kTwoPi)
        return nullptr;
    SpCoord3 p;
    ellipse.getPointByParam(t, p);
    return new PmPoint(p);
}

PmGeom* PmEllipse::stretchEnt(SpCoord3& pick, SpCoord3& target)
{
    SpMat44 move;
    move.createMoveMatrix(target - pick);
    transform(&move, 0);
    return this;
}

int PmEllipse::geomData(void* destination)
{
    double v[12];
    ellipseValues(ellipse.corigin(), ellipse.cradiusLong(), ellipse.cradiusShort(), ellipse.cself().radian(),
                  ellipse.cnormal(), ellipse.cxaxis(), v);
    return kq::storeDoubles(destination, v, 12);
}

// ---- PmEllArc ----

namespace {

void ellarcValues(const SpEllArc3& a, double* v)
{
    ellipseValues(a.corigin(), a.cradiusLong(), a.cradiusShort(), a.cself().radian(), a.cnormal(), a.cxaxis(), v);
    v[12] = a.cangleS().radian();
    v[13] = a.cangleE().radian();
}

} // namespace

PmEllArc::PmEllArc() : arc(SpCoord3(0, 0, 0), 1.0, 1.0, 0.0, SpCoord3(0, 0, 1), 0.0, 1.0)
{
    newBoundary();
}

PmEllArc::PmEllArc(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal,
                   double start, double end) :
    arc(SpCoord3(centre[0], centre[1], centre[2]), radiusLong, radiusShort, rotation,
        SpCoord3(normal[0], normal[1], normal[2]), start, end)
{
    newBoundary();
}

PmEllArc::PmEllArc(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal,
                   const double* xaxis, double start, double end) :
    PmEllArc(centre, radiusLong, radiusShort, rotation, normal, start, end)
{
    arc.setXaxis(xaxis[0], xaxis[1], xaxis[2]);
}

PmEllArc::PmEllArc(const SpEllArc3& a) : arc(a)
{
    arc.setXaxis(a.cxaxis());
    newBoundary();
}

PmEllArc::PmEllArc(const SpCoord3& centre, double radiusLong, double radiusShort, double rotation,
                   const SpCoord3& normal, double start, double end) :
    arc(centre, radiusLong, radiusShort, rotation, normal, start, end)
{
    newBoundary();
}

PmEllArc::PmEllArc(const PmEllArc* other) : PmCurve(other), arc(other->arc)
{
    arc.setXaxis(other->arc.cxaxis());
}

PmEllArc::PmEllArc(const PmEllArc& other) : PmCurve(other), arc(other.arc)
{
    arc.setXaxis(other.arc.cxaxis());
}

PmEllArc& PmEllArc::operator=(const PmEllArc& other)
{
    PmCurve::operator=(other);
    arc = other.arc;
    arc.setXaxis(other.arc.cxaxis());
    return *this;
}

void PmEllArc::newBoundary()
{
    (void)arc.boundingBox(boundary);
}

PmEllArc* PmEllArc::validPiece(double start, double end) const
{
    SpEllArc3 a(arc);
    a.setAngle(start, end);
    return a.checkEllArc() == 0 ? new PmEllArc(a) : nullptr;
}

int PmEllArc::savePart(PrFile* file)
{
    if (PmCurve::savePart(file) == 0)
        return 0;
    double v[14];
    ellarcValues(arc, v);
    return kq::writeDoublesChunk(file, kPmEllArcId, v, 14);
}

int PmEllArc::loadPart(PrFile* file)
{
    if (PmCurve::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmEllArcId, 112) != 1)
        return 0;
    double v[14];
    if (kq::readDoubles(file, v, 14)) {
        setEllipseValues(arc, v);
        arc.setAngle(v[12], v[13]);
    }
    return 1;
}

PmObject* PmEllArc::duplicate() const
{
    return new PmEllArc(this);
}

int PmEllArc::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    kq::swapArrangement(arc.origin(), kind);
    kq::swapArrangement(arc.normal(), kind);
    arc.setXaxis();
    newBoundary();
    return 0;
}

PmGeom* PmEllArc::drawingGeom()
{
    return new PmRBezier(SpRBezier(arc));
}

GtIntersect* PmEllArc::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmEllArc::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmEllArc::endPoint()
{
    auto* list = new PmList();
    list->append(new PmPoint(startP()));
    list->append(new PmPoint(endP()));
    return list;
}

PmPoint* PmEllArc::centerPoint()
{
    return new PmPoint(arc.corigin());
}
PmPoint* PmEllArc::originPoint()
{
    return new PmPoint(arc.corigin());
}

SpCoord3 PmEllArc::startP()
{
    SpCoord3 p;
    arc.startPoint(p);
    return p;
}

SpCoord3 PmEllArc::endP()
{
    SpCoord3 p;
    arc.endPoint(p);
    return p;
}

SpCoord3 PmEllArc::middleP()
{
    SpCoord3 p = startP();
    arc.getPointByDistance(arc.length() / 2.0, p, 1);
    return p;
}

SpCoord3 PmEllArc::getTangent(double t)
{
    SpCoord3 v;
    const SpBezier curve(arc, kq::kTangentCurveTolerance);
    if (curve.numberOfPoint() > 0)
        curve.tangentVector(t, v, 0);
    return v;
}

int PmEllArc::isStart(double& t)
{
    SpCoord3 p;
    arc.getPointByParam(t, p);
    return isStart(p);
}

int PmEllArc::isStart(SpCoord3& p)
{
    return startP().equ(p, kPmPointTol);
}

int PmEllArc::isEnd(double& t)
{
    SpCoord3 p;
    arc.getPointByParam(t, p);
    return isEnd(p);
}

int PmEllArc::isEnd(SpCoord3& p)
{
    return endP().equ(p, kPmPointTol);
}

int PmEllArc::isOnEntity(SpCoord3& p)
{
    SpEllipse3 whole;
    whole.convertFromEllipticalArc(arc);
    const NearPointPack feet(whole, p);
    if (feet.classCode != 5 || feet.count < 1)
        return 0;
    int nearest = 0;
    for (int i = 1; i < feet.count; ++i) {
        if (feet.distances[i] < feet.distances[nearest])
            nearest = i;
    }
    return kq::angleInsideArc(arc.cangleS().radian(), arc.cangleE().radian(), feet.angles[nearest]);
}

void PmEllArc::transform(SpMat44* matrix, int kind)
{
    transformConic(arc, matrix, kind);
    newBoundary();
}

PmList* PmEllArc::divideByparam(SpArrayD& params)
{
    const int n = params.arraySize();
    if (n < 1)
        return nullptr;
    kq::orderArcParams(params, arc.cangleS().radian(), arc.cangleE().radian());
    auto* list = new PmList();
    auto add = [&](double from, double to) {
        if (PmEllArc* piece = validPiece(from, to))
            list->append(piece);
    };
    add(arc.cangleS().radian(), params[0]);
    for (int i = 0; i + 1 < n; ++i)
        add(params[i], params[i + 1]);
    add(params[n - 1], arc.cangleE().radian());
    return list;
}

PmList* PmEllArc::divideByParamForTrimBoth(double a, double b, PmGeom* /*g1*/, PmGeom* /*g2*/)
{
    SpArrayD params;
    params.resize(2);
    params[0] = a, params[1] = b;
    kq::orderArcParams(params, arc.cangleS().radian(), arc.cangleE().radian());
    if (arc.isInElarc(params[0]) != 0 && arc.isInElarc(params[1]) != 0) {
        if (std::fabs(params[0] - params[1]) < SpAngle::kEqualTolerance)
            params.resize(1);
        return divideByparam(params);
    }
    auto* list = new PmList();
    for (int k = 0; k < 2; ++k) {
        SpEllArc3 piece(arc);
        piece.setAngle(params[k], params[1 - k]);
        list->append(new PmEllArc(piece));
    }
    return list;
}

PmList* PmEllArc::expand(PmGeom* /*goal*/, double& t, double& t2)
{
    const double s = arc.cangleS().radian();
    PmEllArc* first = validPiece(s, t);
    PmEllArc* second = validPiece(t, arc.cangleE().radian());
    double dS = t2 - s;
    if (dS < 0.0)
        dS += SpAngle::kTwoPi;
    double dE = (arc.cangleE() - t2).radian();
    if (dE < 0.0)
        dE += SpAngle::kTwoPi;
    auto* list = new PmList();
    PmEllArc* const pieces[2] = {dE > dS ? second : first, dE > dS ? first : second};
    for (PmEllArc* piece : pieces) {
        if (piece != nullptr)
            list->append(piece);
    }
    return list;
}

int PmEllArc::getPlane(SpCoord3& /*point*/, SpCoord3& origin, SpCoord3& normal)
{
    origin = arc.corigin();
    normal = arc.cnormal();
    return 1;
}

PmList* PmEllArc::getPointsByDivideCount(int n)
{
    const double len = arc.length();
    const SpCoord3 end = endP();
    const int inner = n < 0 ? 0 : n;
    return kq::pointList(inner + 1, [&](int k, SpCoord3& p) {
        p = end;
        if (k < inner)
            arc.getPointByDistance(k * len / inner, p, 1);
    });
}

PmList* PmEllArc::getPointsByDistance(double step, SpCoord3& near)
{
    const double len = arc.length();
    if (!(step > 0.0) || len < step)
        return nullptr;
    const SpCoord3 s = startP(), e = endP();
    const int fromStart = e.distance(near) >= s.distance(near) ? 1 : 0;
    return kq::pointList(stepCount(len, step, /*closed=*/false), [&](int k, SpCoord3& p) {
        p = fromStart != 0 ? s : e;
        arc.getPointByDistance(k * step, p, fromStart);
    });
}

void PmEllArc::getPointByDistance(double d, SpCoord3& out, int fromStart)
{
    if (d <= arc.length())
        arc.getPointByDistance(d, out, fromStart);
}

PmPoint* PmEllArc::getPointByParam(double t, double /*t2*/)
{
    if (t < 0.0 || t > SpAngle::kTwoPi)
        return nullptr;
    SpCoord3 p;
    arc.getPointByParam(t, p);
    return new PmPoint(p);
}

int PmEllArc::geomData(void* destination)
{
    double v[14];
    ellarcValues(arc, v);
    return kq::storeDoubles(destination, v, 14);
}
