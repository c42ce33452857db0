// Panel positioning move.
#include "predict/interp/CJumpToOriginObj.h"

#include "predict/CMovingHead.h"
#include "predict/interp/CModelingQueue.h"

namespace predict {

// Runs one positioning move to an origin-relative target: with zOnly it waits for idle and changes
// Z alone, from the actual position; otherwise it travels with Z at the machine's upper limit.
bool CJumpToOriginObj::Execute(CModelingQueue& queue, CMovingHead& head)
{
    const Axis6 absolute = target + queue.origin();
    if (zOnly != 0) {
        if (!head.WaitUntilIdle())
            return false;
        Axis6 p = head.GetActualPosition();
        head.SyncCommandedPosition();
        p[kAxisZ] = absolute[kAxisZ];
        return head.MoveRapid(p, speed);
    }
    Axis6 p = absolute;
    p[kAxisZ] = head.GetMachineUpperLimit()[kAxisZ];
    return head.MoveClamped(p, speed);
}

} // namespace predict
