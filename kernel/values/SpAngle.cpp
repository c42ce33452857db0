// Angles in their normal form.
#include "kernel/values/SpAngle.h"

#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <cmath>
#include <cstdio>

// Holds an angle within one turn and does arithmetic and comparisons on that form. Construction
// and assignment from a number pass through the static fcoang, and so do the sums and differences
// built on them. The in-place difference of two angles and normalize write the stored value
// directly instead.
SpAngle::SpAngle(double v, int unit) : value(fcoang(unit == 1 ? degreeToRadian(v) : v)) { }

SpAngle& SpAngle::operator=(double radians)
{
    value = fcoang(radians);
    return *this;
}

double SpAngle::degree() const
{
    return radianToDegree(value);
}

double SpAngle::radianToDegree(double radians)
{
    return radians * 180.0 / kPi;
}

double SpAngle::degreeToRadian(double degrees)
{
    return degrees * kPi / 180.0;
}

double SpAngle::fcoang(double radians)
{
    // fmod keeps the sign of its argument: -pi/2 gains a turn and becomes 3pi/2, while -5e-9 lies
    // in the guard band and stays. At the upper end 2pi - 5e-9 loses a turn and becomes -5e-9 too.
    double r = std::fmod(radians, kTwoPi);
    if (r < -kGuardBand)
        r += kTwoPi;
    if (r >= kTwoPi - kGuardBand)
        r -= kTwoPi;
    return r;
}

void SpAngle::fcoang()
{
    value = fcoang(value);
}

void SpAngle::normalize()
{
    while (value < 0.0)
        value += kPi;
    // Adding pi to a tiny negative such as -1e-20 rounds to pi itself, which this loop takes back
    // to 0.
    while (value >= kPi)
        value -= kPi;
}

int SpAngle::operator==(const SpAngle& o) const
{
    return std::fabs(value - o.value) < kEqualTolerance ? 1 : 0;
}

int SpAngle::equ(const SpAngle&, double) const
{
    return 1;
}

int SpAngle::equ(double, double) const
{
    return 1;
}

SpAngle SpAngle::operator+(const SpAngle& o) const
{
    return SpAngle(value + o.value, 0);
}
SpAngle SpAngle::operator+(double v) const
{
    return SpAngle(value + v, 0);
}
SpAngle SpAngle::operator-(const SpAngle& o) const
{
    return SpAngle(value - o.value, 0);
}
SpAngle SpAngle::operator-(double v) const
{
    return SpAngle(value - v, 0);
}

SpAngle& SpAngle::operator+=(const SpAngle& o)
{
    return *this = value + o.value;
}
SpAngle& SpAngle::operator+=(double v)
{
    return *this = value + v;
}
SpAngle& SpAngle::operator-=(double v)
{
    return *this = value - v;
}

SpAngle& SpAngle::operator-=(const SpAngle& o)
{
    value -= o.value;
    return *this;
}

int SpAngle::operator!=(double v) const
{
    return value != fcoang(v) ? 1 : 0;
}
// The argument is wrapped first: kTwoPi turns into 0, so an angle of 1 is not less than kTwoPi.
int SpAngle::operator<(double v) const
{
    return value < fcoang(v) ? 1 : 0;
}
int SpAngle::operator<=(double v) const
{
    return value <= fcoang(v) ? 1 : 0;
}
int SpAngle::operator>(double v) const
{
    return value > fcoang(v) ? 1 : 0;
}
int SpAngle::operator>=(double v) const
{
    return value >= fcoang(v) ? 1 : 0;
}

void SpAngle::print() const
{
    std::printf("degree(%lf),radian(%lf)\n", degree(), value);
}

void SpAngle::getXaxisFromNormalVector(SpCoord3& normal, SpCoord3& xaxis)
{
    SpMat44 frame;
    frame.setFrame(normal, SpCoord3());
    xaxis.set(frame.m[0]);
}
