// The rules of the tool form that hold without a window: the dimension checks a new tool must
// pass, the blade length that follows from a conical tool's geometry, and the names proposed
// for a new tool or a copy.
#pragma once

#include <functional>
#include <optional>
#include <string>

/// A tool's dimensions as typed, in mm (the tip angle in degrees).
struct ToolFormInput {
    int type = 0;
    double diameterMm = 0.0;
    double bladeLengthMm = 0.0;
    double cornerRadiusMm = 0.0;
    double tipWidthMm = 0.0;
    double tipAngleDeg = 0.0;
};

/// A refused dimension: the range to tell the user and the field to focus.
struct ToolFormRange {
    int focusId = 0;
    double low = 0.0;
    double high = 0.0;
    /// The range is an angle (degrees), else a length (mm).
    bool angle = false;
};

/// Control ids of the fields a refusal focuses.
enum ToolFormField : int {
    kFieldDiameter = 1080,
    kFieldBladeLength = 1086,
    kFieldCornerRadius = 1081,
    kFieldTipWidth = 1076,
    kFieldTipAngle = 1077,
};

/// Checks `form` against the fixed bounds and the machine's tool-diameter limit `limitMm`
/// (the spindle's largest tool rounded to 0.01 plus 0.0001); nothing when it passes.
[[nodiscard]] std::optional<ToolFormRange> ValidateToolForm(const ToolFormInput& form, double limitMm);

/// The blade length (mm) of a conical tool of diameter and tip width (both already rounded
/// to 0.01 mm) and tip angle; nothing for an angle of 0, which leaves the field as it is.
[[nodiscard]] std::optional<double> ConicalBladeLength(double diameterMm, double tipWidthMm, double tipAngleDeg);

/// `value` written "%.2lf" and read back.
[[nodiscard]] double RoundedAsShown(double value);

/// "<base>-<n>" with the smallest n >= 1 that `used` does not know.
[[nodiscard]] std::string FirstFreeName(const std::string& base, const std::function<bool(const std::string&)>& used);
/// `prefix` + `name`, with `prefix` put in front again while `used` knows the result.
[[nodiscard]] std::string CopyName(const std::string& prefix, const std::string& name,
                                   const std::function<bool(const std::string&)>& used);
