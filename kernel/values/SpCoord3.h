// A point or a direction in space: three doubles and nothing else, so arrays of points are
// contiguous triples of doubles. Which of the two a value is depends on the operation.
#pragma once

#include "kernel/KqExport.h"

class SpMat44;

class KQ_EXPORT SpCoord3 {
public:
    SpCoord3() = default;
    SpCoord3(double x, double y, double z) : px(x), py(y), pz(z) { }
    SpCoord3(const SpCoord3&) = default;
    SpCoord3& operator=(const SpCoord3&) = default;

    double& x() { return px; }
    double& y() { return py; }
    double& z() { return pz; }
    double xcd() const { return px; }
    double ycd() const { return py; }
    double zcd() const { return pz; }
    /// Pointer to x; y and z follow.
    operator double*() { return &px; }
    operator const double*() const { return &px; }

    void set(double x, double y, double z);
    void set(const double* v);

    SpCoord3 operator+(const SpCoord3& o) const;
    SpCoord3 operator-(const SpCoord3& o) const;
    SpCoord3& operator+=(const SpCoord3& o);
    SpCoord3& operator-=(const SpCoord3& o);
    SpCoord3 operator*(double s) const;
    /// Componentwise product.
    SpCoord3 operator*(const SpCoord3& o) const;
    SpCoord3& operator*=(const SpCoord3& o);
    SpCoord3& operator*=(double s);
    /// Divides each component; the divisor is not checked.
    SpCoord3& operator/=(double s);

    /// 1 when every coordinate differs by less than 1e-6 (strictly), else 0.
    int operator==(const SpCoord3& o) const;
    /// As `operator==` with the given tolerance.
    int equ(const SpCoord3& o, double tol) const;
    int equ(const double* o, double tol) const;
    /// 1 when |x|, |y| and |z| are each at most tol.
    int isZero(double tol) const;
    /// 1 when every coordinate lies in [min, max].
    int rangeCheck(double min, double max) const;
    /// Components strictly below tol in magnitude become 0.
    void zeroRound(double tol);

    double distance(const SpCoord3& o) const;
    double length() const;
    double scalarProduct(const SpCoord3& o) const;
    static SpCoord3 vectorProduct(const SpCoord3& a, const SpCoord3& b);
    /// Divides by the length when it is above 0 (a zero vector stays); returns the length.
    double unit();
    void directionInvert();
    static SpCoord3 directionInvert(const SpCoord3& v);
    static SpCoord3 middlePoint(const SpCoord3& a, const SpCoord3& b);
    /// Sets this to (a + b) / 2 and returns it.
    SpCoord3& center(const SpCoord3& a, const SpCoord3& b);
    void swapXY();
    void swapXZ();
    void swapYZ();
    /// Writes "(%lf,%lf,%lf)\n" to standard output.
    void print() const;

    /// Transforms the value as a point (w = 1).
    void affineConvert(const SpMat44* m);
    /// Transforms the value as a direction (w = 0).
    void affineConvertVector(const SpMat44* m);

    /// Angle in [0, pi] between this and another unit vector (acos or asin, the better
    /// conditioned).
    double angleByTwoDirection(const SpCoord3& v) const;
    /// Angle in [0, pi] between this and another unit vector, by the cross-product formula.
    double vector_angle(const SpCoord3& v) const;
    /// 0 when the directions from this point to a and to b coincide, else 1.
    int direction_check(const SpCoord3& a, const SpCoord3& b) const;
    /// Angle in [0, pi] from this direction to target; normalises both in place.
    double angleToTarget(SpCoord3& target);
    /// Angle in [0, 2pi) from this direction to target counted positive about axis;
    /// normalises all three in place.
    double angleToTarget(SpCoord3& target, SpCoord3& axis);

    /// The point seen as a curve: (0, 0, 1), or (0, 0, -1) when flag is not 0.
    void tangentVector(double t, SpCoord3& out, int flag) const;
    /// (0, 0, 1) when mode is 1, else (0, 0, -1); returns 1.
    int directionVectorOfStart(SpCoord3& out, int mode) const;
    /// (0, 0, -1) when mode is 0, else (0, 0, 1); returns 1.
    int directionVectorOfEnd(SpCoord3& out, int mode) const;

    double px = 0.0;
    double py = 0.0;
    double pz = 0.0;
};

#include "kernel/values/TpArray.h"
extern template class TpArray<SpCoord3>;
