// Dimension checks and proposed names of the tool form.
#include "app/settings/ToolFormRules.h"

#include "conddb/CTAVdbTool.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Checks the dimensions entered in the tool form, computes a conical tool's blade length and
// proposes tool names. Validation stops at the first failure, taking the diameter first, then the
// fields particular to the shape, then the blade length, and returns the range to report; an empty
// result means the form passes.
constexpr double kMinDiameterMm = 0.1;
constexpr double kMaxLengthMm = 100.0;
constexpr double kSlackMm = 0.001;
constexpr double kMinCornerRadiusMm = 0.01;
constexpr double kMinTipWidthMm = 0.05;
constexpr double kTipWidthMarginMm = 0.01;
constexpr double kTipTolerance = 1e-7;
constexpr double kMaxTipAngleDeg = 89.99;
constexpr double kMinTipAngleDeg = 0.01;
constexpr double kAngleMargin = 0.005;

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

double RoundedAsShown(double value)
{
    double shown = 0.0;
    (void)platform::parseDouble(platform::formatC("%.2lf", value), shown);
    return shown;
}

std::optional<ToolFormRange> ValidateToolForm(const ToolFormInput& form, double limitMm)
{
    const double d = form.diameterMm;
    if (d <= 0.099 || d > limitMm + kSlackMm)
        return ToolFormRange{kFieldDiameter, kMinDiameterMm, limitMm, false};
    const double b = form.bladeLengthMm;
    double lowBlade = kMinDiameterMm;
    switch (form.type) {
    case CTAVdbTool::kBall:
        lowBlade = form.cornerRadiusMm;
        break;
    case CTAVdbTool::kCornerRadius: {
        // The largest corner radius is a little under half the diameter, as the form shows it.
        const double exact = d / 2.0 - 0.0113;
        // For a 6 mm tool the exact limit is 2.9887 and the form shows 2.99. Radii up to 2.9937
        // pass, and a refusal reports 2.9925 because the gap of 0.0013 lies between 0.0005 and
        // 0.005.
        const double shown = RoundedAsShown(exact);
        const double r = form.cornerRadiusMm;
        if (!(r > 0.009 && r <= shown + 0.0037)) {
            const double gap = std::fabs(shown - exact);
            const double high = gap > 0.0005 && gap < 0.005 ? shown + 0.0025 : shown;
            return ToolFormRange{kFieldCornerRadius, kMinCornerRadiusMm, high, false};
        }
        lowBlade = r;
        break;
    }
    case CTAVdbTool::kTapered: {
        const double w = form.tipWidthMm;
        if (w < kMinTipWidthMm - kTipTolerance || w > d - kTipWidthMarginMm + kTipTolerance)
            return ToolFormRange{kFieldTipWidth, kMinTipWidthMm, d - kTipWidthMarginMm, false};
        // The angle follows from `h` over the blade length, so the longest blade sets the smallest
        // angle. A 6 mm tool with a 0.1 mm tip has h = 2.95, allowing about 1.69 to 89.81 degrees.
        const double h = (RoundedAsShown(d) - RoundedAsShown(w)) / 2.0;
        const double maxAngle = std::min(degrees(std::atan(h / 0.01)), kMaxTipAngleDeg);
        const double minAngle = std::max(degrees(std::atan(h / kMaxLengthMm)), kMinTipAngleDeg);
        const double a = form.tipAngleDeg;
        if (b < 0.01 || b > kMaxLengthMm || a < minAngle || a > maxAngle)
            return ToolFormRange{kFieldTipAngle, minAngle + kAngleMargin, maxAngle - kAngleMargin, true};
        // The blade length follows from the geometry: nothing more to check.
        return std::nullopt;
    }
    default:
        break;
    }
    if (b > lowBlade - kSlackMm && b < kMaxLengthMm + kSlackMm)
        return std::nullopt;
    return ToolFormRange{kFieldBladeLength, lowBlade - kSlackMm, kMaxLengthMm, false};
}

std::optional<double> ConicalBladeLength(double diameterMm, double tipWidthMm, double tipAngleDeg)
{
    if (tipAngleDeg == 0.0) // EXACT: an empty or zero angle leaves the blade length alone
        return std::nullopt;
    // A 6 mm tool with a 2 mm tip at 45 degrees gives 2 / 1 = 2 mm.
    double length = ((diameterMm - tipWidthMm) / 2.0) / std::tan(tipAngleDeg * std::numbers::pi / 180.0);
    if (length <= 0.01)
        length -= 0.005;
    return length;
}

std::string FirstFreeName(const std::string& base, const std::function<bool(const std::string&)>& used)
{
    // The count has no upper limit, so `used` must answer false at some point. With "T-1" and
    // "T-2" taken, base "T" gives "T-3".
    for (int n = 1;; ++n) {
        std::string name = base + "-" + std::to_string(n);
        if (!used(name))
            return name;
    }
}

std::string CopyName(const std::string& prefix, const std::string& name,
                     const std::function<bool(const std::string&)>& used)
{
    std::string proposed = prefix + name;
    // Each round puts the prefix in front once more, so a taken name needs a non-empty prefix for
    // the loop to end.
    while (used(proposed))
        proposed = prefix + proposed;
    return proposed;
}
