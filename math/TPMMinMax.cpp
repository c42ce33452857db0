// Range union, intersection and the tolerant inclusion tests.
#include "math/TPMMinMax.h"

#include "math/TavMathDefs.h"

#include <cmath>
#include <utility>

using tavmath::kRangeTol;

void TPMMinMax::SetMinMax(double a, double b)
{
    empty = false;
    min = a;
    max = b;
    // Sorting after the store keeps min <= max whatever the argument order: SetMinMax(5, 2) ends
    // as min 2 and max 5.
    Normalize();
}

double TPMMinMax::GetMin() const
{
    return empty ? tavmath::kUnsetDouble : min;
}

double TPMMinMax::GetMax() const
{
    return empty ? tavmath::kUnsetDouble : max;
}

bool TPMMinMax::IsInclude(double value, double tol) const
{
    // Both comparisons are strict, so with a tol of 0 a value equal to a bound is not included,
    // although IsOut does not report it as out either.
    return GetMin() - tol < value && value < GetMax() + tol;
}

bool TPMMinMax::IsInclude(const TPMMinMax& r) const
{
    const double lo = GetMin() - kRangeTol;
    const double hi = GetMax() + kRangeTol;
    const double rlo = r.GetMin();
    const double rhi = r.GetMax();
    return lo < rlo && rlo < hi && lo < rhi && rhi < hi;
}

bool TPMMinMax::IsOut(double value) const
{
    return value < GetMin() || value > GetMax();
}

bool TPMMinMax::IsOut(const TPMMinMax& r) const
{
    return GetMin() > r.max || GetMax() < r.min;
}

bool TPMMinMax::IsEqual(const TPMMinMax& r) const
{
    return std::fabs(min - r.min) < tavmath::kEqualTol && std::fabs(max - r.max) < tavmath::kEqualTol;
}

void TPMMinMax::Merge(const TPMMinMax& r)
{
    // An empty range may still hold bounds from earlier use; comparing with them would pull stale
    // values into the union, so they are overwritten instead.
    if (empty) {
        min = r.min;
        max = r.max;
        empty = false;
        return;
    }
    if (r.min < min)
        min = r.min;
    if (r.max > max)
        max = r.max;
}

void TPMMinMax::Share(const TPMMinMax& r)
{
    const double lo = GetMin() - kRangeTol;
    const double hi = GetMax() + kRangeTol;
    // With this at [0, 10] and r at [4, 20], r.min lies inside and becomes the new min, while
    // r.max lies outside and 10 stays, which gives [4, 10].
    const double newMin = (lo < r.min && r.min < hi) ? r.min : min;
    const double newMax = (lo < r.max && r.max < hi) ? r.max : max;
    min = newMin;
    max = newMax;
}

void TPMMinMax::Normalize()
{
    if (max < min)
        std::swap(min, max);
}
