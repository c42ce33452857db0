// A plan-view point or direction: the 2-D twin of TPMVec3D.
#pragma once

#include "math/TPMVec3D.h"

/// Two doubles x, y. Copied by value; nothing here throws. Has no operator== on purpose: compare
/// with IsEqual and an explicit tolerance.
class TPMVec2D {
public:
    double x = 0.0;
    double y = 0.0;

    TPMVec2D() = default;
    TPMVec2D(double x_, double y_) : x(x_), y(y_) { }
    /// The difference b - a.
    TPMVec2D(const TPMVec2D& a, const TPMVec2D& b) : x(b.x - a.x), y(b.y - a.y) { }
    /// Takes x and y of a 3-D vector.
    explicit TPMVec2D(const TPMVec3D& v) : x(v.x), y(v.y) { }
    explicit TPMVec2D(const double v[2]) : x(v[0]), y(v[1]) { }
    TPMVec2D(const TPMVec2D&) = default;
    TPMVec2D& operator=(const TPMVec2D&) = default;
    ~TPMVec2D() = default;

    void Copy(const TPMVec2D& v) { *this = v; }
    void Set(const TPMVec3D& v)
    {
        x = v.x;
        y = v.y;
    }
    void Set(double x_, double y_)
    {
        x = x_;
        y = y_;
    }
    /// i = 0 sets x, any other i sets y.
    void Set(int i, double s) { (i != 0 ? y : x) = s; }
    void SetZero() { x = y = 0.0; }

    double& operator[](int i) { return i == 0 ? x : y; }
    const double& operator[](int i) const { return i == 0 ? x : y; }
    double& GetElement(int i) { return (*this)[i]; }
    const double& GetElement(int i) const { return (*this)[i]; }

    double Dot(const TPMVec2D& v) const { return x * v.x + y * v.y; }
    double Inner(const TPMVec2D& v) const { return Dot(v); }
    double InnerProduct(const TPMVec2D& v) const { return Dot(v); }
    /// The scalar cross product x * v.y - y * v.x.
    double Cross(const TPMVec2D& v) const { return x * v.y - y * v.x; }

    double Length() const;
    double Size() const { return Length(); }
    double Length2() const { return x * x + y * y; }
    double DistTo(const TPMVec2D& p) const { return TPMVec2D(*this, p).Length(); }
    double Dist2To(const TPMVec2D& p) const { return TPMVec2D(*this, p).Length2(); }
    /// True when both coordinates differ by strictly less than tol.
    bool IsEqual(const TPMVec2D& v, double tol) const;

    TPMVec2D operator+(const TPMVec2D& v) const { return TPMVec2D(x + v.x, y + v.y); }
    TPMVec2D operator-(const TPMVec2D& v) const { return TPMVec2D(x - v.x, y - v.y); }
    TPMVec2D operator-() const { return TPMVec2D(-x, -y); }
    TPMVec2D operator*(double s) const { return TPMVec2D(x * s, y * s); }
    TPMVec2D operator/(double s) const { return *this * (1.0 / s); }
    TPMVec2D& operator+=(const TPMVec2D& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    TPMVec2D& operator-=(const TPMVec2D& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    TPMVec2D& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    TPMVec2D& operator/=(double s) { return *this *= 1.0 / s; }

    /// As TPMVec3D: the zero vector / false / unchanged when the length is <= 1e-10; `length`
    /// receives the length before normalising.
    TPMVec2D UnitVec(double* length = nullptr) const;
    bool GetUnitVec(TPMVec2D& out, double* length = nullptr) const;
    bool Normalize(double* length = nullptr);
};
