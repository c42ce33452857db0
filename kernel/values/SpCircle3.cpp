// Circles in space.
#include "kernel/values/SpCircle3.h"

#include "kernel/numeric/PmArcExtent.h"
#include "kernel/numeric/PmCirclePair.h"
#include "kernel/numeric/PmConicRelation.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpConicCommon.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpDoublePolyg3v.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Bound on the size of a centre's coordinates, applied by sp_conic__check.
constexpr double kCoordinateLimit = 1e6;
/// None (scale factors): a transform's diagonal factors within this of each other scale all axes
/// alike, and a factor below it is none. The point tolerance at unit scale: what it would move a
/// point of unit size is below what coincides.
constexpr double kScaleTolerance = 1e-6;

// Room for the common points and pairs of two circles.
constexpr int kPairRoom = 12;

} // namespace

// The centre is tested before the radius, so -2 is returned when both are out of range.
int sp_conic__check(const SpCoord3& origin, double radius)
{
    if (origin.rangeCheck(-kCoordinateLimit, kCoordinateLimit) == 0)
        return -2;
    if (radius < SpCircle3::kSmallestRadius)
        return -3;
    return 0;
}

// Bounds the arc from start to end; a full circle passes 0 and 2 pi. The result is always 0.
int sp_conic__box(const SpCoord3& origin, double radius, const SpCoord3& normal, double start, double end, SpBox& box)
{
    const double radii[2] = {radius, radius};
    const double triple[3] = {0.0, start, end};
    // The range arrives as floats, so the corners carry only single precision: near 1e6,
    // neighbouring floats are 0.0625 apart.
    float b[6] = {0, 0, 0, 0, 0, 0};
    pm_arc__axis_range(origin, radii, triple, normal, b);
    // The pairs in b are ordered z, x, y, each minimum before maximum, hence the shuffled indices.
    box.lo.set(b[2], b[4], b[0]);
    box.hi.set(b[3], b[5], b[1]);
    return 0;
}

// Angles are compared as given, so all three have to be expressed in the same turn. An angle
// within tolerance of either end counts as on the arc.
int sp_conic__angle_on_arc(double start, double end, double a)
{
    if (std::fabs(a - start) < SpAngle::kEqualTolerance || std::fabs(a - end) < SpAngle::kEqualTolerance)
        return 1;
    SpArrayD values(3);
    values[0] = start, values[1] = end, values[2] = a;
    // The angle is on the arc when it ends up between the ends. Start 1, end 3 and a = 2 sort to
    // 1, 2, 3 with a in the middle; a = 5 leaves 3 there and fails.
    std::sort(values.data, values.data + 3);
    // An arc through the zero angle breaks plain sorting: start 5, end 1 and a = 6 sort to 1, 5,
    // 6, with start in the middle, so the values are reordered before the middle is read.
    if (end <= start)
        sp_param__rotate_from(values, start, end);
    return std::fabs(values[1] - a) < SpAngle::kEqualTolerance ? 1 : 0;
}

// Reads the diagonal only and returns its size without sign, so -2 on all three axes gives 2. On
// false, factor keeps the caller's value.
bool sp_conic__uniform_scale(const SpMat44* m, double& factor)
{
    const double a = m->m[0][0], b = m->m[1][1], c = m->m[2][2];
    if (std::fabs(a - b) < kScaleTolerance && std::fabs(b - c) < kScaleTolerance && !(std::fabs(a) < kScaleTolerance)) {
        factor = std::fabs(a);
        return true;
    }
    return false;
}

void sp_conic__turn_about(const SpCoord3& normal, const SpCoord3& v, double angle, SpCoord3& out)
{
    // The axis passes through the origin, so a direction turns without being shifted. The rotation
    // is complete before out is written, which lets out be the same object as v or normal.
    SpMat44 rotation;
    rotation.createRotateMatrix(SpCoord3(0, 0, 0), normal, SpAngle(angle, 0));
    out = v;
    out.affineConvert(&rotation);
}

SpCircle3::SpCircle3(const SpCoord3& origin, double radius, const SpCoord3& normal) : o(origin), r(radius), n(normal)
{
    setXaxis();
}

SpCircle3::SpCircle3(double ox, double oy, double oz, double radius, double nx, double ny, double nz) :
    o(ox, oy, oz), r(radius), n(nx, ny, nz)
{
    setXaxis();
}

// The x axis takes part, so two circles with equal centre, radius and normal still differ when
// their reference directions differ.
int SpCircle3::operator==(const SpCircle3& c) const
{
    return (o == c.o) && (n == c.n) && (x == c.x) && r == c.r ? 1 : 0; // EXACT radius
}

void SpCircle3::setNormal(const SpCoord3& v)
{
    n = v;
    // x is derived from n and has to follow each change of it; an x taken over by convertFromArc
    // is replaced here.
    setXaxis();
}

void SpCircle3::setNormal(double vx, double vy, double vz)
{
    setNormal(SpCoord3(vx, vy, vz));
}

void SpCircle3::setXaxis()
{
    SpAngle::getXaxisFromNormalVector(n, x);
}

int SpCircle3::checkCircle() const
{
    return sp_conic__check(o, r);
}

void SpCircle3::print() const
{
    std::printf(" SpCircle3: origin & radius & normal\n");
    o.print();
    std::printf("  radius=%lf\n", r);
    n.print();
}

double SpCircle3::length() const
{
    return kTwoPi * r;
}

int SpCircle3::boundingBox(SpBox& box) const
{
    return sp_conic__box(o, r, n, 0.0, kTwoPi, box);
}

// Moves the centre as a point and the normal as a direction. The radius stays; transformScale
// handles that.
void SpCircle3::affineConvert(const SpMat44* m)
{
    m->affineConvertPointVector(o);
    m->affineConvertDirectionVector(n);
    setXaxis();
}

void SpCircle3::transformScale(const SpMat44* m)
{
    affineConvert(m);
    double f = 1.0;
    // Unequal axis factors would not leave a circle, so r then keeps its value while centre and
    // normal have already been converted.
    if (sp_conic__uniform_scale(m, f))
        r *= f;
}

// A reflection preserves lengths, so r needs no change. The normal is converted before x is
// derived from it.
void SpCircle3::transformMirror(const SpMat44* m)
{
    o.affineConvert(m);
    n.affineConvertVector(m);
    SpMat44::getXaxisFromZaxis(n, x);
}

SpCircle3& SpCircle3::convertFromArc(const SpArc3& a)
{
    o = a.corigin();
    r = a.cradius();
    n = a.cnormal();
    // Copied rather than derived from n, so the arc's own reference direction is kept. The arc's
    // extent is dropped.
    x = a.cxaxis();
    return *this;
}

void SpCircle3::getPointByParam(double t, SpCoord3& p) const
{
    const double radii[2] = {r, r};
    const double triple[3] = {0.0, 0.0, t};
    SpCoord3 s;
    // The point is the end of an arc running from 0 to t; its start, s, is not needed.
    pm_arc__end_points(o, radii, triple, n, s, p);
}

// Turns distance into an angle by its share of the circumference: a quarter of length() gives pi /
// 2. The radius must not be 0, because length() is the divisor.
void SpCircle3::getPointByDistance(double d, SpCoord3& p) const
{
    getPointByParam(SpAngle::fcoang(d / length() * kTwoPi), p);
}

int SpCircle3::isNearEndPoint(const SpCoord3& p) const
{
    const NearPointPack pack(*this, p, 0);
    if (pack.classCode < 0 || pack.classCode == 2 || pack.classCode == 4 || pack.count < 1)
        return 0;
    int at = 0;
    // Of two near points the closer one decides, and a tie keeps the first.
    if (pack.count == 2 && pack.distances[1] < pack.distances[0])
        at = 1;
    // An angle of exactly pi counts towards the end, whereas SpBezier::isNearEndPoint gives its
    // midpoint to the start.
    return pack.angles[at] >= SpAngle::kPi ? 1 : 0;
}

// x is left alone, unlike in setNormal, so the tangent at parameter 0 reverses while the reference
// direction stays.
void SpCircle3::reverseDirection()
{
    n.directionInvert();
}

void SpCircle3::turnAboutNormal(const SpCoord3& v, double angle, SpCoord3& out) const
{
    sp_conic__turn_about(n, v, angle, out);
}

// Turning x by t gives the radial direction, and a further quarter turn gives the tangent. At t =
// pi / 2 the result is -x, or x when inverted.
void SpCircle3::tangentVector(double t, SpCoord3& v, int invert) const
{
    turnAboutNormal(x, invert != 0 ? t - SpAngle::kPi / 2 : t + SpAngle::kPi / 2, v);
}

int SpCircle3::directionVectorOfStart(SpCoord3& v, int inward) const
{
    turnAboutNormal(x, inward == 1 ? SpAngle::kPi / 2 : 3 * SpAngle::kPi / 2, v);
    return 1;
}

// A full circle ends where it starts, so the inward direction here is the opposite of the one
// directionVectorOfStart gives.
int SpCircle3::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    turnAboutNormal(x, inward == 1 ? 3 * SpAngle::kPi / 2 : SpAngle::kPi / 2, v);
    return 1;
}

// out is written only on status 0. The initial -1 makes the result a failure unless the call
// reports otherwise.
int SpCircle3::circle3p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, SpCircle3& out)
{
    SpCoord3 normal, centre;
    double radius = 0.0;
    int status = -1;
    pm_circle__through_3_points(p1, p2, p3, normal, centre, radius, status);
    if (status == 0)
        out = SpCircle3(centre, radius, normal);
    return status;
}

// Finds a circle of radius r through p1 and p2. Its centre is r away from both, so it lies where
// circles of radius r around them cross, in the plane of the three points. One crossing means that
// p1 and p2 are 2 r apart.
int SpCircle3::circle2p(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, double r, SpCircle3& out)
{
    SpCoord3 u = p2 - p1, w = p3 - p1;
    u.unit();
    w.unit();
    SpCoord3 normal = SpCoord3::vectorProduct(u, w);
    // Points in line span no plane: there is no side for p3 to pick, and the circles crossed
    // with a zero normal gave a "circle" with no normal at all.
    if (!(normal.unit() > 0.0))
        return -1;
    SpCoord3 axis1 = normal, axis2 = normal;
    SpCircle3 candidates[2];
    const int count = circleCross2p(p1, r, axis1, p2, r, axis2, candidates);
    if (count == 1) {
        out = candidates[0];
        return 0;
    }
    if (count == 2) {
        // Keeps the centre nearer to p3. For p1 (0,0,0), p2 (6,0,0) and r = 5 the centres are
        // (3,4,0) and (3,-4,0); p3 (3,9,0) is 5 and 13 away, so (3,4,0) wins. Equal distances take
        // the second.
        const bool secondFarther = candidates[1].o.distance(p3) > candidates[0].o.distance(p3);
        out = candidates[secondFarther ? 0 : 1];
        return 0;
    }
    return -1;
}

// Each crossing point becomes the centre of a circle in out, the first with r1 and axis1, the
// second with r2 and axis2. out needs room for two. The return value is touch, and values other
// than 1 and 2 leave out unwritten.
int SpCircle3::circleCross2p(const SpCoord3& c1, double r1, SpCoord3& axis1, const SpCoord3& c2, double r2,
                             SpCoord3& axis2, SpCircle3* out)
{
    int touch = 0, pairs = 0, surplus = 0;
    double dist[kPairRoom], p1[3 * kPairRoom], p2[3 * kPairRoom], d[3 * kPairRoom], x[6], a1[kPairRoom], a2[kPairRoom];
    pm_rel__circle_circle(c1, r1, axis1, c2, r2, axis2, touch, pairs, dist, p1, p2, d, x, a1, a2, kPairRoom, surplus);
    if (touch == 1 || touch == 2) {
        // Copied after the call because both axes are passed as modifiable references, so the
        // circles get the normals as the call left them.
        const SpCoord3 n1 = axis1, n2 = axis2;
        out[0].o.set(x);
        out[0].r = r1;
        out[0].n = n1;
        SpAngle::getXaxisFromNormalVector(axis1, out[0].x);
        if (touch == 2) {
            out[1].o.set(x + 3);
            out[1].r = r2;
            out[1].n = n2;
            SpAngle::getXaxisFromNormalVector(axis2, out[1].x);
        }
    }
    return touch;
}
