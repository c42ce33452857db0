// The stored arc of a circle-type CL element: what the CL file keeps of a circular move (the
// element's points are only its polyline approximation).
#pragma once

#include <cstdint>

/// Arc record of a CL element. Plain record, zero after default construction; points are kept as
/// floats, exactly as the CL file stores them.
struct TPMCircleInfo {
    float startPos[3] = {0.0f, 0.0f, 0.0f};  ///< start point x, y, z
    float endPos[3] = {0.0f, 0.0f, 0.0f};    ///< end point x, y, z
    float centerPos[3] = {0.0f, 0.0f, 0.0f}; ///< centre x, y, z
    double radius = 0.0;
    std::int32_t direction = 0;           ///< 1 counter-clockwise about the normal, 0 clockwise
    std::int32_t openArc = 0;             ///< open-arc flag, carried as it is
    float normal[3] = {0.0f, 0.0f, 0.0f}; ///< arc normal x, y, z
};
