// A point or direction in space: the smallest value type of TavMath and the currency of every
// geometric routine of the system.
#pragma once

class TPMTrsf;

/// Three doubles x, y, z. Copied by value; nothing here throws.
class TPMVec3D {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    /// The zero vector.
    TPMVec3D() = default;
    TPMVec3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) { }
    explicit TPMVec3D(const double v[3]) : x(v[0]), y(v[1]), z(v[2]) { }
    explicit TPMVec3D(const float v[3]) : x(v[0]), y(v[1]), z(v[2]) { }
    /// The difference b - a (the vector from a to b).
    TPMVec3D(const TPMVec3D& a, const TPMVec3D& b) : x(b.x - a.x), y(b.y - a.y), z(b.z - a.z) { }
    TPMVec3D(const double* a, const double* b) : x(b[0] - a[0]), y(b[1] - a[1]), z(b[2] - a[2]) { }
    TPMVec3D(const TPMVec3D&) = default;
    TPMVec3D& operator=(const TPMVec3D&) = default;
    ~TPMVec3D() = default;

    void Copy(const TPMVec3D& v) { *this = v; }
    void Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    /// Sets this to b - a.
    void Set(const TPMVec3D& a, const TPMVec3D& b) { *this = TPMVec3D(a, b); }
    /// Sets coordinate i (0 = x, 1 = y, 2 = z; not range-checked).
    void Set(int i, double s) { (*this)[i] = s; }
    void SetZero() { x = y = z = 0.0; }
    void Zero() { SetZero(); }
    /// Become the unit vector along x, y or z.
    void X() { Set(1.0, 0.0, 0.0); }
    void Y() { Set(0.0, 1.0, 0.0); }
    void Z() { Set(0.0, 0.0, 1.0); }

    /// Coordinate i (0..2, not range-checked).
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const double& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& GetElement(int i) { return (*this)[i]; }
    const double& GetElement(int i) const { return (*this)[i]; }

    double Dot(const TPMVec3D& v) const { return x * v.x + y * v.y + z * v.z; }
    double Inner(const TPMVec3D& v) const { return Dot(v); }
    double InnerProduct(const TPMVec3D& v) const { return Dot(v); }
    /// this x v.
    TPMVec3D Cross(const TPMVec3D& v) const
    {
        return TPMVec3D(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    TPMVec3D Outer(const TPMVec3D& v) const { return Cross(v); }

    double Length() const;
    double Size() const { return Length(); }
    double Length2() const { return x * x + y * y + z * z; }
    double Dist(const TPMVec3D& p) const { return TPMVec3D(*this, p).Length(); }
    double DistTo(const TPMVec3D& p) const { return Dist(p); }
    double Dist2To(const TPMVec3D& p) const { return TPMVec3D(*this, p).Length2(); }

    TPMVec3D operator+(const TPMVec3D& v) const { return TPMVec3D(x + v.x, y + v.y, z + v.z); }
    TPMVec3D operator-(const TPMVec3D& v) const { return TPMVec3D(x - v.x, y - v.y, z - v.z); }
    TPMVec3D operator-() const { return TPMVec3D(-x, -y, -z); }
    TPMVec3D operator*(double s) const { return TPMVec3D(x * s, y * s, z * s); }
    /// Scaled by 1/s; s = 0 is the caller's fault.
    TPMVec3D operator/(double s) const { return *this * (1.0 / s); }
    TPMVec3D& operator+=(const TPMVec3D& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    TPMVec3D& operator-=(const TPMVec3D& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    TPMVec3D& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    TPMVec3D& operator/=(double s) { return *this *= 1.0 / s; }

    /// Equal when every coordinate differs by less than 1e-7.
    bool operator==(const TPMVec3D& v) const;
    bool operator!=(const TPMVec3D& v) const { return !(*this == v); }
    /// True when every coordinate differs by strictly less than tol.
    bool IsEqual(const TPMVec3D& v, double tol) const;
    /// True when the squared length is less than tol.
    bool IsZero(double tol) const { return Length2() < tol; }

    void Making2D() { z = 0.0; }
    void TransZ(double s) { z += s; }
    void Reverse()
    {
        x = -x;
        y = -y;
        z = -z;
    }
    /// Each coordinate replaced by its absolute value.
    void ModSize3D();

    /// The unit vector, or the zero vector when the length is <= 1e-10. `length` receives the
    /// length before normalising.
    TPMVec3D UnitVec(double* length = nullptr) const;
    /// False with out = zero vector when the length is <= 1e-10, else true with out = unit vector.
    bool GetUnitVec(TPMVec3D& out, double* length = nullptr) const;
    /// Normalises in place; false and unchanged when the length is <= 1e-10.
    bool Normalize(double* length = nullptr);
    /// Unit vector times s (the zero vector stays zero).
    TPMVec3D GetReSizeVec(double s) const;
    void Resize(double s) { *this = GetReSizeVec(s); }
    /// Resized to (length + s).
    TPMVec3D GetExpandVec(double s) const;
    void Expand(double s) { *this = GetExpandVec(s); }

    /// Cosine of the angle to v; 0 when either vector has length <= 1e-10.
    double GetCos(const TPMVec3D& v) const;
    /// Sine of the angle to v (never negative); 0 when either vector has length <= 1e-10.
    double GetSin(const TPMVec3D& v) const;
    /// Angle to v in radians, 0..pi.
    double GetBetweenRad(const TPMVec3D& v) const;
    /// Angle to v in degrees, 0..180.
    double GetBetweenAng(const TPMVec3D& v) const;
    /// Area of the triangle spanned by this and v.
    double GetBetweenArea(const TPMVec3D& v) const;
    /// Distance of this point from the line through the origin along v.
    double GetHeight(const TPMVec3D& v) const;
    /// The same distance squared; v must not be zero.
    double GetHeight2(const TPMVec3D& v) const;
    /// The projection of this onto v; v must not be zero.
    TPMVec3D GetReflectionVector(const TPMVec3D& v) const;
    /// True when |this x v| < tol (the vectors are not normalised first).
    bool IsParallel(const TPMVec3D& v, double tol) const;
    /// Angle in degrees between (this - p1) and (this - p2); mode 1 works in plan view (z = 0).
    double GetAngleBetPos(const TPMVec3D& p1, const TPMVec3D& p2, int mode) const;

    /// Reads this as a 4-axis coordinate (x along the rotary axis, y the radius, z the angle in
    /// radians) and returns the Cartesian point (x, y sin z, y cos z).
    TPMVec3D GetPosFrom4AxisMode() const;
    /// True when x differs by less than 1e-6 and y by less than tol; z is not compared.
    bool IsOnLine4AxisMode(const TPMVec3D& p, double tol) const;

    /// Knee point of a rapid move from a to b with axis rates v: where a simultaneous x-y move
    /// finishes its shorter axis, at the higher of the two heights. Rates of 0 on x or y are the
    /// caller's fault. Does not read this.
    TPMVec3D GetHighSpeedPoint(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& v) const;

    /// this = T applied to this (as a point).
    void Transform(const TPMTrsf& t);
    /// out = T applied to this.
    void Transform(const TPMTrsf& t, TPMVec3D& out) const;
    TPMVec3D TransformRet(const TPMTrsf& t) const;
};
