// The kernel's array of doubles: knot vectors and control-point coordinates of the free-form
// classes. Read as an array of points it gives the values three at a time.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpZeroArray.h"

class SpCoord3;

class KQ_EXPORT SpArrayD : public SpZeroArray<double> {
public:
    using SpZeroArray<double>::SpZeroArray;
    operator double*() { return data; }
    /// The values as points, three doubles each.
    operator SpCoord3*();
    /// Writes "[%d] = %12.6f\n" for each element to standard output.
    void print() const;
};
