// Straight move of an NC block.
#include "predict/interp/CLineObj.h"

#include "predict/CMovingHead.h"
#include "predict/interp/CModelingQueue.h"

namespace predict {

// Turns an origin-relative line into a feed or rapid move; if start and target agree in X and Y,
// the head's values at run time replace the queued ones.
bool CLineObj::Execute(CModelingQueue& queue, CMovingHead& head)
{
    Axis6 t = target;
    if (start[kAxisX] == target[kAxisX] && start[kAxisY] == target[kAxisY]) {
        const Axis6 now = head.position() - queue.origin();
        t[kAxisX] = now[kAxisX];
        t[kAxisY] = now[kAxisY];
    }
    const Axis6 absolute = t + queue.origin();
    return cutting != 0 ? head.MoveFeed(absolute, speed) : head.MoveRapid(absolute, speed);
}

} // namespace predict
