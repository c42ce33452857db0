// The kernel's array of ints.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpZeroArray.h"

class KQ_EXPORT SpArrayI : public SpZeroArray<int> {
public:
    using SpZeroArray<int>::SpZeroArray;
    operator int*() { return data; }
    /// Grows by one and stores v last.
    void append(int v);
    /// Writes "[%d] = %d\n" for each element to standard output.
    void print() const;
};
