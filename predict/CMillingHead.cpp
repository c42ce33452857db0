// Milling head of the simulated machine.
#include "predict/CMillingHead.h"

#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"

namespace predict {

CMillingHead::CMillingHead(CPredictToolStocker& stocker, CMovingAligner& aligner) : CMovingHead(stocker, aligner)
{
    Axis6 offset;
    offset[kAxisZ] = kHeadOffsetZ;
    headOffset = ScaleVector(offset, machineNumerators, machineDenominators);
}

void CMillingHead::ApplyToolOffset()
{
    Axis6 length;
    length[kAxisZ] = tool().length;
    toolOffset = aligner_->Unscale(length);
}

bool CMillingHead::StopSpindle()
{
    if (!tool().GetSpindle().isOn())
        return true;
    if (!WaitUntilIdle())
        return false;
    return tool().TurnSpindle(false);
}

bool CMillingHead::RetractAndStopSpindle()
{
    if (!RetractZ())
        return false;
    return StopSpindle();
}

bool CMillingHead::RetractWaitAndStopSpindle()
{
    if (!RetractZ() || !WaitUntilIdle())
        return false;
    return StopSpindle();
}

} // namespace predict
