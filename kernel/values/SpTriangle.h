// The triangle record of polygon surfaces: three vertex indices into the surface's vertex
// array and the triangle's unit normal.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/TpArray.h"

class KQ_EXPORT SpTriangle {
public:
    int index[3] = {0, 0, 0};
    double normal[3] = {0.0, 0.0, 1.0};
};

extern template class TpArray<SpTriangle>;
