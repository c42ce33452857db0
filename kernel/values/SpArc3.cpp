// Circular arcs in space.
#include "kernel/values/SpArc3.h"

#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmArcExtent.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/numeric/PmConicRelation.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/ArcAnglePack.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpConicCommon.h"
#include "kernel/values/SpDoublePolyg3v.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPlane.h"
#include "kernel/values/SpRelation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// A unit normal whose x and y lie this near 0 and z this near 1 is the z axis, whose arcs
/// take the plain frame: the rounding of a unit vector's components, far under any tilt.
constexpr double kAxisTolerance = 1e-12;

} // namespace

// Builds circular arcs from a centre, radius, normal and two angles, and derives points, lengths,
// directions and transformed arcs from them. Constructors and creators end in assign, which
// derives the x axis from the normal, the axis the angles count from. Creators and transformations
// work on points and let ArcAnglePack or NearPointPack turn these into angles. A creator that gets
// no angles returns a non-zero status before assign and leaves the arc as it was, whereas the
// closing checkArc judges an arc already stored.
SpArc3::SpArc3(const SpCoord3& origin, double radius, const SpCoord3& normal, double start, double end)
{
    assign(origin, radius, normal, start, end);
}

SpArc3::SpArc3(double ox, double oy, double oz, double radius, double nx, double ny, double nz, double start,
               double end)
{
    assign(SpCoord3(ox, oy, oz), radius, SpCoord3(nx, ny, nz), start, end);
}

// The x axis argument has no effect: the angles count from the axis that setXaxis derives from the
// normal.
SpArc3::SpArc3(const SpCoord3& origin, double radius, const SpCoord3& normal, const SpCoord3& /*xaxis*/, double start,
               double end)
{
    assign(origin, radius, normal, start, end);
}

SpArc3::SpArc3(double ox, double oy, double oz, double radius, double nx, double ny, double nz, double /*xx*/,
               double /*xy*/, double /*xz*/, double start, double end)
{
    assign(SpCoord3(ox, oy, oz), radius, SpCoord3(nx, ny, nz), start, end);
}

SpArc3::SpArc3(const SpCircle3& c, double start, double end)
{
    assign(c.corigin(), c.cradius(), c.cnormal(), start, end);
}

// Copying runs through assign, so the x axis is derived again from the normal and not taken from
// the source.
SpArc3::SpArc3(const SpArc3& a)
{
    assign(a.o, a.r, a.n, a.s.radian(), a.e.radian());
}

SpArc3& SpArc3::operator=(const SpArc3& a)
{
    if (this != &a)
        assign(a.o, a.r, a.n, a.s.radian(), a.e.radian());
    return *this;
}

void SpArc3::assign(const SpCoord3& origin, double radius, const SpCoord3& normal, double start, double end)
{
    o = origin;
    r = radius;
    n = normal;
    setXaxis();
    setAngle(start, end);
}

// The radius must match exactly, whereas the angles may differ by less than 1e-6.
int SpArc3::operator==(const SpArc3& a) const
{
    return (o == a.o) && (n == a.n) && (x == a.x) && r == a.r && (s == a.s) && (e == a.e) ? 1 : 0;
}

void SpArc3::setXaxis()
{
    SpAngle::getXaxisFromNormalVector(n, x);
}

// The assignments bring both angles into normal form, so a range of 0 to 2pi is stored as 0 to 0,
// an arc of angle 0 that checkArc answers with -1.
void SpArc3::setAngle(double start, double end)
{
    s = start;
    e = end;
}

double SpArc3::angle() const
{
    // An end below the start means the arc passes through angle 0: from 3pi/2 to pi/2 it spans
    // pi/2 + pi/2 = pi.
    if (e.radian() < s.radian())
        return (SpAngle::kTwoPi - s.radian()) + e.radian();
    return SpAngle::fcoang(e.radian() - s.radian());
}

int SpArc3::checkArc() const
{
    const int status = sp_conic__check(o, r);
    if (status != 0)
        return status;
    return std::fabs(s.radian() - e.radian()) < SpAngle::kEqualTolerance ? -1 : 0;
}

void SpArc3::print() const
{
    std::printf("SpArc3: 原点\n");
    o.print();
    std::printf("\t半径 = %lf\n", r);
    std::printf("\t法線ベクトル\n");
    n.print();
    std::printf("\tＸ軸の方向\n");
    x.print();
    std::printf("\t開始角:\n");
    s.print();
    std::printf("\t終了角:\n");
    e.print();
}

double SpArc3::length() const
{
    return r * angle();
}

int SpArc3::boundingBox(SpBox& box) const
{
    return sp_conic__box(o, r, n, s.radian(), e.radian(), box);
}

void SpArc3::getEdgePoints(SpCoord3& ps, SpCoord3& pe) const
{
    const double radii[2] = {r, r};
    const double triple[3] = {0.0, s.radian(), e.radian()};
    pm_arc__end_points(o, radii, triple, n, ps, pe);
}

void SpArc3::startPoint(SpCoord3& p) const
{
    SpCoord3 unused;
    getEdgePoints(p, unused);
}

void SpArc3::endPoint(SpCoord3& p) const
{
    SpCoord3 unused;
    getEdgePoints(unused, p);
}

void SpArc3::getPointByParam(double t, SpCoord3& p) const
{
    SpCircle3 c;
    c.convertFromArc(*this);
    c.getPointByParam(t, p);
}

// Turns the distance into a fraction of the arc. On a quarter arc from 0 with radius 2 the length
// is pi, so a distance of pi/4 gives the angle pi/8 from the start and 3pi/8 from the end. The
// length is a divisor and must not be 0.
void SpArc3::getPointByDistance(double d, SpCoord3& p, int fromStart) const
{
    const double l = length();
    const double f = fromStart == 1 ? d / l : (l - d) / l;
    getPointByParam(SpAngle::fcoang(s.radian() + angle() * f), p);
}

int SpArc3::isNearEndPoint(const SpCoord3& p) const
{
    SpCoord3 ps, pe;
    getEdgePoints(ps, pe);
    return pm_vector__nearer_end(ps, pe, p) == 2 ? 1 : 0;
}

void SpArc3::reverseDirection()
{
    const double oldS = s.radian(), oldE = e.radian();
    n.directionInvert();
    SpMat44::getXaxisFromZaxis(n, x);
    x.unit();
    const bool alongZ = std::fabs(n.xcd()) < kAxisTolerance && std::fabs(n.ycd()) < kAxisTolerance &&
                        std::fabs(1.0 - std::fabs(n.zcd())) < kAxisTolerance;
    // Flipping the normal reverses the sense of rotation, so start and end change places. An angle
    // t becomes 2pi - t if the x axis stays, and pi - t if the x axis turns round with the normal.
    // An arc from 30 to 90 degrees becomes 270 to 330 in the first case and 90 to 150 in the
    // second; the span stays 60.
    if (alongZ) {
        setAngle(SpAngle::kTwoPi - oldE, SpAngle::kTwoPi - oldS);
    } else {
        setAngle(SpAngle::fcoang(SpAngle::kPi - oldE), SpAngle::fcoang(SpAngle::kPi - oldS));
    }
}

// The parameter goes to a point and back to an angle, so that the value compared with the arc's
// limits is one measured in the circle's numeric frame.
int SpArc3::isInArc(double t) const
{
    SpCoord3 q;
    getPointByParam(t, q);
    SpCircle3 c;
    c.convertFromArc(*this);
    const NearPointPack pack(c, q, 0);
    if (pack.classCode != 5 || pack.count < 1)
        return 0;
    return sp_conic__angle_on_arc(s.radian(), e.radian(), pack.angles[0]);
}

void SpArc3::measureAngles(const SpCoord3& ps, const SpCoord3& pe)
{
    const ArcAnglePack pack(n, o, ps, pe);
    if (pack.status != 0)
        std::printf("SpArc3::affineConvert, FtRlvarc error.\n");
    setAngle(pack.startAngle, pack.endAngle);
}

void SpArc3::affineConvert(const SpMat44* m)
{
    transformPoints(m, false);
}

void SpArc3::transformScale(const SpMat44* m)
{
    transformPoints(m, true);
}

void SpArc3::transformPoints(const SpMat44* m, bool scaleRadius)
{
    // The end points must be taken before the centre and normal change, since they are computed
    // from them. Afterwards the angles are measured afresh from the converted points, because the
    // new normal brings its own x axis and the old angles need not fit it.
    SpCoord3 ps, pe;
    getEdgePoints(ps, pe);
    m->affineConvertPointVector(ps);
    m->affineConvertPointVector(pe);
    m->affineConvertPointVector(o);
    m->affineConvertDirectionVector(n);
    setXaxis();
    double f = 1.0;
    // The radius changes only if scaling is asked for and the matrix yields a uniform scale;
    // otherwise it stays, whatever the matrix holds.
    if (scaleRadius && sp_conic__uniform_scale(m, f))
        r *= f;
    measureAngles(ps, pe);
}

void SpArc3::transformMirror(const SpMat44* m)
{
    SpCoord3 ps, pe, mp;
    getEdgePoints(ps, pe);
    // The plain mean falls on the wrong side when the arc passes through 0: for 3pi/2 to pi/2 it
    // is pi, outside the arc, and adding pi gives 2pi, the true middle.
    double mid = (s.radian() + e.radian()) / 2.0;
    if (e.radian() < s.radian())
        mid += SpAngle::kPi;
    getPointByParam(mid, mp);
    o.affineConvert(m);
    ps.affineConvert(m);
    pe.affineConvert(m);
    mp.affineConvert(m);
    n.affineConvertVector(m);
    SpMat44::getXaxisFromZaxis(n, x);
    const ArcAnglePack ends(n, o, ps, pe);
    // Two end points bound two arcs on a circle. The image of the middle point tells which one is
    // meant: if its angle is not between start and end, the ends are swapped. Both ends of this
    // pack are the same point, as only one angle is needed.
    const ArcAnglePack middle(n, o, mp, mp);
    double start = ends.startAngle, end = ends.endAngle;
    if (pm_angle__in_range(middle.startAngle, start, end) != 1)
        std::swap(start, end);
    // The normal form folds only the last 1e-8 below a whole turn, so a start such as 2pi - 5e-7
    // would be stored as it is without this wider test.
    if (std::fabs(start - SpAngle::kTwoPi) < SpAngle::kEqualTolerance)
        start = 0.0;
    if (std::fabs(end) < SpAngle::kEqualTolerance)
        end = 0.0;
    setAngle(start, end);
}

int SpArc3::createByOSE(const SpCoord3& origin, const SpCoord3& ps, const SpCoord3& pe, double radius, int reverse)
{
    SpCoord3 u = ps - origin, w = pe - origin;
    u.unit();
    w.unit();
    // The normal follows the turn from S to E by the shorter way; inverting it makes the arc take
    // the longer way. Directions a quarter turn apart thus give a span of pi/2, or 3pi/2 with
    // reverse set.
    SpCoord3 normal = SpCoord3::vectorProduct(u, w);
    normal.unit();
    if (reverse != 0)
        normal.directionInvert();
    // E gives only a direction. With the origin at 0, radius 2 and E at (0, 5, 0), the end used is
    // (0, 2, 0).
    const SpCoord3 end = origin + w * radius;
    const ArcAnglePack pack(normal, origin, ps, end);
    if (pack.status != 0)
        return -1; // S, O and E in line: no plane, the arc stays
    assign(origin, radius, normal, pack.startAngle, pack.endAngle);
    return checkArc();
}

int SpArc3::createByOSE(const SpCoord3& origin, const SpCoord3& ps, const SpCoord3& pe, double radius)
{
    return createByOSE(origin, ps, pe, radius, 0);
}

// Here the last argument is an int and the radius is the distance from S to the origin. The type
// alone separates this overload from the one taking a radius, so a radius of 5 must be passed as
// 5.0. Any failure status is reduced to -1.
int SpArc3::createByOSE(const SpCoord3& origin, const SpCoord3& ps, const SpCoord3& pe, int reverse)
{
    const double radius = ps.distance(origin);
    if (radius < kPmPointTol)
        return -1;
    return createByOSE(origin, ps, pe, radius, reverse) == 0 ? 0 : -1;
}

int SpArc3::createByOSEForCLDraw(const SpCoord3& origin, const SpCoord3& ps, const SpCoord3& pe, double radius,
                                 int reverse, int plane)
{
    if (plane == 3)
        return createByOSE(origin, ps, pe, radius, reverse);
    // Planes 0, 1 and 2 take the z, y or x axis as normal, negative with reverse, so the normal
    // does not depend on S, O and E spanning a plane as it does for plane 3.
    const double k = reverse != 0 ? -1.0 : 1.0;
    SpCoord3 normal;
    if (plane == 0)
        normal.set(0, 0, k);
    if (plane == 1)
        normal.set(0, k, 0);
    if (plane == 2)
        normal.set(k, 0, 0);
    SpCoord3 w = pe - origin;
    w.unit();
    const SpCoord3 end = origin + w * radius;
    const ArcAnglePack pack(normal, origin, ps, end);
    if (pack.status != 0)
        return -1;
    assign(origin, radius, normal, pack.startAngle, pack.endAngle);
    return checkArc();
}

int SpArc3::createBy3p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3)
{
    if ((p1 == p2) || (p1 == p3) || (p2 == p3))
        return -1;
    SpCoord3 normal, centre;
    double radius = 0.0;
    int status = -1;
    pm_circle__through_3_points(p1, p2, p3, normal, centre, radius, status);
    if (status != 0)
        return -1; // three points in line make no arc
    const SpCircle3 c(centre, radius, normal);
    const NearPointPack f1(c, p1, 0), f3(c, p3, 0);
    // Each end point must be classed as on the circle (5), so that the angle of its nearest foot
    // is the angle of the point itself.
    if (f1.classCode != 5 || f3.classCode != 5)
        return -1;
    assign(centre, radius, normal, f1.angles[0], f3.angles[0]);
    return checkArc();
}

int SpArc3::createBy2p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, double radius, int reverse)
{
    SpCircle3 c;
    (void)SpCircle3::circle2p(p1, p2, p3, radius, c); // a failure leaves no normal: -3 below
    // The normal is inverted in the circle before the pack is built, since the angles are measured
    // about it and assign stores the same one.
    if (reverse != 0)
        c.normal().directionInvert();
    const ArcAnglePack pack(c.cnormal(), c.corigin(), p1, p2);
    if (pack.status != 0)
        return -3;
    assign(c.corigin(), radius, c.cnormal(), pack.startAngle, pack.endAngle);
    return checkArc();
}

int SpArc3::createBy2p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, double radius)
{
    return createBy2p(p1, p2, p3, radius, 0);
}

int SpArc3::createArcForCircleAndTwoPoints(const SpCircle3& c, const SpCoord3& p, const SpCoord3& q)
{
    const SpPlane plane(c.corigin(), c.cnormal());
    SpCoord3 onCircle[2];
    const SpCoord3* given[2] = {&p, &q};
    // Each point is dropped onto the circle's plane and then moved to the nearest foot. For a
    // circle of radius 2 about 0 in the xy plane, (5, 0, 3) goes to (5, 0, 0) and then (2, 0, 0).
    // Without a foot the projected point is used.
    for (int i = 0; i < 2; ++i) {
        const SpPointLineRelation projected(plane, *given[i]);
        const NearPointPack pack(c, projected.foot, 0);
        onCircle[i] = pack.count > 0 ? pack.feet[0] : projected.foot;
    }
    const ArcAnglePack pack(c.cnormal(), c.corigin(), onCircle[0], onCircle[1]);
    if (pack.status != 0)
        return -1;
    assign(c.corigin(), c.cradius(), c.cnormal(), pack.startAngle, pack.endAngle);
    return checkArc();
}

void SpArc3::turnAboutNormal(const SpCoord3& v, double a, SpCoord3& out) const
{
    sp_conic__turn_about(n, v, a, out);
}

void SpArc3::tangentVector(double t, SpCoord3& v, int invert) const
{
    // Turning the x axis by t gives the direction from the centre to the point; the further
    // quarter turn makes it the tangent, towards growing angles or, with invert, against them.
    turnAboutNormal(x, invert != 0 ? t - SpAngle::kPi / 2 : t + SpAngle::kPi / 2, v);
}

int SpArc3::directionVectorOfStart(SpCoord3& v, int inward) const
{
    SpCoord3 ps;
    startPoint(ps);
    SpCoord3 u = ps - o;
    u.unit();
    // A positive quarter turn of the radius direction points along the arc from its start; any
    // inward value other than 1 gives the opposite direction.
    turnAboutNormal(u, inward == 1 ? SpAngle::kPi / 2 : -SpAngle::kPi / 2, v);
    return 1;
}

int SpArc3::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    SpCoord3 pe;
    endPoint(pe);
    SpCoord3 u = pe - o;
    u.unit();
    // The signs are the reverse of those at the start, because the arc lies behind its end. For a
    // quarter arc about z from (1, 0, 0) to (0, 1, 0), the inward direction is (0, 1, 0) at the
    // start and (1, 0, 0) at the end.
    turnAboutNormal(u, inward == 1 ? -SpAngle::kPi / 2 : SpAngle::kPi / 2, v);
    return 1;
}
