// Drilling and boring cycles.
#include "predict/interp/CFixedCycleObj.h"

#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/CModelingQueue.h"

#include <cstdlib>

namespace predict {

bool CFixedCycleObj::Execute(CModelingQueue& queue, CMovingHead& head)
{
    const CycleRecord& c = cycle;
    switch (c.type) {
    case 81: case 82: case 83: case 85: case 86: case 89: break;
    default: return false;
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
    for (int hole = 0; hole < c.repeatCount; ++hole) {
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
        case 83: {
            const std::int64_t depth = std::llabs(static_cast<std::int64_t>(c.zBottom) - c.rLevel);
            const std::int64_t q = std::llabs(static_cast<std::int64_t>(c.peckDepth));
            std::int64_t pecks = depth / q;
            if (pecks > 0 && depth % q == 0)
                pecks -= 1;
            const std::int64_t dir = c.zBottom < c.rLevel ? -1 : 1;
            std::int64_t bottom = c.rLevel;
            for (std::int64_t i = 0; i < pecks; ++i) {
                bottom += dir * q;
                if (!cut(static_cast<std::int32_t>(bottom)) || !rapid(c.rLevel) ||
                    !rapid(static_cast<std::int32_t>(bottom - dir * c.peckClearance)))
                    return false;
            }
            if (!cut(c.zBottom))
                return false;
            break;
        }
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
    }
    return true;
}

} // namespace predict
