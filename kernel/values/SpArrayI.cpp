// The kernel's array of ints.
#include "kernel/values/SpArrayI.h"

#include <cstdio>

template class SpZeroArray<int>;

void SpArrayI::append(int v)
{
    // Growing first moves count on, so with three elements v lands at index 3.
    resize(count + 1);
    data[count - 1] = v;
}

void SpArrayI::print() const
{
    for (int i = 0; i < count; ++i)
        std::printf("[%d] = %d\n", i, data[i]);
}
