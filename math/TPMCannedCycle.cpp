// Canned-cycle setter and cycle depth.
#include "math/TPMCannedCycle.h"

#include <cmath>

// Stores a drilling cycle's parameters unchecked and works out its depth on demand, so the depth
// follows later changes to the start point or Z value.
void TPMCannedCycle::SetCannedCycle(std::int32_t level_, std::int32_t mode, std::int32_t count_,
                                    std::int32_t suppleInfo_, std::int32_t correctFlag_, float correctVal, float z,
                                    float r, float step_, float dwell, float rad, float startX_, float startY_,
                                    float startZ_)
{
    level = level_;
    cycleMode = mode;
    count = count_;
    suppleInfo = suppleInfo_;
    correctFlag = correctFlag_;
    correctValue = correctVal;
    zValue = z;
    rValue = r;
    step = step_;
    dwellTime = dwell;
    radius = rad;
    startX = startX_;
    startY = startY_;
    startZ = startZ_;
}

float TPMCannedCycle::GetLength() const
{
    const TPMVec3D start = GetStartPoint();
    // The end point reuses the start x and y, leaving only z to differ: start z 50 and Z value -10
    // give 60.
    return static_cast<float>(start.Dist(TPMVec3D(startX, startY, zValue)));
}
