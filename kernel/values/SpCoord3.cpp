// Points and directions in space.
#include "kernel/values/SpCoord3.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/numeric/PmScalar.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpMat44.h"

#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <utility>

void SpCoord3::set(double x, double y, double z)
{
    px = x;
    py = y;
    pz = z;
}

// All three elements are read before the first write, so v may point into this object. It must
// hold at least three doubles.
void SpCoord3::set(const double* v)
{
    set(v[0], v[1], v[2]);
}

SpCoord3 SpCoord3::operator+(const SpCoord3& o) const
{
    return {px + o.px, py + o.py, pz + o.pz};
}

SpCoord3 SpCoord3::operator-(const SpCoord3& o) const
{
    return {px - o.px, py - o.py, pz - o.pz};
}

SpCoord3& SpCoord3::operator+=(const SpCoord3& o)
{
    px += o.px;
    py += o.py;
    pz += o.pz;
    return *this;
}

SpCoord3& SpCoord3::operator-=(const SpCoord3& o)
{
    px -= o.px;
    py -= o.py;
    pz -= o.pz;
    return *this;
}

SpCoord3 SpCoord3::operator*(double s) const
{
    return {px * s, py * s, pz * s};
}

SpCoord3 SpCoord3::operator*(const SpCoord3& o) const
{
    return {px * o.px, py * o.py, pz * o.pz};
}

SpCoord3& SpCoord3::operator*=(const SpCoord3& o)
{
    px *= o.px;
    py *= o.py;
    pz *= o.pz;
    return *this;
}

// The factor is passed by value, so scaling by one of the vector's own components uses its old
// value throughout: (2, 4, 6) times its x gives (4, 8, 12).
SpCoord3& SpCoord3::operator*=(double s)
{
    px *= s;
    py *= s;
    pz *= s;
    return *this;
}

SpCoord3& SpCoord3::operator/=(double s)
{
    px /= s;
    py /= s;
    pz /= s;
    return *this;
}

// Equality within a tolerance is not transitive: x values 0, 7e-7 and 1.4e-6 match pairwise as
// neighbours, but the first and last do not. Do not use it as a sort or hash key.
int SpCoord3::operator==(const SpCoord3& o) const
{
    return equ(o, kPmPointTol);
}

// The comparison is strict, so a tol of 0 rejects even identical points, and a NaN coordinate
// matches nothing.
int SpCoord3::equ(const SpCoord3& o, double tol) const
{
    return std::fabs(px - o.px) < tol && std::fabs(py - o.py) < tol && std::fabs(pz - o.pz) < tol ? 1 : 0;
}

int SpCoord3::equ(const double* o, double tol) const
{
    return equ(SpCoord3(o[0], o[1], o[2]), tol);
}

// The bound is inclusive here, unlike in equ, so a tol of 0 accepts an exact zero vector.
int SpCoord3::isZero(double tol) const
{
    return std::fabs(px) <= tol && std::fabs(py) <= tol && std::fabs(pz) <= tol ? 1 : 0;
}

int SpCoord3::rangeCheck(double min, double max) const
{
    return min <= px && px <= max && min <= py && py <= max && min <= pz && pz <= max ? 1 : 0;
}

void SpCoord3::zeroRound(double tol)
{
    for (double* c : {&px, &py, &pz}) {
        if (std::fabs(*c) < tol)
            *c = 0.0;
    }
}

double SpCoord3::distance(const SpCoord3& o) const
{
    return (*this - o).length();
}

double SpCoord3::length() const
{
    return std::sqrt(px * px + py * py + pz * pz);
}

double SpCoord3::scalarProduct(const SpCoord3& o) const
{
    return px * o.px + py * o.py + pz * o.pz;
}

SpCoord3 SpCoord3::vectorProduct(const SpCoord3& a, const SpCoord3& b)
{
    return {a.py * b.pz - a.pz * b.py, a.pz * b.px - a.px * b.pz, a.px * b.py - a.py * b.px};
}

double SpCoord3::unit()
{
    // The length is kept from before the division; a return of 0 tells the caller that there was
    // no direction to normalise.
    const double l = length();
    if (l > 0.0)
        *this /= l;
    return l;
}

void SpCoord3::directionInvert()
{
    set(-px, -py, -pz);
}

SpCoord3 SpCoord3::directionInvert(const SpCoord3& v)
{
    return {-v.px, -v.py, -v.pz};
}

SpCoord3 SpCoord3::middlePoint(const SpCoord3& a, const SpCoord3& b)
{
    return {(a.px + b.px) / 2.0, (a.py + b.py) / 2.0, (a.pz + b.pz) / 2.0};
}

SpCoord3& SpCoord3::center(const SpCoord3& a, const SpCoord3& b)
{
    *this = middlePoint(a, b);
    return *this;
}

void SpCoord3::swapXY()
{
    std::swap(px, py);
}
void SpCoord3::swapXZ()
{
    std::swap(px, pz);
}
void SpCoord3::swapYZ()
{
    std::swap(py, pz);
}

void SpCoord3::print() const
{
    // Six decimals are printed, so coordinates that differ by 1e-7 can look the same.
    std::printf("(%lf,%lf,%lf)\n", px, py, pz);
}

void SpCoord3::affineConvert(const SpMat44* m)
{
    m->affineConvertPointVector(*this);
}

void SpCoord3::affineConvertVector(const SpMat44* m)
{
    m->affineConvertDirectionVector(*this);
}

double SpCoord3::angleByTwoDirection(const SpCoord3& v) const
{
    // Rounding can push the product of two unit vectors just past 1 or -1, which would make the
    // root below negative and the angle NaN.
    double c = scalarProduct(v);
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    const double s = std::sqrt((1.0 + c) * (1.0 - c));
    return c < s ? safe_acos(c) : safe_asin(s);
}

double SpCoord3::vector_angle(const SpCoord3& v) const
{
    const double d = scalarProduct(v);
    const double s = vectorProduct(*this, v).length();
    // The angle is first folded into [0, pi/2] through |d|, then mirrored for a negative d. For
    // (1, 0, 0) and (-0.8, 0.6, 0), d is -0.8 and s is 0.6, so asin gives 0.6435 and the result is
    // 2.4981.
    double a = std::fabs(d) < s ? safe_acos(std::fabs(d)) : safe_asin(s);
    if (d < 0.0 && !(std::fabs(d) < kPmParallelTol))
        a = SpAngle::kPi - a;
    return a;
}

int SpCoord3::direction_check(const SpCoord3& a, const SpCoord3& b) const
{
    // A point equal to this one leaves a zero vector, whose dot and cross products are both 0, so
    // it counts as the same direction.
    SpCoord3 u = a - *this;
    SpCoord3 w = b - *this;
    u.unit();
    w.unit();
    return std::fabs(u.vector_angle(w)) < kPmParallelTol ? 0 : 1;
}

double SpCoord3::angleToTarget(SpCoord3& target)
{
    // Parallel or not is a question of the directions, so it is asked of unit vectors: on the
    // raw ones a right angle between vectors 1e-3 long looked parallel, and opposite vectors
    // of any length but one came back as the same direction.
    SpCoord3 u = *this, w = target;
    u.unit();
    w.unit();
    // The cross product vanishes for equal and opposite directions alike; the sign of the dot
    // product separates them. A zero vector also ends here, with angle 0.
    if (vectorProduct(w, u).isZero(kPmParallelTol))
        return u.scalarProduct(w) < 0.0 ? SpAngle::kPi : 0.0;
    // Past the parallel test the origin and both vectors span a plane. They must be unit length
    // before angleByTwoDirection reads them.
    unit();
    target.unit();
    SpMat44 m;
    SpCoord3 origin;
    (void)m.create3pMatrix(origin, *this, target);
    SpCoord3 a = *this;
    SpCoord3 t = target;
    m.affineConvertPointVector(a);
    m.affineConvertPointVector(t);
    const SpCoord3 c = vectorProduct(a, t);
    double theta = angleByTwoDirection(target);
    if (c.pz < 0.0)
        theta = 2.0 * SpAngle::kPi - theta;
    return theta;
}

double SpCoord3::angleToTarget(SpCoord3& target, SpCoord3& axis)
{
    unit();
    target.unit();
    axis.unit();
    SpMat44 m;
    SpCoord3 origin;
    m.getPlaneMatrix(origin, axis);
    SpCoord3 a = *this;
    SpCoord3 t = target;
    m.affineConvertPointVector(a);
    m.affineConvertPointVector(t);
    const SpCoord3 c = vectorProduct(a, t);
    if (c.isZero(kPmParallelTol)) {
        return std::fabs(a.scalarProduct(t) + 1.0) < kPmParallelTol ? SpAngle::kPi : 0.0;
    }
    // The size of the angle comes from the vectors themselves; the axis decides only the side.
    // With axis (0, 0, 1), going from (1, 0, 0) to (0, -1, 0) measures pi/2, the cross product
    // points down, and the result is 3pi/2.
    double theta = angleByTwoDirection(target);
    if (c.pz < 0.0)
        theta = 2.0 * SpAngle::kPi - theta;
    return theta;
}

void SpCoord3::tangentVector(double /*t*/, SpCoord3& out, int flag) const
{
    out.set(0.0, 0.0, flag != 0 ? -1.0 : 1.0);
}

int SpCoord3::directionVectorOfStart(SpCoord3& out, int mode) const
{
    out.set(0.0, 0.0, mode == 1 ? 1.0 : -1.0);
    return 1;
}

// Modes 0 and 1 give the same vector as directionVectorOfStart; for other modes the two are
// opposite.
int SpCoord3::directionVectorOfEnd(SpCoord3& out, int mode) const
{
    out.set(0.0, 0.0, mode == 0 ? -1.0 : 1.0);
    return 1;
}

// Supplies the instantiation that the header declares extern; without it, users of the array would
// fail to link.
template class TpArray<SpCoord3>;
