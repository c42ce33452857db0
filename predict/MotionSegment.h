// One entry of the motor driver's ring of queued moves.
#pragma once

#include "predict/Axis6.h"

#include <cstdint>

namespace predict {

struct MotionSegment {
    static constexpr std::uint8_t kQueued = 1;
    static constexpr std::uint8_t kPositioning = 2;
    static constexpr std::uint8_t kEuclidean = 4;
    static constexpr std::uint8_t kCornerCheck = 8;

    MotionSegment* previous = nullptr;
    MotionSegment* next = nullptr;
    Axis6 start;
    Travel6 delta;
    float unit[6] = {0, 0, 0, 0, 0, 0};
    std::int64_t length = 0;               ///< micrometres
    std::uint16_t exitBrakingDistance = 0; ///< micrometres needed to brake from the exit speed
    std::uint16_t commandedSpeed = 0;      ///< per minute
    std::uint16_t cornerSpeed = 0;         ///< per minute, at the junction with the previous
    std::uint8_t flags = 0;
    std::int32_t plannedSpeed = 0; ///< millimetres per second
    std::int32_t extraTime = 0;    ///< milliseconds
    // Fixed once the segment is queued; the look-ahead reuses them on every later pass.
    std::uint16_t entrySpeed = 0;          ///< min(limited speed, corner speed), per minute
    std::int32_t entryBrakingDistance = 0; ///< braking distance from entrySpeed, micrometres

    bool isQueued() const { return (flags & kQueued) != 0; }
};

} // namespace predict
