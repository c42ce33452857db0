// The queue that an NC block's modeling objects wait in until the block has been read; then
// they run in order against the head. Objects come from fixed pools, so a block allocates
// nothing; a block holds at most ten objects.
#pragma once

#include "predict/Axis6.h"
#include "predict/interp/CArcObj.h"
#include "predict/interp/CDwellObj.h"
#include "predict/interp/CEnableSpindleObj.h"
#include "predict/interp/CFixedCycleObj.h"
#include "predict/interp/CJumpToOriginObj.h"
#include "predict/interp/CLineObj.h"
#include "predict/interp/COriginObj.h"
#include "predict/interp/CPauseObj.h"
#include "predict/interp/CSelectToolObj.h"
#include "predict/interp/CSpeed3dObj.h"
#include "predict/interp/CSpindleSpeedObj.h"
#include "predict/interp/CTurnSpindleObj.h"

#include <array>
#include <cstdint>

namespace predict {

class CMovingHead;

class CModelingQueue {
public:
    static constexpr int kBankSize = 10;
    static constexpr int kBanks = 3;

    explicit CModelingQueue(CMovingHead& head);

    void Reset();
    /// The head's commanded position relative to the queue's origin.
    Axis6 GetPosition() const;
    const Axis6& origin() const { return origin_; }
    void SetOrigin(const Axis6& origin) { origin_ = origin; }
    bool failed() const { return failed_; }
    CycleRecord& cycle() { return cycleObj_.cycle; }
    void ResetCycle() { cycleObj_.Reset(); }

    bool PushRapid(const Axis6& target, bool corner = false);
    bool PushFeed(const Axis6& target, std::int32_t speed, bool corner = false);
    bool PushArc(const Axis6& target, const Axis6& centre, bool counterClockwise, std::int32_t speed, int plane,
                 std::int32_t travel);
    bool PushTurnSpindle(bool on);
    bool PushPause();
    bool PushDwell(std::int32_t ms);
    bool PushOrigin(const Axis6& origin);
    bool PushSelectTool(int number);
    bool PushCycle(const CycleRecord& record);
    bool PushSpeed(std::int32_t feedMmPerMin);
    bool PushSpindleSpeed(std::int32_t rpm);
    bool PushEnableSpindle(bool enable);
    bool PushJump(const Axis6& target, std::int32_t speed);
    bool PushCheckedZJump(const Axis6& target, std::int32_t speed);

    /// Runs the queued objects in order; false when one of them failed (the rest are dropped).
    bool RunQueue();

private:
    template <class T> struct Pool {
        std::array<T, kBankSize> objects;
        int next = 0;
        T& take()
        {
            T& o = objects[static_cast<std::size_t>(next)];
            next = (next + 1) % kBankSize;
            return o;
        }
    };

    bool Push(IModelingObj& object);

    CMovingHead* head_;
    IModelingObj* bank_[kBankSize] = {};
    int count_ = 0;
    int banksInUse_ = 1;
    Pool<CLineObj> lines_;
    Pool<CArcObj> arcs_;
    Pool<CTurnSpindleObj> turns_;
    Pool<CSpindleSpeedObj> spindleSpeeds_;
    Pool<CDwellObj> dwells_;
    Pool<CSpeed3dObj> speeds_;
    Pool<COriginObj> origins_;
    Pool<CPauseObj> pauses_;
    Pool<CEnableSpindleObj> enables_;
    Pool<CJumpToOriginObj> jumps_;
    Pool<CSelectToolObj> tools_;
    CFixedCycleObj cycleObj_;
    Axis6 origin_;
    bool failed_ = false;
    Axis6 lastTarget_;
};

} // namespace predict
