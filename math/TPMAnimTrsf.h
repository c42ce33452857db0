// The in-between frames of an animated move from one placement to another.
#pragma once

#include "math/TPMTrsf.h"

#include <vector>

/// Frames owned by value, filled by TPMTrsf::CalcAnimTrsf.
class TPMAnimTrsf {
public:
    std::vector<TPMTrsf> frames;

    TPMAnimTrsf() = default;
    TPMAnimTrsf(const TPMAnimTrsf&) = default;
    TPMAnimTrsf& operator=(const TPMAnimTrsf&) = default;
    ~TPMAnimTrsf() = default;
};
