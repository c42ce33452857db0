// Six-axis motor driver of the simulated Cedar machine: a ring of 16 queued moves with a
// look-ahead that plans the speed at every junction, executed by Tick on the simulated clock.
#pragma once

#include "predict/Axis6.h"
#include "predict/CPredictMotorSpeed.h"
#include "predict/MotionConstants.h"
#include "predict/MotionSegment.h"

#include <cstdint>

namespace predict {

/// The operations of the motor interface that have behaviour in the predictor.
class IMotorDriver6D {
public:
    virtual bool IsMoving() const = 0;
    virtual bool IsMovingAtFeed() const = 0;
    virtual bool IsQueueFull() const = 0;
    virtual void GetPosition(Axis6& out) const = 0;
    virtual void SetDistanceCorrection(const Axis6& numerators, const Axis6& denominators) = 0;
    /// Queues a positioning move to `target` at `speed` per minute (-1: the maximum).
    virtual bool MoveIndependent(const Axis6& target, std::int32_t speed) = 0;
    /// Queues an interpolated (cutting) move to `target` at `speed` per minute.
    virtual bool MoveInterpolated(const Axis6& target, std::int32_t speed) = 0;
    virtual void GetZeroVector(Axis6& out) const = 0;
    virtual bool Initialize() = 0;

protected:
    ~IMotorDriver6D() = default;
};

class CPredictMotorDriver6D final : public IMotorDriver6D {
public:
    static constexpr int kRingSize = 16;
    static constexpr int kIdleCallsPerStep = 64;

    /// The one driver of the process, created on first use.
    static CPredictMotorDriver6D& Instance();

    CPredictMotorDriver6D();

    bool IsMoving() const override { return moving_; }
    bool IsMovingAtFeed() const override;
    bool IsQueueFull() const override { return write_->isQueued(); }
    void GetPosition(Axis6& out) const override { out = position_; }
    void SetDistanceCorrection(const Axis6&, const Axis6&) override { }
    bool MoveIndependent(const Axis6& target, std::int32_t speed) override;
    bool MoveInterpolated(const Axis6& target, std::int32_t speed) override;
    void GetZeroVector(Axis6& out) const override { out = Axis6{}; }
    bool Initialize() override;

    /// One step of the clock (see Tick below).
    void Tick();
    /// Stands for the passes of a wait loop, from now up to the next one that changes what the
    /// loop can see: a segment executed, the moving flag cleared, a timer that is not quiet
    /// falling due, or the clock reaching `until`. The caller has made sure that the queue is
    /// not full and that no timer is due.
    void SkipIdlePasses(std::uint64_t until);

    /// The motion state apart from the clock: two equal snapshots taken at the starts of two
    /// identical stretches of moves mean that the second stretch replays the first exactly.
    struct Snapshot {
        MotionSegment ring[kRingSize];
        int writeOffset = 0;
        bool moving = false;
        Axis6 position;
        int idleCalls = 0;
        bool motionFlag = false;
        float currentSpeed = 0.0f;
        bool operator==(const Snapshot& other) const;
    };
    void TakeSnapshot(Snapshot& out) const;

    const Axis6& position() const { return position_; }
    /// The segment queued last (for diagnostics and tests).
    const MotionSegment& lastQueued() const { return *write_->previous; }

private:
    void QueueMove(const Axis6& target, std::int32_t speed, bool positioning);
    void AddSegment(MotionSegment* seg, const Axis6& start, const Travel6& delta, std::int32_t speed, bool positioning,
                    bool euclidean, std::int32_t stopTimeMs);
    void SetSegmentGeometry(MotionSegment* seg, const Axis6& start, const Travel6& delta);
    void PlanLookAhead(MotionSegment* newest);

    const MotionConstants* constants_ = &kCedarMotion;
    MotionSegment ring_[kRingSize];
    MotionSegment* read_ = ring_;
    MotionSegment* write_ = ring_;
    CPredictMotorSpeed speed_;
    bool moving_ = false;
    Axis6 position_;
    std::int32_t axisLimit_[4] = {0, 0, 0, 0};
    int idleCalls_ = 0;
};

/// Advances the simulated clock: with a full queue, or on every 64th call in a row with a
/// partial one, executes one queued segment (or one millisecond of standstill).
void Tick();

} // namespace predict

namespace predict {

/// One pass of every wait loop of the machine: due timers, the cancel request, one clock step.
/// False when the run is to be cancelled.
bool WaitPass();

/// One pass, or a run of passes that a wait loop could not tell apart from one another except
/// by the clock, ending no later than the clock reaching `until` (a wait that ends at a given
/// time passes it; the others pass kNoDeadline). A loop that calls this instead of WaitPass
/// sees the same states at the same clock values, without the 64 passes per millisecond of
/// standstill. False when the run is to be cancelled.
[[nodiscard]] bool WaitPasses(std::uint64_t until);

} // namespace predict
