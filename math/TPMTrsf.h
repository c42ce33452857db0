// Placement of one coordinate frame in another: model placement, view orientation, index tilt
// and the per-path transform of the cutter-location files.
#pragma once

#include "math/TPMVec3D.h"

class TPMAnimTrsf;

/// A point p maps to X * p.x + Y * p.y + Z * p.z + origin: the axes are the columns of the linear
/// part and origin the translation. Nothing forces the axes to stay unit or orthogonal. The
/// product A * B applies B first.
class TPMTrsf {
public:
    TPMVec3D X{1.0, 0.0, 0.0};
    TPMVec3D Y{0.0, 1.0, 0.0};
    TPMVec3D Z{0.0, 0.0, 1.0};
    TPMVec3D origin;

    /// The identity.
    TPMTrsf() = default;
    /// Axes and origin stored as given.
    TPMTrsf(const TPMVec3D& x, const TPMVec3D& y, const TPMVec3D& z, const TPMVec3D& o) :
        X(x), Y(y), Z(z), origin(o) { }
    TPMTrsf(const TPMTrsf&) = default;
    TPMTrsf& operator=(const TPMTrsf&) = default;
    virtual ~TPMTrsf() = default;

    void Copy(const TPMTrsf& t) { *this = t; }
    const TPMVec3D& GetX() const { return X; }
    const TPMVec3D& GetY() const { return Y; }
    const TPMVec3D& GetZ() const { return Z; }

    /// The identity.
    void Unit() { *this = TPMTrsf(); }
    /// View presets: top (identity), front, right and iso.
    void ViewTop() { Unit(); }
    void ViewFront();
    void ViewRight();
    void ViewIso();
    /// True when the nine axis values and the origin are within 1e-7 of the identity's.
    bool IsEqualUnit() const;

    /// The mapped point.
    TPMVec3D operator*(const TPMVec3D& p) const { return GetTransformPoint(p); }
    TPMVec3D GetTransformPoint(const TPMVec3D& p) const { return mapDirection(p) + origin; }
    void TransformPoint(TPMVec3D& p) const { p = GetTransformPoint(p); }
    /// v mapped as a direction (no origin).
    void TransformVec(TPMVec3D& v) const { v = mapDirection(v); }

    /// this after t: (this * t)(p) = this(t(p)).
    TPMTrsf operator*(const TPMTrsf& t) const;
    /// this = this after t; returns a copy of the new value.
    TPMTrsf operator*=(const TPMTrsf& t);
    /// this = t after this (t is applied to the result of this).
    void NextTransform(const TPMTrsf& t) { *this = t * *this; }
    /// A move by v in the input frame, before this transform: origin = this(v).
    void Translate(const TPMVec3D& v) { origin = GetTransformPoint(v); }
    /// The nine axis values times s; origin unchanged.
    void Scale(double s);
    /// Scaling by s about the point c of the input frame.
    void Scale(double s, const TPMVec3D& c);
    /// Scaling per axis about the point c of the input frame.
    void Scale(double sx, double sy, double sz, const TPMVec3D& c);
    /// Mirrors in the plane z = z0 (x = x0, y = y0) of the input frame.
    void MakeXYMirror(double z0);
    void MakeYZMirror(double x0);
    void MakeZXMirror(double y0);

    /// Rotation by angle (radians, right-hand rule) about an axis through the origin; the origin
    /// is kept. An angle below 1e-7 gives the identity, origin included. False and unchanged when
    /// the axis has length <= 1e-10.
    [[nodiscard]] bool MakeRotate(const TPMVec3D& axis, double angle);
    /// Rotation about the axis through p.
    [[nodiscard]] bool MakeRotate(const TPMVec3D& axis, double angle, const TPMVec3D& p);
    /// Frame with X along ux, Y in the plane of ux and uy, origin o. False for a zero ux or a uy
    /// parallel to it; the transform is then not a valid frame.
    [[nodiscard]] bool MakeUxUy(const TPMVec3D& ux, const TPMVec3D& uy, const TPMVec3D& o);
    /// Frame whose Z axis is the normal n, origin o. False for a zero normal.
    [[nodiscard]] bool MakeNor(const TPMVec3D& n, const TPMVec3D& o);
    /// Rotation for the tool angles b and c in degrees; origin 0.
    void MakeToolBC(double b, double c);

    /// Inverse of a rigid transform: linear part transposed, origin moved back.
    void VirtualInverse();
    /// The linear part replaced by its true inverse, origin 0. A singular matrix is the caller's
    /// fault.
    void Inverse33();

    /// X.x, X.y, X.z, 0, Y..., 0, Z..., 0, origin..., 1 (OpenGL column-major order).
    void GetOpenGLMatrix(double m[16]) const;
    void GetOpenGLMatrix(float m[16]) const;
    /// Reads the same order; each column is divided by its fourth value when that is at least 1e-7
    /// in magnitude.
    void SetOpenGLMatrix(const double m[16]);
    /// Reads the same order; elements 3, 7, 11 and 15 are ignored.
    void SetMatrix(const double m[16]);
    /// Element of the 4x4 homogeneous matrix. Note: column 3 of rows 0..2 reads 0, not the origin.
    double GetArrayValue(int row, int col) const;
    /// The 3x4 row form of the cutter-location file; the Z axis is stored at float precision.
    void GetYCLMatrix(double m[12]) const;
    void SetYCLMatrix(const double m[12]);

    /// Fills anim with count in-between frames from this towards target, then target itself.
    void CalcAnimTrsf(const TPMTrsf& target, TPMAnimTrsf& anim, int count) const;
    /// The same with count = ceil(largest axis difference / step) + 1; step must be positive.
    void CalcAnimTrsf(const TPMTrsf& target, TPMAnimTrsf& anim, double step) const;

private:
    TPMVec3D mapDirection(const TPMVec3D& v) const { return X * v.x + Y * v.y + Z * v.z; }
};
