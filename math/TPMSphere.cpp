// Spheres: points, latitude circles and meridian polylines.
#include "math/TPMSphere.h"

#include <cmath>

#include "math/TavMathDefs.h"
#include "platform/Check.h"

// Describes a sphere by centre, radius and two angle ranges, and slices it into latitude arcs and
// meridian polylines. Both constructors here start from the full sphere; ranges set later limit
// the slices, while GetPoint ignores them. The meridian is sampled through GetPoint, from the
// lower latitude to the upper.
TPMSphere::TPMSphere() : thRange_(0.0, 2.0 * tavmath::kPi), phiRange_(-tavmath::kPi / 2.0, tavmath::kPi / 2.0) { }

TPMSphere::TPMSphere(const TPMVec3D& centre, double radius) : TPMSphere()
{
    centre_ = centre;
    radius_ = radius;
}

TPMSphere::~TPMSphere()
{
    thRange_.Initalize();
    phiRange_.Initalize();
}

void TPMSphere::SetPartSphere(const TPMMinMax& thRange, const TPMMinMax& phiRange)
{
    thRange_ = thRange;
    phiRange_ = phiRange;
}

TPMVec3D TPMSphere::GetPoint(double theta, double phi) const
{
    return centre_ + TPMVec3D(radius_ * std::cos(phi) * std::cos(theta), radius_ * std::cos(phi) * std::sin(theta),
                              radius_ * std::sin(phi));
}

void TPMSphere::GetSliceCircleByConstPhi(double phi, TPMCircle& circle) const
{
    // The absolute value keeps the radius from going negative for a latitude beyond a pole.
    circle = TPMCircle(centre_ + TPMVec3D(0.0, 0.0, radius_ * std::sin(phi)), std::fabs(std::cos(phi)) * radius_,
                       TPMVec3D(0.0, 0.0, 1.0), true);
    circle.SetArc(thRange_.GetMin(), thRange_.GetMax(), false);
}

void TPMSphere::GetSlicePolyLineByConstTh(double theta, TPMPntsLine& line, double tol) const
{
    // The angle whose chord deviates from the arc by tol.
    const double step = 2.0 * std::acos(1.0 - tol / radius_);
    CARVONA_CHECK(step > 0.0 && std::isfinite(step), "chord tolerance must be above 0 and below twice the radius");
    line.Clear();
    const double phiMin = phiRange_.GetMin();
    const double phiMax = phiRange_.GetMax();
    double last = phiMin;
    // With radius 5 and tol 0.1 the step is about 0.4 rad, so a full meridian gets 8 stepped
    // points plus the end point.
    for (int i = 0;; ++i) {
        const double phi = phiMin + i * step;
        if (!(phi < phiMax))
            break;
        line.AddPoint(GetPoint(theta, phi));
        last = phi;
    }
    // Adds the exact end unless the last step already landed on it; when phiMin is not below
    // phiMax this is the only point.
    if (line.IsEmpty() || std::fabs(last - phiMax) >= tavmath::kEqualTol)
        line.AddPoint(GetPoint(theta, phiMax));
}
