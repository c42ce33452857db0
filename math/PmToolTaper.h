// One step of a cutter's stepped profile (a shank or holder step), and the profile of a tapered
// tip: a frustum between two radii over a height along the tool axis.
#pragma once

#include <cstdint>

/// A frustum step of a tool profile. Plain record; the fields are read and written directly.
struct PmToolTaper {
    /// Shape codes: a straight (cylindrical) step and a tapered one.
    static constexpr std::int32_t kShapeTapered = 3;
    static constexpr std::int32_t kShapeStraight = 5;

    double lowerRad = 0.0;                   ///< radius at the bottom of the step
    double upperRad = 0.0;                   ///< radius at the top of the step
    double length = 0.0;                     ///< height of the step along the tool axis
    std::int32_t shapeCode = kShapeStraight; ///< 5 straight when the radii differ by < 1e-7, else 3

    /// All zero, straight.
    PmToolTaper() = default;
    /// Built from two radii and a value: with `valueIsLength` the value is the step's length;
    /// otherwise it is the taper's half angle in degrees from the tool axis, and the length is
    /// (upper - lower) / tan(angle).
    PmToolTaper(double lowerRad_, double upperRad_, double value, bool valueIsLength);

    /// Stores both radii; the length is `value`, or (upper - lower) / tan(value degrees) when
    /// `valueIsAngle` is true. The shape code follows the radii.
    void Set(double lowerRad_, double upperRad_, double value, bool valueIsAngle);

    /// 5 when the two radii differ by less than 1e-7, else 3.
    static std::int32_t ShapeCodeFor(double lowerRad_, double upperRad_);
};
