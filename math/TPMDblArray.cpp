// Search and erase by value within the coordinate tolerance.
#include "math/TPMDblArray.h"

#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

// Lookup and erase by value share one linear, tolerant search; order is kept.
void TPMDblArray::Erase(int i)
{
    values_.erase(values_.begin() + i);
}

int TPMDblArray::GetKeyIndex(double v) const
{
    for (int i = 0; i < GetSize(); ++i) {
        // The first element in tolerance wins, even if a later one is nearer.
        if (std::fabs(Get(i) - v) < tavmath::kEqualTol)
            return i;
    }
    return -1;
}

bool TPMDblArray::EraseKey(double v)
{
    const int i = GetKeyIndex(v);
    if (i < 0)
        return false;
    // Further elements within tolerance of v stay.
    Erase(i);
    return true;
}

void TPMDblArray::Reverse()
{
    std::reverse(values_.begin(), values_.end());
}
