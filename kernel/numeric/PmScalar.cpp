// Scalar wrappers of the numeric layer.
#include "kernel/numeric/PmScalar.h"

#include "kernel/numeric/NumericState.h"

#include <algorithm>
#include <cmath>

int pm_math__pow_ii(const int& a, const int& b)
{
    return static_cast<int>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

double pm_math__pow_di(const double& x, const int& k)
{
    return std::pow(x, k);
}

double pm_math__pow_dd(const double& x, const double& y)
{
    return std::pow(x, y);
}

double pm_math__fmod(const double& x, const double& y)
{
    return std::fmod(x, y);
}

double pm_angle__normalize(const double& a)
{
    const PmNumConstants& k = pm_num__constants();
    // The guard band is the epsilon times 0.01 as a float constant, exactly as the layer
    // has always computed it.
    const double m = k.epsilon * static_cast<double>(0.01f);
    double r = std::fmod(a, k.twoPi);
    if (r < -m)
        r += k.twoPi;
    if (r >= k.twoPi - m)
        r -= k.twoPi;
    return r;
}

double safe_acos(double x)
{
    return std::acos(std::clamp(x, -1.0, 1.0));
}

double safe_asin(double x)
{
    return std::asin(std::clamp(x, -1.0, 1.0));
}
