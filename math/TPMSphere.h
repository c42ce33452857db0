// A sphere or a part of one (longitude and latitude ranges), sliced into circles and meridian
// polylines when it is turned into triangles.
#pragma once

#include "math/TPMCircle.h"
#include "math/TPMMinMax.h"
#include "math/TPMPntsLine.h"
#include "math/TPMVec3D.h"

/// Sphere. The point at (theta, phi) is centre + (r cos phi cos theta, r cos phi sin theta,
/// r sin phi): theta is the longitude, phi the latitude, both in radians.
class TPMSphere {
public:
    /// Radius 5 about the origin, theta [0, 2 pi], phi [-pi/2, pi/2].
    TPMSphere();
    TPMSphere(const TPMVec3D& centre, double radius);
    TPMSphere(const TPMSphere&) = default;
    TPMSphere& operator=(const TPMSphere&) = default;
    /// Both ranges become empty.
    ~TPMSphere();

    void SetCenterPos(const TPMVec3D& centre) { centre_ = centre; }
    void SetRadius(double radius) { radius_ = radius; }
    void SetPartSphere(const TPMMinMax& thRange, const TPMMinMax& phiRange);
    void SetPartSphereByThRange(const TPMMinMax& thRange) { thRange_ = thRange; }
    void SetPartSphereByPhiRange(const TPMMinMax& phiRange) { phiRange_ = phiRange; }

    const TPMVec3D& GetCenter() const { return centre_; }
    const double& GetRadius() const { return radius_; }
    const TPMMinMax& GetThRange() const { return thRange_; }
    const TPMMinMax& GetPhiRange() const { return phiRange_; }

    TPMVec3D GetPoint(double theta, double phi) const;
    /// The latitude circle at phi, as an arc over the theta range.
    void GetSliceCircleByConstPhi(double phi, TPMCircle& circle) const;
    /// The meridian at theta over the phi range, as a polyline within the chord tolerance
    /// (greater than 0 and less than twice the radius).
    void GetSlicePolyLineByConstTh(double theta, TPMPntsLine& line, double tol) const;

private:
    double radius_ = 5.0;
    TPMVec3D centre_;
    TPMMinMax thRange_;
    TPMMinMax phiRange_;
};
