// Queueing, look-ahead planning and execution of the simulated machine's moves.
#include "predict/CPredictMotorDriver6D.h"

#include "predict/MulDiv.h"
#include "predict/SimClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace predict {

CPredictMotorDriver6D& CPredictMotorDriver6D::Instance()
{
    static CPredictMotorDriver6D driver;
    return driver;
}

CPredictMotorDriver6D::CPredictMotorDriver6D()
{
    Initialize();
}

bool CPredictMotorDriver6D::Initialize()
{
    moving_ = false;
    position_ = Axis6{};
    for (int i = 0; i < kRingSize; ++i) {
        ring_[i] = MotionSegment{};
        ring_[i].next = &ring_[(i + 1) % kRingSize];
        ring_[i].previous = &ring_[(i + kRingSize - 1) % kRingSize];
    }
    read_ = write_ = ring_;
    for (int i = 0; i < 4; ++i)
        axisLimit_[i] = static_cast<std::int32_t>(constants_->axisLimit[i]);
    speed_.cornerFactor = constants_->cornerFactor;
    speed_.minimumSpeed = static_cast<std::uint16_t>(constants_->minimumSpeed);
    speed_.maximumSpeed = static_cast<std::uint16_t>(constants_->maximumSpeed);
    speed_.motionFlag = false;
    speed_.currentSpeedMmPerS = 0.0f;
    idleCalls_ = 0;
    return true;
}

bool CPredictMotorDriver6D::IsMovingAtFeed() const
{
    return moving_ && (read_->flags & MotionSegment::kPositioning) == 0;
}

bool CPredictMotorDriver6D::MoveIndependent(const Axis6& target, std::int32_t speed)
{
    QueueMove(target, speed, /*positioning=*/true);
    return true;
}

bool CPredictMotorDriver6D::MoveInterpolated(const Axis6& target, std::int32_t speed)
{
    QueueMove(target, speed, /*positioning=*/false);
    return true;
}

void CPredictMotorDriver6D::QueueMove(const Axis6& target, std::int32_t speed, bool positioning)
{
    const Travel6 delta = TravelBetween(position_, target);
    if (delta == Travel6{})
        return;
    while (IsQueueFull())
        Tick();
    const std::int32_t stopMs = static_cast<std::int32_t>(constants_->stopTime * 1000.0f + 0.5f);
    AddSegment(write_, position_, delta, speed, positioning, /*euclidean=*/!positioning, stopMs);
    if (!speed_.motionFlag) {
        speed_.StartMotion();
        moving_ = true;
    }
    write_ = write_->next;
    position_ = target;
}

void CPredictMotorDriver6D::AddSegment(MotionSegment* seg, const Axis6& start, const Travel6& delta, std::int32_t speed,
                                       bool positioning, bool euclidean, std::int32_t stopTimeMs)
{
    seg->flags = static_cast<std::uint8_t>((positioning ? MotionSegment::kPositioning : 0) |
                                           (euclidean ? MotionSegment::kEuclidean : 0) | MotionSegment::kCornerCheck);
    // Speeds travel as unsigned 16-bit values per minute: -1 (0xFFFF) is "the maximum". A
    // larger value saturates instead of wrapping round to some slow speed.
    std::uint16_t commanded;
    if (speed < 0 || speed > 0xFFFF)
        commanded = 0xFFFF;
    else
        commanded = static_cast<std::uint16_t>(speed);
    seg->commandedSpeed = std::min(commanded, speed_.maximumSpeed);
    SetSegmentGeometry(seg, start, delta);
    if (!euclidean) {
        std::int64_t longest = 0;
        for (int i = 0; i < 6; ++i)
            longest = std::max(longest, std::abs(delta[i]));
        seg->length = longest;
    }
    seg->cornerSpeed = 0;
    MotionSegment* prev = seg->previous;
    if (prev->isQueued()) {
        float c = 0.0f;
        for (int i = 0; i < 6; ++i)
            c += seg->unit[i] * prev->unit[i];
        seg->cornerSpeed = speed_.GetCornerSpeed(c);
    }
    seg->flags |= MotionSegment::kQueued;
    PlanLookAhead(seg);
    seg->extraTime = 0;
    if (seg->cornerSpeed == 0 && prev->extraTime == 0)
        prev->extraTime = stopTimeMs;
}

void CPredictMotorDriver6D::SetSegmentGeometry(MotionSegment* seg, const Axis6& start, const Travel6& delta)
{
    seg->start = start;
    seg->delta = delta;
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i) {
        const float d = static_cast<float>(delta[i]);
        sum += d * d;
    }
    const float n = std::sqrt(sum);
    for (int i = 0; i < 6; ++i)
        seg->unit[i] = static_cast<float>(delta[i]) / n;
    seg->length = static_cast<std::int64_t>(n + 0.5f);
    seg->exitBrakingDistance = 0;
}

void CPredictMotorDriver6D::PlanLookAhead(MotionSegment* newest)
{
    // The newest segment's own speed: the commanded speed, lowered so that no limited axis
    // (Z, A and the spare axes) exceeds its limit, clamped to the machine's range.
    {
        MotionSegment* p = newest;
        std::int32_t v = p->commandedSpeed;
        for (int k = 0; k < 4; ++k) {
            const std::int32_t limit = axisLimit_[k];
            const std::int64_t d = p->delta[k + 2];
            if (limit <= 0 || d == 0 || p->length == 0)
                continue;
            // |d| <= length, so the axis's speed is at most v.
            const std::int32_t w = static_cast<std::int32_t>(std::abs(MulDiv64(v, d, p->length)));
            if (w > limit)
                v = MulDiv(v, limit, w);
        }
        const std::uint16_t b =
            static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, speed_.minimumSpeed, speed_.maximumSpeed));
        p->plannedSpeed = speed_.ToMillimetresPerSecond(b);
        p->entrySpeed = std::min(b, p->cornerSpeed);
        p->entryBrakingDistance = p->entrySpeed == 0 ? 0 : speed_.GetBrakingDistance(p->entrySpeed);
    }
    // Backward pass: each segment's exit speed is limited by the distance the following
    // queued segments give it to brake to a stop. A segment's own speeds never change once
    // queued, so where the incoming braking distance equals the one stored by an earlier
    // pass, everything further back is unchanged too and the pass can stop.
    std::int32_t x = 0;
    MotionSegment* p = newest;
    do {
        if (p != newest && p->exitBrakingDistance == static_cast<std::uint16_t>(x))
            break;
        p->exitBrakingDistance = static_cast<std::uint16_t>(x);
        if (p->entrySpeed == 0)
            x = 0;
        else
            x = static_cast<std::int32_t>(
                std::min<std::int64_t>(p->entryBrakingDistance, static_cast<std::int64_t>(x) + p->length));
        p = p->previous;
    } while (p->isQueued() && p != newest);
}

void CPredictMotorDriver6D::Tick()
{
    if (!IsQueueFull()) {
        if (++idleCalls_ < kIdleCallsPerStep)
            return;
    }
    if (speed_.motionFlag) {
        std::uint64_t elapsed = 0;
        read_ = speed_.PlanSegmentTime(read_, elapsed);
        SimClockMs += elapsed;
    } else {
        SimClockMs += 1;
        moving_ = false;
    }
    idleCalls_ = 0;
}

void CPredictMotorDriver6D::SkipIdlePasses(std::uint64_t until)
{
    if (speed_.motionFlag) {
        // Until the 64th idle call nothing happens but the count: no timer is due and the
        // clock stands still.
        idleCalls_ = kIdleCallsPerStep - 1;
        Tick();
        return;
    }
    // Standstill: each millisecond is 64 passes that only count. Go straight to the first
    // clock value at which something a loop can see may change.
    const std::uint64_t now = SimClockMs;
    std::uint64_t next = std::min(until, NextBusyTimerDue());
    if (moving_)
        next = now + 1;
    // A wait that nothing ends (only a cancel) still looks at the cancel request now and then.
    constexpr std::uint64_t kLongestStride = 3'600'000;
    next = std::clamp(next, now + 1, now + kLongestStride);
    PassQuietTimers(next - 1);
    SimClockMs = next;
    moving_ = false;
    idleCalls_ = 0;
}

void CPredictMotorDriver6D::TakeSnapshot(Snapshot& out) const
{
    const MotionSegment* p = read_;
    for (int i = 0; i < kRingSize; ++i, p = p->next) {
        out.ring[i] = *p;
        out.ring[i].previous = out.ring[i].next = nullptr;
        if (p == write_)
            out.writeOffset = i;
    }
    out.moving = moving_;
    out.position = position_;
    out.idleCalls = idleCalls_;
    out.motionFlag = speed_.motionFlag;
    out.currentSpeed = speed_.currentSpeedMmPerS;
}

bool CPredictMotorDriver6D::Snapshot::operator==(const Snapshot& o) const
{
    for (int i = 0; i < kRingSize; ++i) {
        const MotionSegment& a = ring[i];
        const MotionSegment& b = o.ring[i];
        if (!(a.start == b.start && a.delta == b.delta && a.length == b.length &&
              a.exitBrakingDistance == b.exitBrakingDistance && a.commandedSpeed == b.commandedSpeed &&
              a.cornerSpeed == b.cornerSpeed && a.flags == b.flags && a.plannedSpeed == b.plannedSpeed &&
              a.extraTime == b.extraTime && a.entrySpeed == b.entrySpeed &&
              a.entryBrakingDistance == b.entryBrakingDistance))
            return false;
        for (int k = 0; k < 6; ++k) {
            if (a.unit[k] != b.unit[k]) // EXACT: a replay needs bit-equal inputs
                return false;
        }
    }
    return writeOffset == o.writeOffset && moving == o.moving && position == o.position && idleCalls == o.idleCalls &&
           motionFlag == o.motionFlag && currentSpeed == o.currentSpeed; // EXACT: as above
}

void Tick()
{
    CPredictMotorDriver6D::Instance().Tick();
}

} // namespace predict

namespace predict {

bool WaitPass()
{
    RunTimers();
    if (IsCancelRequested())
        return false;
    Tick();
    return true;
}

bool WaitPasses(std::uint64_t until)
{
    CPredictMotorDriver6D& driver = CPredictMotorDriver6D::Instance();
    if (StepByStep || driver.IsQueueFull() || AnyTimerDue())
        return WaitPass();
    if (IsCancelRequested())
        return false;
    driver.SkipIdlePasses(until);
    return true;
}

} // namespace predict
