// Queue of an NC block's modeling objects.
#include "predict/interp/CModelingQueue.h"

#include "predict/CMovingHead.h"

namespace predict {

// Collects pointers to a block's objects in bank_ and runs them in push order against the head.
// Push methods test for a free slot before they take an object from its pool, so a full bank
// returns false and leaves pools and origin as they were. Positions are relative to origin_, which
// PushOrigin replaces at push time, while a queued line or jump adds the origin when it runs.
// RunQueue empties the bank after success and failure alike.
CModelingQueue::CModelingQueue(CMovingHead& head) : head_(&head)
{
    cycleObj_.Reset();
}

// Keeps origin_ and the pools' positions; a caller that wants another origin sets it separately.
void CModelingQueue::Reset()
{
    count_ = 0;
    banksInUse_ = 1;
    failed_ = false;
    cycleObj_.Reset();
    lastTarget_ = GetPosition();
}

Axis6 CModelingQueue::GetPosition() const
{
    return head_->position() - origin_;
}

bool CModelingQueue::Push(IModelingObj& object)
{
    if (count_ >= kBankSize)
        return false;
    // The bank holds a bare pointer. A pool has as many objects as the bank has slots, so its ring
    // cannot hand out an object that is still queued.
    bank_[count_++] = &object;
    return true;
}

bool CModelingQueue::PushRapid(const Axis6& target, bool corner)
{
    if (count_ >= kBankSize)
        return false;
    CLineObj& o = lines_.take();
    // This is the head's position at push time. Earlier objects of the block have not run yet, so
    // two moves in a row get the same start.
    o.start = GetPosition();
    o.target = target;
    o.speed = -1;
    o.cutting = 0;
    o.corner = corner ? 1 : 0;
    lastTarget_ = target;
    return Push(o);
}

bool CModelingQueue::PushFeed(const Axis6& target, std::int32_t speed, bool corner)
{
    if (count_ >= kBankSize)
        return false;
    CLineObj& o = lines_.take();
    o.start = GetPosition();
    o.target = target;
    o.speed = speed;
    o.cutting = 1;
    o.corner = corner ? 1 : 0;
    lastTarget_ = target;
    return Push(o);
}

bool CModelingQueue::PushArc(const Axis6& target, const Axis6& centre, bool ccw, std::int32_t speed, int plane,
                             std::int32_t travel)
{
    if (count_ >= kBankSize)
        return false;
    CArcObj& o = arcs_.take();
    o.start = GetPosition();
    o.target = target;
    o.centre = centre;
    o.counterClockwise = ccw ? 1 : 0;
    o.speed = speed;
    o.plane = plane;
    o.travel = travel;
    lastTarget_ = target;
    return Push(o);
}

bool CModelingQueue::PushTurnSpindle(bool on)
{
    if (count_ >= kBankSize)
        return false;
    CTurnSpindleObj& o = turns_.take();
    o.on = on ? 1 : 0;
    return Push(o);
}

bool CModelingQueue::PushPause()
{
    if (count_ >= kBankSize)
        return false;
    return Push(pauses_.take());
}

bool CModelingQueue::PushDwell(std::int32_t ms)
{
    if (count_ >= kBankSize)
        return false;
    CDwellObj& o = dwells_.take();
    o.ms = ms;
    return Push(o);
}

bool CModelingQueue::PushOrigin(const Axis6& origin)
{
    if (count_ >= kBankSize)
        return false;
    COriginObj& o = origins_.take();
    o.origin = origin;
    // Takes effect now, so start points pushed later in the block are relative to the new origin.
    origin_ = origin;
    return Push(o);
}

bool CModelingQueue::PushSelectTool(int number)
{
    if (count_ >= kBankSize)
        return false;
    CSelectToolObj& o = tools_.take();
    o.number = number;
    return Push(o);
}

bool CModelingQueue::PushCycle(const CycleRecord& record)
{
    if (count_ >= kBankSize)
        return false;
    // There is one cycle object and no pool: the record outlives the run, and cycle() offers it to
    // the next cycle block as its defaults.
    cycleObj_.cycle = record;
    lastTarget_ = GetPosition();
    return Push(cycleObj_);
}

bool CModelingQueue::PushSpeed(std::int32_t feed)
{
    if (count_ >= kBankSize)
        return false;
    CSpeed3dObj& o = speeds_.take();
    o.feedMmPerMin = feed;
    return Push(o);
}

bool CModelingQueue::PushSpindleSpeed(std::int32_t rpm)
{
    if (count_ >= kBankSize)
        return false;
    CSpindleSpeedObj& o = spindleSpeeds_.take();
    o.rpm = rpm;
    return Push(o);
}

bool CModelingQueue::PushEnableSpindle(bool enable)
{
    if (count_ >= kBankSize)
        return false;
    CEnableSpindleObj& o = enables_.take();
    o.enable = enable ? 1 : 0;
    return Push(o);
}

bool CModelingQueue::PushJump(const Axis6& target, std::int32_t speed)
{
    if (count_ >= kBankSize)
        return false;
    CJumpToOriginObj& o = jumps_.take();
    o.target = target;
    o.speed = speed;
    o.zOnly = 0;
    return Push(o);
}

bool CModelingQueue::PushCheckedZJump(const Axis6& target, std::int32_t speed)
{
    if (count_ >= kBankSize)
        return false;
    CJumpToOriginObj& o = jumps_.take();
    o.target = target;
    o.speed = speed;
    // Makes the object wait for the head to stop and then move Z alone.
    o.zOnly = 1;
    return Push(o);
}

bool CModelingQueue::RunQueue()
{
    failed_ = false;
    bool ok = true;
    for (int i = 0; i < count_; ++i) {
        if (!bank_[i]->Execute(*this, *head_)) {
            ok = false;
            break;
        }
    }
    count_ = 0;
    failed_ = !ok;
    return ok;
}

} // namespace predict
