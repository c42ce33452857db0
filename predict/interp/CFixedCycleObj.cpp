// Drilling and boring cycles.
#include "predict/interp/CFixedCycleObj.h"

#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/RepeatedMotion.h"
#include "predict/SimClock.h"
#include "predict/interp/CModelingQueue.h"

#include <algorithm>
#include <cstdlib>

namespace predict {

bool CFixedCycleObj::Execute(CModelingQueue& queue, CMovingHead& head)
{
    const CycleRecord& c = cycle;
    switch (c.type) {
    case 81:
    case 82:
    case 83:
    case 85:
    case 86:
    case 89:
        break;
    default:
        return false;
    }
    if (c.type == 83 && c.peckDepth == 0)
        return false;
    const Axis6 origin = queue.origin();
    const Axis6 start = head.position() - origin;
    const std::int32_t z0 = start[kAxisZ];
    const std::int32_t returnLevel = c.returnToInitial != 0 ? z0 : c.rLevel;
    std::int32_t level = z0;
    std::int64_t x = start[kAxisX];
    std::int64_t y = start[kAxisY];
    auto at = [&](std::int32_t z) {
        Axis6 p = start;
        p[kAxisX] = static_cast<std::int32_t>(x);
        p[kAxisY] = static_cast<std::int32_t>(y);
        p[kAxisZ] = z;
        return p + origin;
    };
    auto rapid = [&](std::int32_t z, std::int32_t speed = -1) { return head.MoveRapid(at(z), speed); };
    auto cut = [&](std::int32_t z) { return head.MoveFeed(at(z), c.feed); };

    // Peck drilling: n pecks, each a cut of Q below the last bottom, a retract to R and a rapid
    // back down to the clearance above the new bottom, then the final cut.
    std::int64_t pecks = 0;
    std::int64_t q = 0;
    std::int64_t dir = 1;
    if (c.type == 83) {
        const std::int64_t depth = std::llabs(static_cast<std::int64_t>(c.zBottom) - c.rLevel);
        q = std::llabs(static_cast<std::int64_t>(c.peckDepth));
        pecks = depth / q;
        if (pecks > 0 && depth % q == 0)
            pecks -= 1;
        dir = c.zBottom < c.rLevel ? -1 : 1;
    }
    // A peck's time grows by the same amount from one peck to the next once its rapids reach
    // full speed, as long as its moves stay inside the travel limits. Of a long series inside
    // the limits only the first pecks (past that distance, to measure the growth) and the last
    // few are moved through; the ones between are timed from that measure. Beyond the limits
    // every peck is clipped to the same moves and repeats exactly.
    constexpr std::int64_t kSettledPecks = 64;
    constexpr std::int64_t kFullSpeedDistance = 20'000; // micrometres, with room to spare
    const std::int64_t qStep = std::max<std::int64_t>(q, 1);
    const std::int64_t settled = kSettledPecks + (kFullSpeedDistance + c.peckClearance) / qStep;
    const std::int64_t lowZ = static_cast<std::int64_t>(head.GetLowerLimit()[kAxisZ]) - origin[kAxisZ];
    const std::int64_t highZ = static_cast<std::int64_t>(head.GetUpperLimit()[kAxisZ]) - origin[kAxisZ];
    // Pecks 0 … inside-1 have their bottom inside the limits.
    const std::int64_t inside =
        std::clamp<std::int64_t>((dir < 0 ? c.rLevel - lowZ : highZ - c.rLevel) / qStep, 0, pecks);
    const std::int64_t skipTo = inside - kSettledPecks; // the peck after which the skip lands
    const bool skipInside = !StepByStep && skipTo > 3 * settled;
    const std::int64_t clippedFrom = inside + c.peckClearance / qStep + 2;
    auto peckSeries = [&]() {
        std::int64_t bottom = c.rLevel;
        std::uint64_t marks[3] = {0, 0, 0};
        for (std::int64_t i = 0; i < pecks; ++i) {
            if (!StepByStep && i == clippedFrom && i < pecks) {
                // Every peck from here on is cut off by the limits the same way.
                std::uint64_t replayed = 0;
                auto onePeck = [&]() {
                    bottom += dir * q;
                    return cut(static_cast<std::int32_t>(bottom)) && rapid(c.rLevel) &&
                           rapid(static_cast<std::int32_t>(bottom - dir * c.peckClearance));
                };
                if (!RunRepeatedMotion(static_cast<std::uint64_t>(pecks - i), kSettledPecks, onePeck, &replayed))
                    return false;
                bottom += dir * q * static_cast<std::int64_t>(replayed);
                break;
            }
            bottom += dir * q;
            if (!cut(static_cast<std::int32_t>(bottom)) || !rapid(c.rLevel))
                return false;
            if (skipInside && (i == settled || i == 2 * settled || i == 3 * settled))
                marks[i / settled - 1] = SimClockMs;
            if (skipInside && i == 3 * settled) {
                // The machine waits at R after peck i; go on from the same place after peck
                // skipTo. Mean peck times over the two measured stretches give the time at
                // their middles and its growth per peck.
                const double span = static_cast<double>(settled);
                const double early = static_cast<double>(marks[1] - marks[0]) / span;
                const double late = static_cast<double>(marks[2] - marks[1]) / span;
                const double slope = std::max(0.0, (late - early) / span);
                const double skipped = static_cast<double>(skipTo - i);
                // Peck k's time is late + slope * (k - 2.5 settled); the skipped ones are
                // pecks i + 1 … skipTo.
                const double first = late + slope * (static_cast<double>(i + 1) - 2.5 * span);
                const double sum = skipped * first + slope * skipped * (skipped - 1.0) / 2.0;
                ReplayClock(static_cast<std::uint64_t>(std::clamp(sum, 0.0, 1e18)));
                if (IsCancelRequested())
                    return false;
                bottom += dir * q * (skipTo - i);
                i = skipTo;
            }
            if (!rapid(static_cast<std::int32_t>(bottom - dir * c.peckClearance)))
                return false;
        }
        return cut(c.zBottom);
    };

    auto hole = [&]() {
        bool stopped = false;
        x += c.xIncrement;
        y += c.yIncrement;
        if (!rapid(level) || !rapid(c.rLevel))
            return false;
        switch (c.type) {
        case 81:
        case 82:
            if (!cut(c.zBottom))
                return false;
            if (c.type == 82 && !head.tool().Dwell(c.dwellMs))
                return false;
            break;
        case 83:
            if (!peckSeries())
                return false;
            break;
        default: { // 85, 86, 89: boring
            if (!cut(c.zBottom))
                return false;
            if (c.type == 86 && head.tool().GetSpindle().isOn()) {
                if (!head.WaitUntilIdle() || !head.tool().TurnSpindle(false))
                    return false;
                stopped = true;
            }
            if (c.type == 89 && !head.tool().Dwell(c.dwellMs))
                return false;
            if ((c.type == 85 || c.type == 89) && !rapid(c.rLevel, c.feed))
                return false;
            break;
        }
        }
        if (!rapid(returnLevel))
            return false;
        if (stopped && !head.tool().TurnSpindle(true))
            return false;
        level = returnLevel;
        return true;
    };

    // Holes drilled in place repeat exactly after the first; holes side by side nearly so, as
    // long as they stay on one side of the travel limits in x and y: those inside are drilled,
    // those beyond are cut off. Each stretch of holes on one side goes through the replay on
    // its own; the last hole is drilled where it belongs.
    if (c.repeatCount == 0)
        return true;
    constexpr std::int64_t kMovesBeforeReplay = 300'000;
    const std::int64_t movesPerHole =
        6 + 3 * std::min(pecks, 3 * settled + 3 * kSettledPecks + c.peckClearance / qStep);
    const std::uint64_t mostRun =
        StepByStep ? c.repeatCount
                   : static_cast<std::uint64_t>(std::max<std::int64_t>(3, kMovesBeforeReplay / movesPerHole));
    const Axis6 lo = head.GetLowerLimit();
    const Axis6 hi = head.GetUpperLimit();
    // Whether hole n after the current one lies within the travel in x and y.
    auto insideAfter = [&](std::int64_t n) {
        const std::int64_t hx = x + n * c.xIncrement + origin[kAxisX];
        const std::int64_t hy = y + n * c.yIncrement + origin[kAxisY];
        return hx >= lo[kAxisX] && hx <= hi[kAxisX] && hy >= lo[kAxisY] && hy <= hi[kAxisY];
    };
    const std::int64_t before = static_cast<std::int64_t>(c.repeatCount) - 1;
    for (std::int64_t done = 0; done < before;) {
        const bool side = insideAfter(1);
        std::int64_t stretch = 1;
        while (done + stretch < before && insideAfter(stretch + 1) == side)
            ++stretch;
        std::uint64_t replayed = 0;
        if (!RunRepeatedMotion(static_cast<std::uint64_t>(stretch), mostRun, hole, &replayed))
            return false;
        x += static_cast<std::int64_t>(replayed) * c.xIncrement;
        y += static_cast<std::int64_t>(replayed) * c.yIncrement;
        done += stretch;
    }
    if (!hole())
        return false;
    return true;
}

} // namespace predict
