// Circular move of an NC block.
#include "predict/interp/CArcObj.h"

#include "predict/CMovingHead.h"
#include "predict/MulDiv.h"
#include "predict/interp/CModelingQueue.h"

#include <algorithm>
#include <cmath>

namespace predict {

namespace {
constexpr double kPi = 3.14159265358979323846;

std::int32_t roundAway(double v)
{
    const double r = v < 0 ? v - 0.5 : v + 0.5;
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}
} // namespace

double CArcObj::PlaneAngle(double first, double second)
{
    if (first == 0.0) // EXACT: an axis-aligned vector has an exact angle
        return second < 0.0 ? 270.0 : 90.0;
    double a = std::atan2(second, first) * 180.0 / kPi;
    if (a < 0.0)
        a += 360.0;
    return a;
}

void CArcObj::PlaneAxes(int plane, int& first, int& second, int& third)
{
    switch (plane) {
    case 18:
        first = kAxisZ;
        second = kAxisX;
        third = kAxisY;
        return;
    case 19:
        first = kAxisY;
        second = kAxisZ;
        third = kAxisX;
        return;
    default:
        first = kAxisX;
        second = kAxisY;
        third = kAxisZ;
        return;
    }
}

bool CArcObj::Execute(CModelingQueue& queue, CMovingHead& head)
{
    const Axis6 s = head.position() - queue.origin();
    int f = 0;
    int g = 0;
    int t = 0;
    PlaneAxes(plane, f, g, t);
    const double sf = static_cast<double>(s[f]) - centre[f];
    const double sg = static_cast<double>(s[g]) - centre[g];
    const double tf = static_cast<double>(target[f]) - centre[f];
    const double tg = static_cast<double>(target[g]) - centre[g];
    double sweep = PlaneAngle(tf, tg) - PlaneAngle(sf, sg);
    if (counterClockwise != 0) {
        while (sweep <= 0.0)
            sweep += 360.0;
    } else {
        while (sweep >= 0.0)
            sweep -= 360.0;
    }
    const double r = std::hypot(sf, sg);
    const Axis6& n = head.machineNumerators;
    const Axis6& m = head.machineDenominators;
    const double step = std::sqrt(2.0 * (static_cast<double>(n[kAxisX]) + n[kAxisY]) /
                                  ((static_cast<double>(m[kAxisX]) + m[kAxisY]) * r));
    const double sweepRad = sweep * kPi / 180.0;
    const double parts = std::trunc(sweepRad / step);
    const std::int64_t k = std::isfinite(parts) ? static_cast<std::int64_t>(std::min(std::fabs(parts), 1e9)) : 0;
    const float ff = static_cast<float>(sf);
    const float fg = static_cast<float>(sg);
    auto pointAt = [&](double angleRad, std::int32_t third) {
        const float a = static_cast<float>(angleRad);
        Axis6 p = s;
        p[f] = roundAway(centre[f] + static_cast<double>(ff * std::cos(a) - fg * std::sin(a)));
        p[g] = roundAway(centre[g] + static_cast<double>(fg * std::cos(a) + ff * std::sin(a)));
        p[t] = third;
        return p;
    };
    if (k > 1) {
        for (std::int64_t i = 1; i < k; ++i) {
            const std::int32_t third =
                static_cast<std::int32_t>(s[t] + static_cast<std::int64_t>(MulDiv(travel, static_cast<std::int32_t>(i),
                                                                                  static_cast<std::int32_t>(k))));
            if (!head.MoveFeed(
                    pointAt(sweepRad * static_cast<double>(i) / static_cast<double>(k), third) + queue.origin(), speed))
                return false;
        }
    }
    Axis6 last = pointAt(sweepRad, static_cast<std::int32_t>(static_cast<std::int64_t>(s[t]) + travel));
    for (int i = 3; i < 6; ++i)
        last[i] = target[i];
    return head.MoveFeed(last + queue.origin(), speed);
}

} // namespace predict
