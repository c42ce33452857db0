// Solids of revolution and their cutting circles.
#include "math/TPMRotationSolid.h"

#include <algorithm>
#include <cmath>

#include "math/TavMathDefs.h"

namespace {
// Smallest radius of a cutting circle, so that a profile point on the axis still gives one.
constexpr double kMinCircleRadius = 1e-6;
} // namespace

TPMRotationSolid::TPMRotationSolid(const TPMLine3D& axis) : axis_(axis)
{
    Clear();
}

TPMRotationSolid::~TPMRotationSolid()
{
    Clear();
}

void TPMRotationSolid::Clear()
{
    profile_.Clear();
    radii2_.Clear();
    axisPoints_.Clear();
    angleRange_.SetMinMax(0.0, 2.0 * tavmath::kPi);
}

void TPMRotationSolid::SetRotationLine(const TPMPntsLine& profile)
{
    profile_ = profile;
    for (int i = 0; i < profile.GetSize(); ++i) {
        const TPMVec3D& p = profile.GetPoint(i);
        radii2_.Add(axis_.GetHeight2(p));
        axisPoints_.AddPoint(axis_.GetProjectionPoint(p));
    }
}

void TPMRotationSolid::GetCuttingCircle(int i, TPMCircle& circle) const
{
    const double radius = std::max(std::sqrt(radii2_.Get(i)), kMinCircleRadius);
    circle = TPMCircle(axisPoints_.GetPoint(i), radius, axis_.dir, true);
    circle.SetArc(angleRange_.GetMin(), angleRange_.GetMax(), false);
}

void TPMRotationSolid::GetRotationPolyGroup(TPMPntsLineGroup& /*group*/, double /*tol*/) const { }
