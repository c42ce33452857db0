// The kernel's array of doubles.
#include "kernel/values/SpArrayD.h"

#include "kernel/values/SpCoord3.h"

#include <cstdio>

template class SpZeroArray<double>;

// SpCoord3 is exactly three doubles, so the storage reads as points.
static_assert(sizeof(SpCoord3) == 3 * sizeof(double));

SpArrayD::operator SpCoord3*()
{
    return reinterpret_cast<SpCoord3*>(data);
}

void SpArrayD::print() const
{
    for (int i = 0; i < count; ++i)
        std::printf("[%d] = %12.6f\n", i, data[i]);
}
