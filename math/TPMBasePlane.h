// An oriented plane with a signed value function: side tests and segment crossings.
#pragma once

#include "math/TPMVec3D.h"

/// Where two points lie relative to a plane.
enum class AREA_CONDITION {
    SameSide = 0, ///< both strictly on the same side
    Opposite = 1, ///< strictly on opposite sides
    OnPlane = 2,  ///< at least one of them on the plane
};

/// normal . p + d = 0, with d kept equal to -(normal . origin). The normal is never normalised:
/// its length scales the value function.
class TPMBasePlane {
public:
    double d = 0.0;
    TPMVec3D normal{0.0, 0.0, 1.0};
    TPMVec3D origin;

    /// The plane z = 0 with normal +z.
    TPMBasePlane() = default;
    TPMBasePlane(const TPMVec3D& n, const TPMVec3D& o) : normal(n), origin(o) { InitalSetting(); }
    /// Origin c. With isVector false a, b, c are points and normal = (a - c) x (a - b); with
    /// isVector true a and b are directions in the plane and normal = a x b.
    TPMBasePlane(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, bool isVector);
    TPMBasePlane(const TPMBasePlane&) = default;
    TPMBasePlane& operator=(const TPMBasePlane&) = default;
    virtual ~TPMBasePlane() = default;

    /// Moves the plane to pass through p.
    void ChangeOriginPoint(const TPMVec3D& p);
    /// normal . p + d: the signed distance times the normal's length.
    double GetValue(const TPMVec3D& p) const { return normal.Dot(p) + d; }
    /// 1 above the plane, -1 below, 0 on it (with a 1e-48 dead band).
    int CheckDir(const TPMVec3D& p) const;
    /// Side relation of two points.
    AREA_CONDITION CheckCondition(const TPMVec3D& a, const TPMVec3D& b) const;
    /// p moved along dir onto the plane; p itself when it is on the plane or dir is parallel.
    TPMVec3D GetProjectionPos(const TPMVec3D& p, const TPMVec3D& dir) const;
    /// p moved along the normal onto the plane.
    TPMVec3D GetProjectionPos(const TPMVec3D& p) const { return GetProjectionPos(p, normal); }
    /// Crossing of the segment a-b: out is the point and t its parameter (0 at a, 1 at b). False
    /// when the segment does not reach the plane or runs parallel above it; a zero-length segment
    /// and a parallel one on or below the plane answer true with a.
    bool GetCrossPointByLine(const TPMVec3D& a, const TPMVec3D& b, TPMVec3D& out, double& t) const;
    bool GetCrossPointByLine(const TPMVec3D& a, const TPMVec3D& b, TPMVec3D& out) const;

protected:
    void InitalSetting() { d = -normal.Dot(origin); }
};
