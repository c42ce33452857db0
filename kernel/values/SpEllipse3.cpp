// Ellipses in space, and the helpers the ellipse and elliptic arc classes share.
#include "kernel/values/SpEllipse3.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmArcExtent.h"
#include "kernel/values/CurveLengthPack.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpConicCommon.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <cmath>
#include <cstdio>

// Evaluates, moves, mirrors and measures ellipses in space, and supplies the free helpers that
// SpEllArc3 also calls. A polar angle becomes a point through sp_ellipse__point; tangents then
// look up that point on the exact rational form and differentiate there. The rotation is tied to
// an x axis derived from the normal, so whenever the normal changes, the x axis is derived anew
// and the rotation recomputed against it. The helpers that move or reverse an ellipse change
// origin, normal or x axis through their reference arguments and return only the rotation, which
// the caller must store.
void sp_ellipse__point(const SpCoord3& origin, double rl, double rs, double rotation, const SpCoord3& normal,
                       double phi, SpCoord3& p)
{
    const double radii[2] = {rl, rs};
    // Start and end angle are both phi, so the two end points coincide and the second is
    // discarded.
    const double triple[3] = {rotation, phi, phi};
    SpCoord3 unused;
    pm_arc__end_points(origin, radii, triple, normal, p, unused);
}

double sp_ellipse__moved_rotation(const SpMat44* m, SpCoord3& origin, double rl, double rs, double rotation,
                                  SpCoord3& normal, SpCoord3& xaxis)
{
    SpCoord3 onAxis;
    // Angle 0 is the tip of the long axis. It must be computed before origin and normal are
    // overwritten, as it depends on the old frame.
    sp_ellipse__point(origin, rl, rs, rotation, normal, 0.0, onAxis);
    m->affineConvertPointVector(origin);
    m->affineConvertDirectionVector(normal);
    normal.unit();
    SpAngle::getXaxisFromNormalVector(normal, xaxis);
    xaxis.unit();
    m->affineConvertPointVector(onAxis);
    // Only the direction from the moved centre to the moved tip counts, so a scale in m does not
    // disturb the angle.
    SpCoord3 d = onAxis - origin;
    d.unit();
    return sp_ellipse__angle_about(xaxis, d, normal);
}

// The cross product along the normal gives the signed sine, the dot product the cosine. From
// (1,0,0) to (0,-1,0) about +z they are -1 and 0, so atan2 gives -1.57 and the result is 4.71.
double sp_ellipse__angle_about(const SpCoord3& from, const SpCoord3& to, const SpCoord3& normal)
{
    // atan2 keeps every digit near 0 and pi, where acos of the cosine loses half of them and a
    // test on the cosine takes in angles of the square root of its tolerance.
    const double a = std::atan2(SpCoord3::vectorProduct(from, to).scalarProduct(normal), from.scalarProduct(to));
    // Without this, a tiny negative angle from rounding would come out just below 2 pi instead of
    // 0.
    if (std::fabs(a) < SpAngle::kRoundingTolerance)
        return 0.0;
    // The absolute value brings results near -pi and near pi to the same value.
    if (SpAngle::kPi - std::fabs(a) < SpAngle::kRoundingTolerance)
        return SpAngle::kPi;
    return a < 0.0 ? a + SpAngle::kTwoPi : a;
}

double sp_ellipse__reversed_rotation(double rotation, SpCoord3& normal, SpCoord3& xaxis)
{
    // Copied because xaxis is overwritten below, and the old direction is needed to relate the two
    // frames.
    const SpCoord3 old = xaxis;
    normal.directionInvert();
    SpAngle::getXaxisFromNormalVector(normal, xaxis);
    xaxis.unit();
    const double phi = sp_ellipse__angle_about(xaxis, old, normal);
    // About the inverted normal the long axis lies at -rotation from the old x axis, and phi leads
    // from the new x axis to the old one. The added turn avoids a negative sum: rotation 0.5 and
    // phi 0 give 5.78.
    return SpAngle::fcoang(SpAngle::kTwoPi - rotation + phi);
}

// Finds the curve parameter by a nearest-point search, since a polar angle is not the parameter of
// the rational form. d is written only after both calls succeed.
bool sp_ellipse__exact_tangent(const SpRBezier& exact, const SpCoord3& p, SpCoord3& d)
{
    SpCoord3 q;
    double t = 0.0;
    // The two calls signal success differently: 0 here, 1 for the derivatives.
    if (exact.getNearestPointOfCurve(p, &t, q, kPmNearestPruneSlack) != 0)
        return false;
    // Room for orders 0 and 1; the entry at index 1 is the first derivative.
    SpCoord3 v[2];
    if (exact.getDifferentialVectorsFromPara(t, v, 1) != 1)
        return false;
    d = v[1];
    d.unit();
    return true;
}

// The long radius is tested first; the second call then adds the short one, so either being too
// small is reported.
int sp_ellipse__check(const SpCoord3& origin, double rl, double rs)
{
    const int status = sp_conic__check(origin, rl);
    if (status != 0)
        return status;
    return sp_conic__check(origin, rs);
}

int sp_ellipse__box(const SpCoord3& origin, double rl, double rs, double rotation, const SpCoord3& normal, double s,
                    double e, SpBox& box)
{
    const double radii[2] = {rl, rs};
    const double triple[3] = {rotation, s, e};
    float b[6] = {0, 0, 0, 0, 0, 0};
    pm_arc__axis_range(origin, radii, triple, normal, b);
    // The range comes back as minimum and maximum pairs in the order z, x, y and is put into x, y,
    // z here. It is in float, so near 1e6 the limits are about 0.06 apart.
    const double lo[3] = {b[2], b[4], b[0]}, hi[3] = {b[3], b[5], b[1]};
    box.initialize(lo, hi);
    return 0;
}

SpEllipse3::SpEllipse3(const SpCoord3& origin, double longRadius, double shortRadius, double rotation,
                       const SpCoord3& normal) :
    o(origin),
    rl(longRadius), rs(shortRadius), n(normal)
{
    rot = rotation;
    setXaxis();
}

SpEllipse3::SpEllipse3(double ox, double oy, double oz, double longRadius, double shortRadius, double rotation,
                       double nx, double ny, double nz) :
    SpEllipse3(SpCoord3(ox, oy, oz), longRadius, shortRadius, rotation, SpCoord3(nx, ny, nz))
{
}

int SpEllipse3::operator==(const SpEllipse3& a) const
{
    return (o == a.o) && (n == a.n) && (x == a.x) && rl == a.rl && rs == a.rs && (rot == a.rot) ? 1 : 0;
}

// Needs n to be set already, and replaces any x axis given by hand.
void SpEllipse3::setXaxis()
{
    SpAngle::getXaxisFromNormalVector(n, x);
}

int SpEllipse3::checkEllipse() const
{
    return sp_ellipse__check(o, rl, rs);
}

// Drops the arc's angles and copies its x axis as it stands, so a polar angle names the same point
// on both. SpEllArc3::isInElarc relies on this.
SpEllipse3& SpEllipse3::convertFromEllipticalArc(const SpEllArc3& a)
{
    o = a.corigin();
    rl = a.cradiusLong();
    rs = a.cradiusShort();
    rot = a.cself();
    n = a.cnormal();
    x = a.cxaxis();
    return *this;
}

SpEllipse3& SpEllipse3::convertFromArc(const SpArc3& a)
{
    o = a.corigin();
    rl = rs = a.cradius();
    // With rotation 0, polar angle 0 lies on the x axis taken over from the arc.
    rot = 0.0;
    n = a.cnormal();
    x = a.cxaxis();
    return *this;
}

SpEllipse3& SpEllipse3::convertFromCircle(const SpCircle3& c)
{
    o = c.corigin();
    rl = rs = c.cradius();
    rot = 0.0;
    n = c.cnormal();
    x = c.cxaxis();
    return *this;
}

int SpEllipse3::boundingBox(SpBox& box) const
{
    return sp_ellipse__box(o, rl, rs, rot.radian(), n, 0.0, SpAngle::kTwoPi, box);
}

void SpEllipse3::affineConvert(const SpMat44* m)
{
    rot = sp_ellipse__moved_rotation(m, o, rl, rs, rot.radian(), n, x);
}

void SpEllipse3::transformScale(const SpMat44* m)
{
    affineConvert(m);
    double f = 1.0;
    if (sp_conic__uniform_scale(m, f)) {
        rl *= f;
        rs *= f;
    }
}

void SpEllipse3::transformMirror(const SpMat44* m)
{
    // Kept apart because x is replaced by the axis derived from the mirrored normal before the two
    // are compared.
    SpCoord3 xm = x;
    o.affineConvert(m);
    n.affineConvertVector(m);
    xm.affineConvertVector(m);
    SpMat44::getXaxisFromZaxis(n, x);
    xm.unit();
    // The mirror turns the long axis the other way about the new normal: from the mirrored x
    // axis back by the old rotation. The angle to the mirrored x axis keeps its sign.
    const double a = sp_ellipse__angle_about(x, xm, n);
    rot = SpAngle::fcoang(a - rot.radian());
    rot.normalize();
}

double SpEllipse3::length() const
{
    CurveLengthPack pack(*this);
    pack.calcLength();
    return pack.isValid() == 1 ? pack.length() : 0.0;
}

void SpEllipse3::getPointByParam(double phi, SpCoord3& p) const
{
    sp_ellipse__point(o, rl, rs, rot.radian(), n, phi, p);
}

void SpEllipse3::getPointByDistance(double d, SpCoord3& p) const
{
    CurveLengthPack pack(*this);
    pack.pointByDistance(d);
    // The result is used as a polar angle; when the search fails, p keeps its old value.
    if (pack.isValid() == 1)
        getPointByParam(SpAngle::fcoang(pack.result()), p);
}

namespace {

bool derivativeAt(const SpEllipse3& e, double phi, SpCoord3& d)
{
    SpCoord3 p;
    e.getPointByParam(phi, p);
    return sp_ellipse__exact_tangent(SpRBezier(e), p, d);
}

} // namespace

void SpEllipse3::tangentVector(double phi, SpCoord3& v, int invert) const
{
    SpCoord3 d;
    if (!derivativeAt(*this, phi, d))
        return;
    if (invert != 0)
        d.directionInvert();
    // Assigned last, so a failed evaluation leaves the caller's vector untouched.
    v = d;
}

int SpEllipse3::directionVectorOfStart(SpCoord3& v, int inward) const
{
    SpCoord3 d;
    if (!derivativeAt(*this, 0.0, d))
        return 0;
    // The derivative points along the direction of travel, which at the start leads into the
    // curve. On a unit circle about +z it is (0,1,0) at angle 0; inward 1 keeps it, any other
    // value gives (0,-1,0).
    if (inward != 1)
        d.directionInvert();
    v = d;
    return 1;
}

int SpEllipse3::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    SpCoord3 d;
    if (!derivativeAt(*this, SpAngle::kTwoPi, d))
        return 0;
    // The sense is opposite to the start: travel at the end already leads out of the curve, so
    // inward 0 keeps it.
    if (inward != 0)
        d.directionInvert();
    v = d;
    return 1;
}

int SpEllipse3::isNearEndPoint(const SpCoord3& p) const
{
    const NearPointPack pack(*this, p);
    if (pack.classCode < 0 || pack.classCode == 2 || pack.classCode == 4 || pack.count < 1)
        return 0;
    int best = 0;
    double nearest = 1e20;
    for (int i = 0; i < pack.count; ++i) {
        // The strict comparison keeps the first of equally near feet.
        if (pack.distances[i] < nearest) {
            nearest = pack.distances[i];
            best = i;
        }
    }
    return pack.angles[best] >= SpAngle::kPi ? 1 : 0;
}

void SpEllipse3::reverseDirection()
{
    rot = sp_ellipse__reversed_rotation(rot.radian(), n, x);
}

void SpEllipse3::print() const
{
    std::printf(" SpEllipse3:\n");
    std::printf("\t原点:\n");
    o.print();
    std::printf("\t長径 = %12.6f,短径 = %12.6f\n", rl, rs);
    std::printf("\t回転角:f\n");
    rot.print();
    std::printf("\t法線:\n");
    n.print();
    std::printf("\t傾き:\n");
    x.print();
}

int SpEllipse3::ellipse3p(const SpCoord3& p0, const SpCoord3& p1, const SpCoord3& p2, SpEllipse3& out)
{
    const double d1 = p0.distance(p1), d2 = p0.distance(p2);
    SpCoord3 a = p1 - p0, b = p2 - p0;
    a.unit();
    b.unit();
    // p1 and p2 must not lie on one line through p0: the product would be zero and define no
    // plane, and checkEllipse tests only origin and radii.
    SpCoord3 normal = SpCoord3::vectorProduct(a, b);
    normal.unit();
    const double worldX[3] = {1.0, 0.0, 0.0};
    const double rotation = pm_vector__angle_between_units(a, worldX);
    out.o = p0;
    out.rl = std::fmax(d1, d2);
    out.rs = std::fmin(d1, d2);
    out.rot = rotation;
    out.n = normal;
    out.setXaxis();
    return out.checkEllipse();
}
