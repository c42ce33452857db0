// Elliptic arcs in space.
#include "kernel/values/SpEllArc3.h"

#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/ArcAnglePack.h"
#include "kernel/values/CurveLengthPack.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpConicCommon.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

// Holds an elliptic arc as an ellipse frame (centre, radii, rotation, normal, derived x axis) plus
// two polar angles measured from the long axis. Points, boxes and moves are passed to the
// sp_ellipse helpers shared with SpEllipse3, lengths to CurveLengthPack and tangents to the exact
// rational form. Because the angles count from the long axis, a move or uniform scale leaves them
// alone, while mirroring and reversing have to rebuild them. The x axis depends on the normal, so
// it is derived after the normal is set.
SpEllArc3::SpEllArc3(const SpCoord3& origin, double longRadius, double shortRadius, double rotation,
                     const SpCoord3& normal, double start, double end) :
    o(origin),
    rl(longRadius), rs(shortRadius), n(normal)
{
    rot = rotation;
    setXaxis();
    setAngle(start, end);
}

SpEllArc3::SpEllArc3(double ox, double oy, double oz, double longRadius, double shortRadius, double rotation, double nx,
                     double ny, double nz, double start, double end) :
    SpEllArc3(SpCoord3(ox, oy, oz), longRadius, shortRadius, rotation, SpCoord3(nx, ny, nz), start, end)
{
}

SpEllArc3::SpEllArc3(const SpEllipse3& el, double start, double end) :
    o(el.corigin()), rl(el.cradiusLong()), rs(el.cradiusShort()), rot(el.cself()), n(el.cnormal())
{
    setXaxis();
    setAngle(start, end);
}

SpEllArc3::SpEllArc3(const SpEllArc3& a) : o(a.o), rl(a.rl), rs(a.rs), rot(a.rot), n(a.n), s(a.s), e(a.e)
{
    setXaxis();
}

SpEllArc3& SpEllArc3::operator=(const SpEllArc3& a)
{
    // The early return also keeps an x axis that was set by hand; any other assignment derives it
    // again below.
    if (this == &a)
        return *this;
    o = a.o;
    rl = a.rl;
    rs = a.rs;
    rot = a.rot;
    n = a.n;
    s = a.s;
    e = a.e;
    setXaxis();
    return *this;
}

int SpEllArc3::operator==(const SpEllArc3& a) const
{
    return (o == a.o) && (n == a.n) && (x == a.x) && rl == a.rl && rs == a.rs && (rot == a.rot) && (s == a.s) &&
                   (e == a.e)
               ? 1
               : 0;
}

// setNormal and the writable normal() do not call this, so x stays as it was until the caller
// does.
void SpEllArc3::setXaxis()
{
    SpAngle::getXaxisFromNormalVector(n, x);
}

void SpEllArc3::setAngle(double start, double end)
{
    s = start;
    e = end;
}

// Origin and radius errors win over the angle test. The angles are compared by plain difference,
// so 0.0 and 6.28 count as a long arc, not as equal.
int SpEllArc3::checkEllArc() const
{
    const int status = sp_ellipse__check(o, rl, rs);
    if (status != 0)
        return status;
    return std::fabs(s.radian() - e.radian()) < SpAngle::kEqualTolerance ? -1 : 0;
}

int SpEllArc3::boundingBox(SpBox& box) const
{
    return sp_ellipse__box(o, rl, rs, rot.radian(), n, s.radian(), e.radian(), box);
}

// The helper updates o, n and x in place and returns the new rotation. The angles s and e stay
// valid because the long axis they count from moves along.
void SpEllArc3::affineConvert(const SpMat44* m)
{
    rot = sp_ellipse__moved_rotation(m, o, rl, rs, rot.radian(), n, x);
}

void SpEllArc3::transformScale(const SpMat44* m)
{
    affineConvert(m);
    double f = 1.0;
    // Without a uniform scale the radii keep their values. Scaling both by one factor keeps the
    // shape, so the polar angles still fit.
    if (sp_conic__uniform_scale(m, f)) {
        rl *= f;
        rs *= f;
    }
}

// Mirrors sample points of the arc and rebuilds rotation and angles from them. All samples must be
// taken before o and n change, since getPointByParam reads both.
void SpEllArc3::transformMirror(const SpMat44* m)
{
    SpCoord3 ps, pe;
    getEdgePoints(ps, pe);
    double mid = (s.radian() + e.radian()) / 2.0;
    // An arc that passes angle 0 needs half a turn added to reach its own middle: 5.0 to 1.0 gives
    // 3.0 + 3.14 = 6.14, not 3.0 on the part left out.
    if (e.radian() < s.radian())
        mid += SpAngle::kPi;
    SpCoord3 axisPoint, midPoint;
    getPointByParam(0.0, axisPoint);
    getPointByParam(mid, midPoint);
    o.affineConvert(m);
    ps.affineConvert(m);
    pe.affineConvert(m);
    midPoint.affineConvert(m);
    axisPoint.affineConvert(m);
    n.affineConvertVector(m);
    SpMat44::getXaxisFromZaxis(n, x);
    SpCoord3 u = axisPoint - o;
    u.unit();
    // The new rotation is the angle from the new x axis to the mirrored long axis.
    rot = sp_ellipse__angle_about(x, u, n);
    const ArcAnglePack ends(n, o, ps, pe);
    const ArcAnglePack middle(n, o, midPoint, midPoint);
    double start = ends.startAngle, end = ends.endAngle;
    // If the mirrored middle is not between the ends, the range describes the complementary part;
    // exchanging the ends selects the arc itself.
    if (pm_angle__in_range(middle.startAngle, start, end) == 0)
        std::swap(start, end);
    // A start at a full turn becomes 0 and an end at 0 becomes a full turn, so an arc touching
    // angle 0 keeps start below end at this stage.
    if (std::fabs(start - SpAngle::kTwoPi) < SpAngle::kEqualTolerance)
        start = 0.0;
    if (std::fabs(end) < SpAngle::kEqualTolerance)
        end = SpAngle::kTwoPi;
    // Back to angles from the long axis.
    start -= rot.radian();
    end -= rot.radian();
    // rot is below 2 pi here, so one added turn is enough for angles from 0 up: 0.5 - 2.0 = -1.5
    // becomes 4.78.
    if (start < 0.0)
        start += SpAngle::kTwoPi;
    if (end < 0.0)
        end += SpAngle::kTwoPi;
    setAngle(start, end);
}

double SpEllArc3::length() const
{
    CurveLengthPack pack(*this);
    pack.calcLength();
    return pack.isValid() == 1 ? pack.length() : 0.0;
}

void SpEllArc3::getPointByParam(double phi, SpCoord3& p) const
{
    sp_ellipse__point(o, rl, rs, rot.radian(), n, phi, p);
}

void SpEllArc3::startPoint(SpCoord3& p) const
{
    getPointByParam(s.radian(), p);
}

void SpEllArc3::endPoint(SpCoord3& p) const
{
    getPointByParam(e.radian(), p);
}

void SpEllArc3::getEdgePoints(SpCoord3& ps, SpCoord3& pe) const
{
    startPoint(ps);
    endPoint(pe);
}

void SpEllArc3::getPointByDistance(double d, SpCoord3& p, int fromStart) const
{
    const double total = length();
    // Any fromStart other than 1 measures from the end: with total 10 and d 3 the point lies 7
    // from the start.
    const double along = fromStart == 1 ? d : total - d;
    // Distances within tolerance of either end return the exact end point without the numeric
    // search.
    if (std::fabs(along) < kPmPointTol) {
        startPoint(p);
        return;
    }
    if (std::fabs(along - total) < kPmPointTol) {
        endPoint(p);
        return;
    }
    CurveLengthPack pack(*this);
    pack.pointByDistance(along);
    if (pack.isValid() == 1)
        getPointByParam(SpAngle::fcoang(pack.result()), p);
}

// Builds the point and finds its foot on the full ellipse, then tests the angle reported there,
// rather than phi itself, against s and e.
int SpEllArc3::isInElarc(double phi) const
{
    SpCoord3 q;
    getPointByParam(phi, q);
    SpEllipse3 full;
    full.convertFromEllipticalArc(*this);
    const NearPointPack pack(full, q);
    if (pack.classCode != 5 || pack.count < 1)
        return 0;
    return sp_conic__angle_on_arc(s.radian(), e.radian(), pack.angles[0]);
}

int SpEllArc3::isNearEndPoint(const SpCoord3& p) const
{
    SpCoord3 ps, pe;
    getEdgePoints(ps, pe);
    return pm_vector__nearer_end(ps, pe, p) == 2 ? 1 : 0;
}

void SpEllArc3::tangentVector(double phi, SpCoord3& v, int invert) const
{
    SpCoord3 p, d;
    getPointByParam(phi, p);
    if (!sp_ellipse__exact_tangent(SpRBezier(*this), p, d))
        return;
    if (invert != 0)
        d.directionInvert();
    v = d;
}

int SpEllArc3::directionVectorOfStart(SpCoord3& v, int inward) const
{
    (void)SpRBezier(*this).directionVectorOfStart(v, inward);
    return 1;
}

int SpEllArc3::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    (void)SpRBezier(*this).directionVectorOfEnd(v, inward);
    return 1;
}

// With the normal turned round, a point at angle a is found at 2 pi - a, and start and end trade
// places: 1.0 to 2.0 becomes 4.28 to 5.28.
void SpEllArc3::reverseDirection()
{
    const double oldS = s.radian(), oldE = e.radian();
    rot = sp_ellipse__reversed_rotation(rot.radian(), n, x);
    setAngle(SpAngle::kTwoPi - oldE, SpAngle::kTwoPi - oldS);
}

void SpEllArc3::print() const
{
    std::printf(" SpEllArc3:\n");
    std::printf("\t原点:\n");
    o.print();
    std::printf("\t長径 = %12.6f,短径 = %12.6f\n", rl, rs);
    std::printf("\t回転角:f\n");
    rot.print();
    std::printf("\t法線:\n");
    n.print();
    std::printf("\t傾き:\n");
    x.print();
    std::printf("\t開始角 = %12.6f,終了角 = %12.6f\n", s.radian(), e.radian());
}

int SpEllArc3::ellarc3p(const SpCoord3& p0, const SpCoord3& p1, const SpCoord3& p2, SpEllArc3& out)
{
    // The status can be dropped because checkEllArc at the end tests the same origin and radii
    // again.
    SpEllipse3 el;
    (void)SpEllipse3::ellipse3p(p0, p1, p2, el);
    const double d1 = p0.distance(p1);
    SpCoord3 towards = p2 - p0;
    towards.unit();
    // Brings the direction of p2 to the distance of p1, so both points lie on one circle about p0.
    // With p0 at the origin, p1 (2,0,0) and p2 (0,5,0), e2 is (0,2,0).
    const SpCoord3 e2 = p0 + towards * d1;
    out.o = p0;
    out.rl = el.cradiusLong();
    out.rs = el.cradiusShort();
    out.rot = el.cself();
    out.n = el.cnormal();
    out.setXaxis();
    const ArcAnglePack angles(out.n, p0, p1, e2);
    out.setAngle(angles.startAngle, angles.endAngle);
    return out.checkEllArc();
}
