// A rigid placement of the engine: axes X, Y, Z and origin O; a point (x, y, z) maps to
// X x + Y y + Z z + O.
#pragma once

#include "core/engine/IofPoint.h"

struct IofTransform {
    IofPoint3d axisX{1, 0, 0};
    IofPoint3d axisY{0, 1, 0};
    IofPoint3d axisZ{0, 0, 1};
    IofPoint3d origin{0, 0, 0};

    IofPoint3d Apply(const IofPoint3d& p) const
    {
        return {axisX.x * p.x + axisY.x * p.y + axisZ.x * p.z + origin.x,
                axisX.y * p.x + axisY.y * p.y + axisZ.y * p.z + origin.y,
                axisX.z * p.x + axisY.z * p.y + axisZ.z * p.z + origin.z};
    }
};
