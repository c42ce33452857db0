// The Cedar machine's motion limits, read by the motor driver when it initialises.
#pragma once

namespace predict {

/// Speeds and limits are per minute (millimetres per minute on the linear axes); the stop time
/// is in seconds.
struct MotionConstants {
    float minimumSpeed = 6.0f;
    float maximumSpeed = 3600.0f;
    float axisLimit[4] = {3000.0f, 1800.0f, 1800.0f, 1800.0f}; // Z, A and the two spare axes
    float cornerFactor = 300.0f;
    float stopTime = 0.04f;
};

/// The values of the Cedar machine.
inline constexpr MotionConstants kCedarMotion{};

} // namespace predict
