// Speed model of the motion controller and the per-segment time formula.
#include "predict/CPredictMotorSpeed.h"

#include <algorithm>
#include <cmath>

namespace predict {

std::uint16_t CPredictMotorSpeed::GetCornerSpeed(float c) const
{
    if (c < 0.0f)
        return 0;
    const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
    if (s > 1e-6f && cornerFactor / s < maximumSpeed)
        return static_cast<std::uint16_t>(cornerFactor / s);
    return maximumSpeed;
}

std::int32_t CPredictMotorSpeed::ToMillimetresPerSecond(std::uint16_t v) const
{
    v = std::clamp(v, minimumSpeed, maximumSpeed);
    return static_cast<std::int32_t>(static_cast<float>(v) / secondsPerMinute + 0.5f);
}

std::int32_t CPredictMotorSpeed::GetBrakingDistance(std::uint16_t v) const
{
    const std::int32_t a = ToMillimetresPerSecond(v);
    const std::int32_t b = ToMillimetresPerSecond(minimumSpeed);
    const float mm = static_cast<float>(a * a - b * b) / (2.0f * accelerationMmPerS2);
    return static_cast<std::int32_t>(mm / millimetresPerMicrometre + 0.5f);
}

void CPredictMotorSpeed::StartMotion()
{
    currentSpeedMmPerS = 0.0f;
    motionFlag = true;
}

MotionSegment* CPredictMotorSpeed::PlanSegmentTime(MotionSegment* seg, std::uint64_t& elapsedMs)
{
    // Only braking and cruising are timed: the segment runs at h (its planned speed, or less
    // when it is too short to reach it before braking to vf), and the time to come down from
    // h (or from the entry speed vs when that is higher) to vf is added to the cruise time.
    elapsedMs += static_cast<std::uint64_t>(std::max(seg->extraTime, 0));
    const float a = accelerationMmPerS2;
    const float lengthMm = static_cast<float>(seg->length) * 0.001f;
    const float vf = static_cast<float>(
        std::sqrt(static_cast<double>(static_cast<float>(seg->exitBrakingDistance) * 0.001f * 2.0f * a)));
    const float g = static_cast<float>(std::sqrt(static_cast<double>(2.0f * a * lengthMm + vf * vf)));
    const float h = std::min(static_cast<float>(seg->plannedSpeed), g);
    const float vs = currentSpeedMmPerS;
    float t;
    float r;
    if (h >= vs) {
        t = (h - vf) / a;
        r = lengthMm - (h * h - vf * vf) / (2.0f * a);
    } else {
        t = (vs - vf) / a;
        r = lengthMm - (vs * vs - vf * vf) / (2.0f * a);
    }
    if (r >= 0.0f) {
        // Commanded speeds below 30 per minute round to 0 mm/s; such a segment still cruises,
        // at its own (clamped) speed, instead of taking an infinite time.
        float cruise = h;
        if (cruise <= 0.0f) {
            const std::uint16_t v = std::clamp(seg->commandedSpeed, minimumSpeed, maximumSpeed);
            cruise = static_cast<float>(v) / secondsPerMinute;
        }
        t += r / cruise;
    }
    // The slowest segment (2^31 micrometres at 0.1 mm/s) takes about 2.1e10 ms: more than 32
    // bits hold, far less than the bound that only keeps the conversion defined.
    const double ms = std::clamp(static_cast<double>(t) * 1000.0, 0.0, 1e15);
    elapsedMs += static_cast<std::uint64_t>(ms);
    currentSpeedMmPerS = vf;
    seg->flags &= static_cast<std::uint8_t>(~MotionSegment::kQueued);
    if (!seg->next->isQueued())
        motionFlag = false;
    return seg->next;
}

} // namespace predict
