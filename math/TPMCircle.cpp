// Arc information, the arc setters, in/out tests and polyline approximation of circles.
#include "math/TPMCircle.h"

#include "math/TPMCircleInfo.h"
#include "math/TPMPntsLine.h"
#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <cmath>

using tavmath::kEqualTol;
using tavmath::kPi;

namespace {

// Arcs shorter than this keep their direction (no flip to the long way round).
constexpr double kShortArcRad = 0.0001;
// A point is on the circle's plane within this distance (times the normal's length).
constexpr double kOnPlaneTol = 1e-12;
// An x direction is perpendicular to the normal only when their product is below this.
constexpr double kPerpendicularTol = 1e-24;

} // namespace

TPMCircle::TPMCircle()
{
    SetArc(0.0, 2.0 * kPi, false);
}

TPMCircle::TPMCircle(const TPMVec3D& c, double r, const TPMVec3D& n, bool ccw_) :
    center(c), radius(r), normal(n), ccw(ccw_), radius2(r * r)
{
    inXYPlane = n.IsEqual(TPMVec3D(0, 0, 1), kEqualTol) ? 1 : 0;
    SetArc(startAngle, endAngle, false);
}

TPMCircle::TPMCircle(const TPMCircleInfo& info) :
    TPMCircle(TPMVec3D(info.centerPos), info.radius, TPMVec3D(info.normal), true)
{
    SetArc(TPMVec3D(info.startPos), TPMVec3D(info.endPos));
    ccw = info.direction == 1;
    inXYPlane = info.openArc == 0 ? 1 : 0;
    SettingArcInfo();
}

void TPMCircle::SetArc(const TPMVec3D& start, const TPMVec3D& end)
{
    startPos = start;
    endPos = end;
    closed = IsClose() ? 1 : 0;
    SettingArcInfo();
}

void TPMCircle::setClosedByAngles(double a0, double a1)
{
    closed = (IsClose() && std::fabs(a0 - a1) >= kEqualTol) ? 1 : 0;
}

void TPMCircle::SetArc(double a0, double a1, bool clockwise)
{
    if (inXYPlane == 1) {
        startPos = GetCircle2DPoint(a0, clockwise);
        endPos = GetCircle2DPoint(a1, clockwise);
    } else {
        TPMTrsf frame;
        (void)frame.MakeNor(normal, TPMVec3D());
        localX = frame.GetX();
        localY = frame.GetY();
        startPos = GetCirclePoint(a0);
        endPos = GetCirclePoint(a1);
    }
    setClosedByAngles(a0, a1);
    SettingArcInfo();
}

bool TPMCircle::SetArc(double a0, double a1, const TPMVec3D& xDir)
{
    if (std::fabs(normal.Dot(xDir)) >= kPerpendicularTol)
        return false;
    localX = xDir.UnitVec();
    localY = normal.UnitVec().Cross(localX);
    startPos = GetCirclePoint(a0);
    endPos = GetCirclePoint(a1);
    setClosedByAngles(a0, a1);
    SettingArcInfo();
    return true;
}

bool TPMCircle::IsClose() const
{
    return startPos.IsEqual(endPos, kEqualTol);
}

void TPMCircle::SettingArcInfo()
{
    const TPMVec3D s = startPos - center;
    const TPMVec3D e = endPos - center;
    double theta = s.GetBetweenRad(e);
    // The angle between the radii is the short way; flip it when the short way runs against
    // the normal, and once more for a clockwise arc.
    if (normal.Dot(s.Cross(e)) < 0.0 && theta > kShortArcRad)
        theta = 2.0 * kPi - theta;
    if (!ccw && theta > kShortArcRad)
        theta = 2.0 * kPi - theta;
    sweep = theta + closed * 2.0 * kPi;
    localX = s.UnitVec();
    localY = normal.UnitVec().Cross(localX);
}

bool TPMCircle::IsOnCirclePlane(const TPMVec3D& p) const
{
    return std::fabs((p - center).Dot(normal)) < kOnPlaneTol;
}

bool TPMCircle::IsInCircle(const TPMVec3D& p) const
{
    return IsOnCirclePlane(p) && center.Dist2To(p) < radius2;
}

bool TPMCircle::IsOutCircle(const TPMVec3D& p) const
{
    return !IsOnCirclePlane(p) || center.Dist2To(p) > radius2;
}

bool TPMCircle::IsOnCircle(const TPMVec3D& p, double tol) const
{
    return IsOnCirclePlane(p) && std::fabs(center.Dist2To(p) - radius2) < tol;
}

namespace {

double planDist2(const TPMVec3D& a, const TPMVec3D& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

bool TPMCircle::IsInCircle2D(const TPMVec3D& p) const
{
    return planDist2(center, p) < radius2;
}

bool TPMCircle::IsOutCircle2D(const TPMVec3D& p) const
{
    return planDist2(center, p) > radius2;
}

bool TPMCircle::IsOnCircle2D(const TPMVec3D& p, double tol) const
{
    return std::fabs(planDist2(center, p) - radius2) < tol;
}

TPMVec3D TPMCircle::GetCirclePoint(double a) const
{
    const double side = ccw ? 1.0 : -1.0;
    return center + localX * (radius * std::cos(a)) + localY * (side * radius * std::sin(a));
}

TPMVec3D TPMCircle::GetCircle2DPoint(double a, bool clockwise) const
{
    const double side = clockwise ? -1.0 : 1.0;
    return TPMVec3D(center.x + radius * std::cos(a), center.y + side * radius * std::sin(a), center.z);
}

void TPMCircle::GetPolyLine(double tol, TPMPntsLine& line) const
{
    // The chord over an angle d deviates from the arc by r (1 - cos(d/2)).
    polyLineByStep(2.0 * std::acos(1.0 - tol / radius), line);
}

void TPMCircle::GetPolyLineByAngle(double step, TPMPntsLine& line) const
{
    polyLineByStep(step, line);
}

void TPMCircle::polyLineByStep(double step, TPMPntsLine& line) const
{
    line.Clear();
    // A step that is not positive (a zero tolerance, a degenerate circle) would never reach
    // the end of the arc.
    if ((IsClose() && closed == 0) || !(step > 0.0)) {
        line.AddPoint(startPos);
        line.AddPoint(endPos);
        return;
    }
    double last = 0.0;
    for (long k = 0;; ++k) {
        const double phi = static_cast<double>(k) * step;
        if (!(phi < sweep))
            break;
        line.AddPoint(GetCirclePoint(phi));
        last = phi;
    }
    if (line.IsEmpty() || std::fabs(last - sweep) >= kEqualTol)
        line.AddPoint(endPos);
}
