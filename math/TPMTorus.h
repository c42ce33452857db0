// A torus about the z axis, or a part of one, sliced into circles when it is turned into
// triangles (the rounded edge of a corner-radius cutter).
#pragma once

#include "math/TPMCircle.h"
#include "math/TPMMinMax.h"
#include "math/TPMPntsLine.h"
#include "math/TPMVec3D.h"

/// Torus. The point at (theta, phi) is centre + ((R + r cos phi) cos theta,
/// (R + r cos phi) sin theta, r sin phi): theta around the axis, phi around the tube.
class TPMTorus {
public:
    /// R 5, r 1 about the origin, both ranges [0, 2 pi].
    TPMTorus();
    TPMTorus(const TPMVec3D& centre, double majorRadius, double minorRadius);
    TPMTorus(const TPMTorus&) = default;
    TPMTorus& operator=(const TPMTorus&) = default;
    /// Both ranges become empty.
    ~TPMTorus();

    void SetCenterPos(const TPMVec3D& centre) { centre_ = centre; }
    void SetRadius(double majorRadius, double minorRadius);
    void SetPartRange(const TPMMinMax& thRange, const TPMMinMax& phiRange);

    const TPMVec3D& GetCenterPos() const { return centre_; }
    const double& GetTorusR() const { return majorRadius_; }
    const TPMMinMax& GetThRange() const { return thRange_; }

    TPMVec3D GetPoint(double theta, double phi) const;
    /// The tube's cross-section at theta, its arc over the phi range measured from the outward
    /// direction towards +z.
    void GetSliceCircleByConstTh(double theta, TPMCircle& circle) const;
    /// That cross-section as a polyline within the chord tolerance.
    void GetSlicePolyLineByConstTh(double theta, TPMPntsLine& line, double tol) const;
    /// The inner and outer circles of latitude phi, as arcs over the theta range.
    void GetSliceInnerCircleByConstPhi(double phi, TPMCircle& circle) const;
    void GetSliceOuterCircleByConstPhi(double phi, TPMCircle& circle) const;

private:
    TPMVec3D centre_;
    double majorRadius_ = 5.0;
    double minorRadius_ = 1.0;
    TPMMinMax thRange_;
    TPMMinMax phiRange_;
};
