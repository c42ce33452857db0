// One step of an NC block, queued while the block is read and executed after it.
#pragma once

namespace predict {

class CModelingQueue;
class CMovingHead;

class IModelingObj {
public:
    enum Kind {
        kLine = 0,
        kArc = 1,
        kTurnSpindle = 2,
        kSpindleSpeed = 3,
        kDwell = 4,
        kSpeed3d = 5,
        kOrigin = 6,
        kPause = 7,
        kEnableSpindle = 8,
        kJumpToOrigin = 9,
        kSelectTool = 10,
        kFixedCycle = 11,
    };

    virtual int GetKind() const = 0;
    /// Performs the step on the head; false stops the rest of the block.
    virtual bool Execute(CModelingQueue& queue, CMovingHead& head) = 0;

protected:
    ~IModelingObj() = default;
};

} // namespace predict
