// Tori: points, tube cross-sections and latitude circles.
#include "math/TPMTorus.h"

#include <cmath>

#include "math/TavMathDefs.h"

TPMTorus::TPMTorus() : thRange_(0.0, 2.0 * tavmath::kPi), phiRange_(0.0, 2.0 * tavmath::kPi) { }

TPMTorus::TPMTorus(const TPMVec3D& centre, double majorRadius, double minorRadius) : TPMTorus()
{
    centre_ = centre;
    majorRadius_ = majorRadius;
    minorRadius_ = minorRadius;
}

TPMTorus::~TPMTorus()
{
    thRange_.Initalize();
    phiRange_.Initalize();
}

void TPMTorus::SetRadius(double majorRadius, double minorRadius)
{
    majorRadius_ = majorRadius;
    minorRadius_ = minorRadius;
}

void TPMTorus::SetPartRange(const TPMMinMax& thRange, const TPMMinMax& phiRange)
{
    thRange_ = thRange;
    phiRange_ = phiRange;
}

TPMVec3D TPMTorus::GetPoint(double theta, double phi) const
{
    const double ring = majorRadius_ + minorRadius_ * std::cos(phi);
    return centre_ + TPMVec3D(ring * std::cos(theta), ring * std::sin(theta), minorRadius_ * std::sin(phi));
}

void TPMTorus::GetSliceCircleByConstTh(double theta, TPMCircle& circle) const
{
    const TPMVec3D outward(std::cos(theta), std::sin(theta), 0.0);
    // With this normal the arc turns from the outward direction up towards +z.
    const TPMVec3D normal = TPMVec3D(0.0, 0.0, -1.0).Cross(outward);
    circle = TPMCircle(centre_ + outward * majorRadius_, minorRadius_, normal, true);
    (void)circle.SetArc(phiRange_.GetMin(), phiRange_.GetMax(), outward);
}

void TPMTorus::GetSlicePolyLineByConstTh(double theta, TPMPntsLine& line, double tol) const
{
    TPMCircle circle;
    GetSliceCircleByConstTh(theta, circle);
    circle.GetPolyLine(tol, line);
}

void TPMTorus::GetSliceInnerCircleByConstPhi(double phi, TPMCircle& circle) const
{
    circle = TPMCircle(centre_ + TPMVec3D(0.0, 0.0, minorRadius_ * std::sin(phi)),
                       majorRadius_ - std::fabs(std::cos(phi)) * minorRadius_, TPMVec3D(0.0, 0.0, 1.0), true);
    circle.SetArc(thRange_.GetMin(), thRange_.GetMax(), false);
}

void TPMTorus::GetSliceOuterCircleByConstPhi(double phi, TPMCircle& circle) const
{
    circle = TPMCircle(centre_ + TPMVec3D(0.0, 0.0, minorRadius_ * std::sin(phi)),
                       majorRadius_ + std::fabs(std::cos(phi)) * minorRadius_, TPMVec3D(0.0, 0.0, 1.0), true);
    circle.SetArc(thRange_.GetMin(), thRange_.GetMax(), false);
}
