// Tool changer of the simulated machine.
#include "predict/CPredictToolStocker.h"

#include "predict/CPredictMotorDriver6D.h"
#include "predict/CPredictTool.h"
#include "predict/SimClock.h"

#include <algorithm>

namespace predict {

// Models a tool change as a plain wait on the simulated clock, since each position hands out the
// same tool object. Initialize and Shutdown pass through to that tool.
CPredictToolStocker::CPredictToolStocker(CPredictTool& tool) : currentTool(&tool), tool_(&tool) { }

bool CPredictToolStocker::Initialize()
{
    if (!tool_->Initialize())
        return false;
    for (int i = 0; i < positions; ++i) {
        if (!GetTool(i)->ResetOffsets())
            return false;
    }
    tool_->Attach(true);
    return true;
}

void CPredictToolStocker::Shutdown()
{
    tool_->Shutdown();
}

bool CPredictToolStocker::WriteSettings(ReportOutput&)
{
    return true;
}

CPredictTool* CPredictToolStocker::GetTool(int) const
{
    return tool_;
}

CPredictTool* CPredictToolStocker::ChangeTool(int number)
{
    const std::uint64_t w = static_cast<std::uint64_t>(std::max(GetToolChangeTime(number), 0));
    const std::uint64_t t0 = SimClockMs;
    // With w = 50000 the loop ends once 50001 ms have passed, which is the deadline given to
    // WaitPasses. A failed wait returns null instead of the tool.
    while (!(SimClockMs - t0 > w)) {
        if (!WaitPasses(t0 + w + 1))
            return nullptr;
    }
    return tool_;
}

} // namespace predict
