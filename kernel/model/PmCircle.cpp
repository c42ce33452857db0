// The full-circle entity.
#include "kernel/model/PmCircle.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ConicParams.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <cmath>
#include <numbers>

namespace {

// Implements a closed curve as a layer over one SpCircle3: queries go to that value, and the
// results are wrapped as points, lists, arcs or new circles. The inherited box is derived from the
// circle, so the constructors that take values, changeArrangement and transform finish by calling
// newBoundary. Saving, loading and geomData share one layout of ten doubles: origin, radius,
// normal, x axis. Dividing and offsetting leave this circle alone and return new entities, while
// transform and stretchEnt change it in place.
void circleValues(SpCircle3& c, double* v)
{
    const SpCoord3* parts[3] = {&c.origin(), &c.normal(), &c.xaxis()};
    v[0] = parts[0]->xcd(), v[1] = parts[0]->ycd(), v[2] = parts[0]->zcd();
    v[3] = c.radius();
    // With k = 1 the normal fills v[4] to v[6], with k = 2 the x axis fills v[7] to v[9]. loadPart
    // takes its values from the same slots, so the two must change together.
    for (int k = 1; k < 3; ++k) {
        v[1 + 3 * k] = parts[k]->xcd(), v[2 + 3 * k] = parts[k]->ycd(), v[3 + 3 * k] = parts[k]->zcd();
    }
}

} // namespace

PmCircle::PmCircle() : circle(SpCoord3(0, 0, 0), 10.0, SpCoord3(0, 0, 1))
{
    newBoundary();
}

PmCircle::PmCircle(const double* centre, double radius, const double* normal) :
    circle(SpCoord3(centre[0], centre[1], centre[2]), radius, SpCoord3(normal[0], normal[1], normal[2]))
{
    newBoundary();
}

PmCircle::PmCircle(const SpCircle3& c) : circle(c)
{
    newBoundary();
}

PmCircle::PmCircle(const SpCoord3& centre, double radius, const SpCoord3& normal) : circle(centre, radius, normal)
{
    newBoundary();
}

// The base copy brings the box along, so newBoundary is not needed here.
PmCircle::PmCircle(const PmCircle* other) : PmCurve(other), circle(other->circle) { }

void PmCircle::newBoundary()
{
    (void)circle.boundingBox(boundary);
}

int PmCircle::savePart(PrFile* file)
{
    if (PmCurve::savePart(file) == 0)
        return 0;
    double v[10];
    circleValues(circle, v);
    return kq::writeDoublesChunk(file, kPmCircleId, v, 10);
}

int PmCircle::loadPart(PrFile* file)
{
    if (PmCurve::loadPart(file) == 0)
        return 0;
    // 80 bytes are the ten 8-byte doubles savePart writes.
    if (loadCheck(file, kPmCircleId, 80) != 1)
        return 0;
    double v[10];
    if (kq::readDoubles(file, v, 10)) {
        circle.setOrigin(v[0], v[1], v[2]);
        circle.setRadius(v[3]);
        circle.normal().set(v + 4);
        circle.setXaxis(v[7], v[8], v[9]);
    }
    return 1;
}

PmObject* PmCircle::duplicate() const
{
    return new PmCircle(this);
}

int PmCircle::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    kq::swapArrangement(circle.origin(), kind);
    kq::swapArrangement(circle.normal(), kind);
    // The origin and normal have been swapped but the x axis has not, so it is set anew before the
    // box is computed.
    circle.setXaxis();
    newBoundary();
    return 0;
}

PmGeom* PmCircle::drawingGeom()
{
    // A rational Bezier can represent a circle exactly, which a polynomial one cannot.
    return new PmRBezier(SpRBezier(circle));
}

GtIntersect* PmCircle::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmCircle::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmCircle::endPoint()
{
    return kq::pointList(4, [&](int k, SpCoord3& p) { circle.getPointByParam(k * std::numbers::pi / 2.0, p); });
}

PmPoint* PmCircle::centerPoint()
{
    return new PmPoint(circle.corigin());
}
PmPoint* PmCircle::originPoint()
{
    return new PmPoint(circle.corigin());
}

SpCoord3 PmCircle::startP()
{
    SpCoord3 p;
    circle.getPointByParam(0.0, p);
    return p;
}

SpCoord3 PmCircle::endP()
{
    // Parameters 0 and 2 pi meet at the seam, so the end is the start.
    return startP();
}

SpCoord3 PmCircle::middleP()
{
    SpCoord3 p;
    circle.getPointByParam(std::numbers::pi, p);
    return p;
}

SpCoord3 PmCircle::getTangent(double t)
{
    SpCoord3 v;
    // The tangent is read from a Bezier built from the circle. If that curve has no points, v is
    // returned as default-constructed.
    const SpBezier curve(circle, kq::kTangentCurveTolerance);
    if (curve.numberOfPoint() > 0)
        curve.tangentVector(t, v, 0);
    return v;
}

int PmCircle::isOnEntity(SpCoord3& p)
{
    return NearPointPack(circle, p, 0).classCode == 5 ? 1 : 0;
}

void PmCircle::transform(SpMat44* matrix, int kind)
{
    // Mirror (3) and scale (5) have their own conversions in SpCircle3; any other kind, including
    // the 0 from stretchEnt, is applied as a general affine map.
    if (kind == 3) {
        circle.transformMirror(matrix);
    } else if (kind == 5) {
        circle.transformScale(matrix);
    } else {
        circle.affineConvert(matrix);
    }
    newBoundary();
}

PmList* PmCircle::divideByparam(SpArrayD& params)
{
    const int n = params.arraySize();
    auto* list = new PmList();
    for (int i = 0; i < n; ++i) {
        // The modulo closes the ring: angles 0, 1 and 4 give arcs 0 to 1, 1 to 4 and 4 to 0. Arcs
        // that fail checkArc are left out, so the list may be shorter than the input, and it is
        // empty for no angles.
        const SpArc3 a(circle, params[i], params[(i + 1) % n]);
        if (a.checkArc() == 0)
            list->append(new PmArc(a));
    }
    return list;
}

PmList* PmCircle::divideByParamForTrimBoth(double a, double b, PmGeom* /*g1*/, PmGeom* /*g2*/)
{
    SpArrayD params;
    params.resize(2);
    params[0] = a, params[1] = b;
    // Two angles give up to two arcs, a to b and b to a, which together cover the circle.
    return divideByparam(params);
}

PmList* PmCircle::offsetEntity(SpMat44& /*matrix*/, double* /*extra*/, double& distance, int side, int /*option*/)
{
    const double r = circle.cradius();
    auto* list = new PmList();
    auto add = [&](double radius) {
        SpCircle3 c(circle);
        c.setRadius(radius);
        if (c.checkCircle() == 0)
            list->append(new PmCircle(c));
    };
    // The absolute value lets an inward offset pass through the centre: radius 10 with distance 12
    // gives radius 2.
    if (side == 1 || side == 2)
        add(std::fabs(r - distance));
    if (side == -1 || side == 2)
        add(std::fabs(r + distance));
    if (list->countItem() == 0) {
        list->unref();
        return nullptr;
    }
    return list;
}

int PmCircle::getPlane(SpCoord3& /*point*/, SpCoord3& origin, SpCoord3& normal)
{
    origin = circle.corigin();
    normal = circle.cnormal();
    return 1;
}

PmList* PmCircle::getPointsByDivideCount(int n)
{
    if (n < 1)
        return nullptr;
    // The last point is at 2 pi (n - 1) / n, so the seam is not repeated; n = 4 gives 0, pi/2, pi
    // and 3 pi/2.
    return kq::pointList(n, [&](int k, SpCoord3& p) { circle.getPointByParam(SpCircle3::kTwoPi * k / n, p); });
}

PmList* PmCircle::getPointsByDistance(double step, SpCoord3& /*near*/)
{
    const double len = circle.length();
    if (!(step > 0.0) || len < step)
        return nullptr;
    // The extra one is the point at distance 0. A length of 10 with step 3 gives points at 0, 3, 6
    // and 9; with step 2.5 the fifth point would fall on the seam, and the loop below drops it.
    int count = static_cast<int>(len / step) + 1;
    // The seam is not given twice.
    while (count > 1 && std::fabs((count - 1) * step - len) < kPmPointTol)
        --count;
    return kq::pointList(count, [&](int k, SpCoord3& p) { circle.getPointByDistance(k * step, p); });
}

void PmCircle::getPointByDistance(double d, SpCoord3& out, int /*fromStart*/)
{
    // Past one full turn, out keeps the caller's value.
    if (d <= circle.length())
        circle.getPointByDistance(d, out);
}

PmPoint* PmCircle::getPointByParam(double t, double /*t2*/)
{
    // Both limits are accepted, and 0 and 2 pi give the same place.
    if (t < 0.0 || t > SpCircle3::kTwoPi)
        return nullptr;
    SpCoord3 p;
    circle.getPointByParam(t, p);
    return new PmPoint(p);
}

PmGeom* PmCircle::stretchEnt(SpCoord3& pick, SpCoord3& target)
{
    SpMat44 move;
    move.createMoveMatrix(target - pick);
    transform(&move, 0);
    return this;
}

int PmCircle::geomData(void* destination)
{
    double v[10];
    circleValues(circle, v);
    return kq::storeDoubles(destination, v, 10);
}
