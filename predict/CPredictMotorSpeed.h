// Speed and acceleration model of the Cedar machine's motion controller: corner speeds, unit
// conversion and braking distances, and the time that one planned segment takes.
#pragma once

#include "predict/MotionSegment.h"

#include <cstdint>

namespace predict {

class CMotorSpeed {
public:
    virtual ~CMotorSpeed() = default;
    /// Speed allowed through a junction whose unit vectors have the dot product `cosine`,
    /// per minute; 0 for a turn of more than 90 degrees.
    virtual std::uint16_t GetCornerSpeed(float cosine) const = 0;
    /// `speed` per minute, clamped to the machine's range, in whole millimetres per second.
    virtual std::int32_t ToMillimetresPerSecond(std::uint16_t speed) const = 0;
    /// Micrometres needed to brake from `speed` per minute to the minimum speed.
    virtual std::int32_t GetBrakingDistance(std::uint16_t speed) const = 0;
    /// Motion starts from standstill.
    virtual void StartMotion() = 0;
};

class CPredictMotorSpeed final : public CMotorSpeed {
public:
    std::uint16_t GetCornerSpeed(float cosine) const override;
    std::int32_t ToMillimetresPerSecond(std::uint16_t speed) const override;
    std::int32_t GetBrakingDistance(std::uint16_t speed) const override;
    void StartMotion() override;

    /// Adds the time of `segment` to `elapsedMs`, marks it executed and returns the next one.
    MotionSegment* PlanSegmentTime(MotionSegment* segment, std::uint64_t& elapsedMs);

    std::uint16_t minimumSpeed = 6;
    std::uint16_t maximumSpeed = 3600;
    float cornerFactor = 300.0f;
    bool motionFlag = false;
    float accelerationMmPerS2 = 294.0f;
    float millimetresPerMicrometre = 0.001f;
    float secondsPerMinute = 60.0f;
    float currentSpeedMmPerS = 0.0f; ///< exit speed of the last executed segment
};

} // namespace predict
