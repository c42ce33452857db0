// Cylinder solids and the plan-view model of their shadow.
#include "math/TPMCylinder.h"

#include <algorithm>
#include <cmath>

#include "math/TavMathDefs.h"

namespace {

// The two points with the smaller coordinate first; on a tie the second point comes first.
void orderBy(int axis, const TPMVec2D& a, const TPMVec2D& b, TPMVec2D& lo, TPMVec2D& hi)
{
    const double ca = axis == 0 ? a.x : a.y;
    const double cb = axis == 0 ? b.x : b.y;
    if (ca < cb) {
        lo = a;
        hi = b;
    } else {
        lo = b;
        hi = a;
    }
}

} // namespace

TPMCylinder::TPMCylinder()
{
    for (int i = 0; i < 5; ++i) {
        edgeLeft_[i] = edgeRight_[i] = edgeLow_[i] = edgeHigh_[i] = TPMVec2D(0.0, 0.0);
    }
}

TPMCylinder::TPMCylinder(const TPMVec3D& start, const TPMVec3D& end, double radius) : TPMCylinder()
{
    SettingPram(start, end, radius);
}

void TPMCylinder::SettingPram(const TPMVec3D& start, const TPMVec3D& end, double radius)
{
    radius_ = radius;
    start_ = start;
    end_ = end;
    axis_ = end - start;
    minZ_ = std::min(start.z, end.z) - radius;
    radius2_ = radius * radius;
}

double TPMCylinder::SettingLineParamC(double a, double b, const TPMVec2D& p)
{
    return -(a * p.x + b * p.y);
}

bool TPMCylinder::Setting2DParam()
{
    const TPMVec2D plan(axis_.x, axis_.y);
    const double length = plan.Length();
    if (length <= tavmath::kLengthTol)
        return false; // a vertical axis has no plan direction
    planLength_ = length;
    planDir_ = TPMVec2D(plan.x / length, plan.y / length);
    const TPMVec2D& d = planDir_;
    const TPMVec2D perp(d.y, -d.x);
    slope_ = axis_.z / length;
    upNormal_ = TPMVec3D(d.y, -d.x, 0.0).Cross(axis_).UnitVec();
    startShift_ = -(upNormal_.x * d.x + upNormal_.y * d.y);

    const TPMVec2D s(start_);
    const TPMVec2D e(end_);
    planLines_[0] = TPMVec3D(perp.x, perp.y, SettingLineParamC(perp.x, perp.y, s));

    // The lower surface of a tilted cylinder reaches behind S in plan by k * r.
    const double h = startShift_ > 0.0 ? 0.0 : startShift_ * radius_;
    const double r = radius_;
    const TPMVec2D corners[4] = {
        s + perp * r + d * h,
        s - perp * r + d * h,
        e - perp * r + d * r,
        e + perp * r + d * r,
    };

    orderBy(0, s, e, edgeLeft_[0], edgeRight_[0]);
    orderBy(1, s, e, edgeLow_[0], edgeHigh_[0]);
    planBox_.Initalize();
    for (int k = 1; k <= 4; ++k) {
        const TPMVec2D& a = corners[k - 1];
        const TPMVec2D& b = corners[k % 4];
        orderBy(0, a, b, edgeLeft_[k], edgeRight_[k]);
        orderBy(1, a, b, edgeLow_[k], edgeHigh_[k]);
        // Edges 1 and 3 cross the axis, edges 2 and 4 run along it.
        const TPMVec2D& normal = (k % 2 == 1) ? d : perp;
        planLines_[k] = TPMVec3D(normal.x, normal.y, SettingLineParamC(normal.x, normal.y, edgeLeft_[k]));
        planBox_.Merge(a);
    }
    return true;
}

TPMCircle TPMCylinder::GetStartCircle() const
{
    return TPMCircle(start_, radius_, axis_, true);
}

TPMCircle TPMCylinder::GetEndCircle() const
{
    return TPMCircle(end_, radius_, axis_, true);
}

bool TPMCylinder::GetZByZView(double x, double y, double& z) const
{
    const double dx = x - start_.x;
    const double dy = y - start_.y;
    const TPMVec2D& d = planDir_;
    const double off = dy * d.x - dx * d.y; // plan distance from the axis line
    const double q = radius2_ - off * off;
    if (q < 0.0)
        return false;
    const double c = std::sqrt(q);
    const double t = dx * d.x + dy * d.y; // plan distance along the axis from S
    const double u = t - c * startShift_;
    if (u < 0.0)
        return false;
    if (u < planLength_) {
        // The lowest line of the mantle at this offset from the axis.
        z = start_.z - c * upNormal_.z + u * slope_;
        return true;
    }
    // Beyond the end: the lower half ball about E.
    const double q2 = q - (t - planLength_) * (t - planLength_);
    if (q2 <= 0.0)
        return false;
    z = end_.z - std::sqrt(q2);
    return true;
}

bool TPMCylinder::GetYRangeByZView(double x, double& y0, double& y1) const
{
    double found[2] = {0.0, 0.0};
    int count = 0;
    for (int k = 1; k <= 4 && count < 2; ++k) {
        if (x < edgeLeft_[k].x - tavmath::kRangeTol || x > edgeRight_[k].x + tavmath::kRangeTol)
            continue;
        const TPMVec3D& line = planLines_[k];
        if (std::fabs(line.y) < tavmath::kEqualTol)
            continue;
        const double y = -(line.x * x + line.z) / line.y;
        if (count == 0 || std::fabs(y - found[count - 1]) >= tavmath::kEqualTol)
            found[count++] = y;
    }
    if (count < 2)
        return false;
    y0 = std::min(found[0], found[1]);
    y1 = std::max(found[0], found[1]);
    return true;
}

TPMVec3D TPMCylinder::GetBasePos(const TPMVec3D& /*p*/) const
{
    return TPMVec3D(0.0, 0.0, 0.0);
}
