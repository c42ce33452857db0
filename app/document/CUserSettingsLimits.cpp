// The limits that the configured machine puts on model and stock sizes, the rotary unit's depth
// limit and the machine parameters handed to the post-processor.
#include "app/document/CUserSettings.h"

#include <algorithm>
#include <cmath>

namespace {

using GetYZSizeRotationUnitFn = std::int32_t (*)(std::int32_t, bool*, double*, double*, double*, double*);
using GetLimitDepthFn = std::int32_t (*)(std::int32_t, double*);

// With this unit, rotaryLimit takes the inch margin and skips its truncation to two decimals.
constexpr std::int32_t kUnitInch = 1;
// Kept free below the circle's diameter: at 100 mm neither extent may pass 99.99.
constexpr double kMarginMm = 0.01;
constexpr double kMarginInch = 0.005;
// Below this the circle rule answers a small positive size instead of zero or a NaN.
constexpr double kCircleFloor = 0.1;

// The largest extent across the rotary axis that still fits a circle of diameter `d` when the
// other extent is `v`.
double circleRule(double d, double v)
{
    // Both extents are sides of a rectangle whose diagonal is the diameter: d = 100 and v = 60
    // leave 6400, so 80. When v reaches or passes d, the rest is zero or negative and the floor
    // answers instead of the root.
    const double rest = d * d - v * v;
    return rest >= kCircleFloor ? std::sqrt(rest) : kCircleFloor;
}

} // namespace

bool CUserSettings::queryRotarySize(RotarySize& out)
{
    if (machine.rotation_id == 0)
        return false;
    auto fn = entry<GetYZSizeRotationUnitFn>("GetYZSizeRotationUnit");
    if (fn == nullptr)
        return false;
    // The entry needs somewhere to write this value; nothing here uses it.
    double further = 0.0;
    RotarySize size;
    // Zero means success. The Z limit comes before the Y limit in the argument order, and both are
    // doubles, so the compiler would not catch a swap.
    if (fn(machine.rotation_id, &size.circular, &size.zLimit, &size.yLimit, &further, &size.size) != 0)
        return false;
    // Copied only after success, so a failed query leaves the caller's struct as it was.
    out = size;
    return true;
}

bool CUserSettings::HasRotaryYZLimit()
{
    RotarySize size;
    // The order matters: the plain flags spare a library query, and `circular` means something
    // only once the query has succeeded.
    return machine.rotation_id != 0 && !machine.no_yz_check && queryRotarySize(size) && size.circular;
}

bool CUserSettings::GetRotaryYZSize(double& result)
{
    RotarySize size;
    if (!queryRotarySize(size))
        return false;
    result = size.size;
    // Without the clamp, the table's Z stroke can raise the size but never lower it: a reported
    // 120 becomes 150 with a stroke of 150, and stays 120 with a stroke of 100.
    if (machine.no_clamp) {
        double stroke[3] = {};
        if (machineTableStroke(stroke) && stroke[2] > result)
            result = stroke[2];
    }
    return true;
}

int CUserSettings::GetMaxWorkSize(double& x, double& y, double& z)
{
    x = machine.stroke[0];
    y = machine.stroke[1];
    z = machine.stroke[2];
    if (!machine.HasRotaryUnit())
        return 0;
    double rotary = 0.0;
    const bool hasRotary = GetRotaryYZSize(rotary);
    // With the Y/Z check off, the rotary size replaces the Z travel, or 0 does when no size can be
    // had; Y keeps the travel unless the clamp is off too.
    if (machine.no_yz_check)
        z = hasRotary ? rotary : 0.0;
    if (machine.no_clamp) {
        double stroke[3] = {};
        if (machineTableStroke(stroke))
            x = stroke[0];
        if (hasRotary) {
            y = z = rotary;
        } else {
            const double fallback = machine.no_yz_check ? z : 0.0;
            y = z = fallback;
        }
    }
    return 0;
}

bool CUserSettings::rotaryLimit(double y, double z, double& maxY, double& maxZ, bool zChanged, double cutBias)
{
    RotarySize size;
    if (!queryRotarySize(size))
        return false;
    // Limits that are not circular do not depend on each other, so the current sizes, the margin
    // and the unit play no part.
    if (!size.circular) {
        maxY = size.yLimit;
        maxZ = size.zLimit;
        return true;
    }
    // This can be larger than `size.size`, because GetRotaryYZSize lets the table stroke raise it
    // when the clamp is off.
    double d = 0.0;
    (void)GetRotaryYZSize(d);
    const double margin = unit == kUnitInch ? kMarginInch : kMarginMm;
    double largestY = d - margin;
    double largestZ = d - margin;
    if (unit != kUnitInch) {
        // The bias lifts sizes lying just under a hundredth before the cut: 12.3499 becomes 12.35
        // with 0.001, but 12.34 with 0.
        y = std::trunc((y + cutBias) * 100.0) / 100.0;
        z = std::trunc((z + cutBias) * 100.0) / 100.0;
    }
    // The size not being edited sets the limit of the edited one, which then limits the other in
    // return. With d = 100, y = 60 and z = 90 in mm, Z is limited to 80, and Y is worked out from
    // that 80, not from 90, giving 60.
    if (zChanged) {
        const double r = y <= d ? y : size.yLimit;
        largestZ = std::min(largestZ, circleRule(d, r));
        const double w = std::min(largestZ, z);
        largestY = std::min(largestY, circleRule(d, w));
    } else {
        const double q = std::min(size.zLimit, z);
        largestY = std::min(largestY, circleRule(d, q));
        const double w = std::min(largestY, y);
        largestZ = std::min(largestZ, circleRule(d, w));
    }
    maxY = largestY;
    maxZ = largestZ;
    return true;
}

bool CUserSettings::GetRotaryModelLimit(double y, double z, double& maxY, double& maxZ, bool zChanged)
{
    return rotaryLimit(y, z, maxY, maxZ, zChanged, /*cutBias=*/0.0);
}

bool CUserSettings::GetRotaryStockLimit(double y, double z, double& maxY, double& maxZ, bool zChanged)
{
    return rotaryLimit(y, z, maxY, maxZ, zChanged, /*cutBias=*/0.001);
}

bool CUserSettings::GetLimitDepth(double& depth)
{
    // Cleared first, so every false return leaves 0; a reported depth of zero or less also counts
    // as no limit.
    depth = 0.0;
    if (machine.rotation_id == 0)
        return false;
    auto fn = entry<GetLimitDepthFn>("GetLimitDepth");
    if (fn == nullptr)
        return false;
    double value = 0.0;
    if (fn(machine.rotation_id, &value) != 0 || value <= 0.0)
        return false;
    depth = value;
    return true;
}

void CUserSettings::GetPostMachineParameter(bool& endMode, float& zRetractSteps, float& yCentreSteps,
                                            float& feedMmPerSec, bool& spindleRangeMode, int& minSpindle,
                                            int& maxSpindle, bool& startMode) const
{
    const std::int32_t id = machine.machine_id;
    endMode = id != 1 && id != 2;
    // The resolution is the length of one step in mm: at 0.01, the 200 mm become 20000 steps.
    zRetractSteps = static_cast<float>(200.0 / machine.resolution);
    const double centreMm = id == 14 ? 152.5 : id == 6 ? -215.0 : -300.0;
    yCentreSteps = static_cast<float>(centreMm / machine.resolution);
    // The configured feed is per minute: 3600 mm/min becomes 60 mm/s.
    feedMmPerSec = static_cast<float>(machine.max_feed / 60.0);
    spindleRangeMode = id == 1 || id == 2 || id == 5 || id == 6;
    minSpindle = machine.spindle_min_speed;
    maxSpindle = machine.spindle_max_speed;
    startMode = id == 14;
}
