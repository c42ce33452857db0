// Named tolerances, pi and the unset values shared by every value type of TavMath.
#pragma once

#include <cstdint>

namespace tavmath {

/// Equality of coordinates, matrices and boxes: values differing by less than this are equal.
inline constexpr double kEqualTol = 1e-7;
/// Lengths at or below this are treated as zero and never normalised.
inline constexpr double kLengthTol = 1e-10;
/// Slack of range inclusion and of line membership.
inline constexpr double kRangeTol = 1e-6;

/// Pi with the precision the stored files were written with.
inline constexpr double kPi = 3.141592653589793;

/// The general "not set" number of doubles (exactly -9999000000.0).
inline constexpr double kUnsetDouble = -9.999e9;
/// Any double below this counts as unset.
inline constexpr double kUnsetLimit = -9e9;
/// A missing int32 element reads this.
inline constexpr std::int32_t kUnsetInt = -999999999;

/// True when `value` is the unset number (anything below -9e9).
constexpr bool isUnset(double value)
{
    return value < kUnsetLimit;
}

/// Degrees to radians as the system converts them: degrees / 180 * pi.
constexpr double degToRad(double degrees)
{
    return degrees / 180.0 * kPi;
}
/// Radians to degrees: radians / pi * 180.
constexpr double radToDeg(double radians)
{
    return radians / kPi * 180.0;
}

} // namespace tavmath
