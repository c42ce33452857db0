// The vertical edge plane of a region outline: a plane that also remembers its plan segment.
#pragma once

#include "math/TPMBasePlane.h"

class TPMPlane : public TPMBasePlane {
public:
    TPMVec3D p1;
    TPMVec3D p2;
    /// Carried with the segment into derived planes; not interpreted here.
    double tag = 0.0;

    TPMPlane() = default;
    TPMPlane(const TPMVec3D& n, const TPMVec3D& o) : TPMBasePlane(n, o) { }
    TPMPlane(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, bool isVector) : TPMBasePlane(a, b, c, isVector)
    {
    }
    /// The vertical plane through the plan segment p1-p2: its normal is the segment direction
    /// turned 90 degrees to the left in plan (not normalised), origin p1.
    TPMPlane(const TPMVec3D& start, const TPMVec3D& end, double tag_);
    TPMPlane(const TPMPlane&) = default;
    TPMPlane& operator=(const TPMPlane&) = default;
    ~TPMPlane() override = default;

    /// True when the plan segment a-b crosses or touches the segment p1-p2.
    bool CheckCrossBy2DLine(const TPMVec3D& a, const TPMVec3D& b) const;

private:
    void Inital2DSetting();
};
