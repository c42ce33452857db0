// A solid of revolution: a profile wire swept about an axis line over an angle range. It is
// turned into triangles as one cutting circle per profile point.
#pragma once

#include "math/TPMCircle.h"
#include "math/TPMDblArray.h"
#include "math/TPMLine3D.h"
#include "math/TPMMinMax.h"
#include "math/TPMPntsLine.h"
#include "math/TPMPntsLineGroup.h"

/// Solid of revolution. Copies copy every member.
class TPMRotationSolid {
public:
    /// About the given axis, with no profile and the full angle range.
    explicit TPMRotationSolid(const TPMLine3D& axis);
    TPMRotationSolid(const TPMRotationSolid&) = default;
    TPMRotationSolid& operator=(const TPMRotationSolid&) = default;
    ~TPMRotationSolid();

    /// No profile; angle range [0, 2 pi].
    void Clear();
    /// Takes the profile and works out, per point, its squared distance from the axis and its
    /// projection onto the axis.
    void SetRotationLine(const TPMPntsLine& profile);
    int GetWireLineNumber() const { return profile_.GetSize(); }
    /// The circle swept by profile point i (a valid index), as an arc over the angle range; a
    /// point on the axis gives a circle of radius 1e-6.
    void GetCuttingCircle(int i, TPMCircle& circle) const;
    /// Leaves the group as it is.
    void GetRotationPolyGroup(TPMPntsLineGroup& group, double tol) const;

private:
    TPMLine3D axis_;
    TPMPntsLine profile_;
    TPMMinMax angleRange_;
    TPMDblArray radii2_;
    TPMPntsLine axisPoints_;
};
