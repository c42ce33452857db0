// A plane given by a point and a normal (the normal is not kept at unit length).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class SpMat44;

class KQ_EXPORT SpPlane {
public:
    SpPlane() = default;
    SpPlane(const SpCoord3& origin, const SpCoord3& normal) : o(origin), n(normal) { }
    SpPlane(const double* origin, const double* normal);
    SpPlane(const SpPlane&) = default;
    SpPlane& operator=(const SpPlane&) = default;

    SpCoord3& origin() { return o; }
    const SpCoord3& corigin() const { return o; }
    SpCoord3& normal() { return n; }
    const SpCoord3& cnormal() const { return n; }

    /// 1 when origins and normals are equal by `SpCoord3::operator==`.
    int operator==(const SpPlane& p) const;
    void initialize(const double* origin, const double* normal);
    /// Origin as a point, normal as a direction (not renormalised).
    void affineConvert(const SpMat44* m);
    /// The a x b rectangle centred on the origin in the plane's frame, counter-clockwise
    /// about the normal from the +u +v corner: 0, or -1 with nothing changed when a or b is
    /// not positive. Scales the plane's normal to unit length.
    int createRectangle(double a, double b, TpArray<SpCoord3>& pts);
    /// The rectangle and a marker segment in pts[4], pts[5]; -1 as above.
    int createRectangleAndMarker(double a, double b, TpArray<SpCoord3>& pts, double c, double d);

    SpCoord3 o;
    SpCoord3 n;
};
