// An angle in radians kept in a normal form, [-1e-8, 2pi - 1e-8): angles just below a whole
// turn become tiny negatives, so that both ends of the range meet at 0 under the tolerant
// comparisons callers use.
#pragma once

#include "kernel/KqExport.h"

class SpCoord3;

class KQ_EXPORT SpAngle {
public:
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kTwoPi = 6.283185307179586;
    /// Radians: angles (and the angle parameters of arcs and ellipses) closer than this are one,
    /// in `operator==` and the conics' tests: the point tolerance's angle at unit radius.
    static constexpr double kEqualTolerance = 1e-6;
    /// Radians: an angle between two unit vectors this near 0 or pi is the rounding of their
    /// components (a few ulps, times what coordinates far from the centre cost a direction
    /// taken between two points), not geometry, and is made exactly 0 or pi. Larger snaps move
    /// a conic's points by its radius times the angle.
    static constexpr double kRoundingTolerance = 1e-12;
    /// Guard band of the normal form.
    static constexpr double kGuardBand = 1e-8;

    SpAngle() = default;
    /// unit 1: value in degrees; any other unit: radians. Stored in normal form.
    SpAngle(double value, int unit);
    SpAngle(const SpAngle&) = default;
    SpAngle& operator=(const SpAngle&) = default;
    /// Stores the normal form of the radians.
    SpAngle& operator=(double radians);

    double radian() const { return value; }
    double val() const { return value; }
    operator double() const { return value; }
    operator double*() { return &value; }
    double degree() const;
    static double radianToDegree(double radians);
    static double degreeToRadian(double degrees);

    /// Normal form of a radian value: fmod by 2pi, then into [-1e-8, 2pi - 1e-8).
    static double fcoang(double radians);
    /// Replaces the value by its normal form.
    void fcoang();
    /// Brings the value into [0, pi) by whole half turns (directions that repeat every pi).
    void normalize();

    /// 1 when the radian values differ by less than 1e-6 (no wrap-around), else 0.
    int operator==(const SpAngle& o) const;
    /// Return 1 whatever the arguments.
    int equ(const SpAngle& o, double tol) const;
    int equ(double v, double tol) const;

    SpAngle operator+(const SpAngle& o) const;
    SpAngle operator+(double v) const;
    SpAngle operator-(const SpAngle& o) const;
    SpAngle operator-(double v) const;
    SpAngle& operator+=(const SpAngle& o);
    SpAngle& operator+=(double v);
    SpAngle& operator-=(double v);
    /// Subtracts in place WITHOUT normalising: the result may be negative.
    SpAngle& operator-=(const SpAngle& o);

    /// Exact comparisons of the stored value with the normal form of the number.
    int operator!=(double v) const;
    int operator<(double v) const;
    int operator<=(double v) const;
    int operator>(double v) const;
    int operator>=(double v) const;
    int operator!=(int v) const { return *this != static_cast<double>(v); }
    int operator<(int v) const { return *this < static_cast<double>(v); }
    int operator<=(int v) const { return *this <= static_cast<double>(v); }
    int operator>(int v) const { return *this > static_cast<double>(v); }
    int operator>=(int v) const { return *this >= static_cast<double>(v); }

    /// Writes "degree(%lf),radian(%lf)\n" to standard output.
    void print() const;

    /// Unit x axis perpendicular to a normal, as the numeric layer's frame chooses it;
    /// normalises the normal in place.
    static void getXaxisFromNormalVector(SpCoord3& normal, SpCoord3& xaxis);

    double value = 0.0;
};
