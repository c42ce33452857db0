// Tool moves, waits and spindle switching on the simulated clock.
#include "predict/CPredictTool.h"

#include "predict/CPredictMotorDriver6D.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/SimClock.h"

namespace predict {

// Converts tool-tip targets to motor positions by adding offsets, and waits by running passes of
// the simulated clock until the motor or spindle is done. A failed wait returns false, and callers
// pass that up without doing their remaining steps. The spindle's state word holds the current
// flags in its low four bits and the saved levels above them.
CPredictTool::CPredictTool(CPredictMotorDriver6D& motor, CPredictSpindleDriver& spindle) :
    motor_(&motor), spindle_(&spindle)
{
}

bool CPredictTool::IsBusy() const
{
    return motor_->IsMoving() || spindle_->IsChangingSpeed();
}

void CPredictTool::GetTipPosition(Axis6& out) const
{
    Axis6 p;
    motor_->GetPosition(p);
    out = p - offsets;
}

bool CPredictTool::WaitWhileQueueFull()
{
    // At least one pass runs before each move, even when the queue has room.
    do {
        if (!WaitPass())
            return false;
    } while (motor_->IsQueueFull());
    return true;
}

bool CPredictTool::MoveIndependent(const Axis6& target, std::int32_t speed)
{
    if (!WaitWhileQueueFull())
        return false;
    return motor_->MoveIndependent(target + offsets, speed);
}

bool CPredictTool::MoveInterpolated(const Axis6& target, std::int32_t speed)
{
    if (!WaitWhileQueueFull())
        return false;
    return motor_->MoveInterpolated(target + offsets, speed);
}

bool CPredictTool::WaitUntilIdle()
{
    while (motor_->IsMoving()) {
        if (!WaitPasses(kNoDeadline))
            return false;
    }
    return true;
}

bool CPredictTool::Dwell(std::int32_t ms)
{
    if (!WaitUntilIdle())
        return false;
    const std::uint64_t t0 = SimClockMs;
    // A negative time counts as 0; cast directly, it would become an enormous wait.
    const std::uint64_t n = ms < 0 ? 0u : static_cast<std::uint64_t>(ms);
    // The comparison is strict, so a dwell of 0 still lasts until the clock has advanced by 1 ms.
    // The deadline t0 + n + 1 is the first time that ends the loop.
    while (!(SimClockMs - t0 > n)) {
        if (!WaitPasses(t0 + n + 1))
            return false;
    }
    return true;
}

bool CPredictTool::WaitSpindleSettled()
{
    while (spindle_->IsChangingSpeed()) {
        if (!WaitPasses(kNoDeadline))
            return false;
    }
    return true;
}

bool CPredictTool::Initialize()
{
    if (!motor_->Initialize())
        return false;
    return spindle_->Enable();
}

void CPredictTool::Shutdown()
{
    spindle_->Disable();
}

bool CPredictTool::ResetOffsets()
{
    offsets = Axis6{};
    length = 0;
    return true;
}

bool CPredictTool::PushState()
{
    CSpindleDriver& s = *spindle_;
    if (s.depth <= kMaxDepth - 1) {
        s.depth += 1;
        // Copies the current flags one level up and leaves them in force: 0x3 becomes 0x33. The
        // speed has no such stack, just the single savedSpeed.
        s.state = (s.state & 0xF) | (s.state << 4);
        s.savedSpeed = s.setSpeed;
    }
    return true;
}

bool CPredictTool::PopState()
{
    CSpindleDriver& s = *spindle_;
    if (s.depth > 0) {
        s.state >>= 4;
        s.depth -= 1;
    }
    return true;
}

bool CPredictTool::RestoreState()
{
    CSpindleDriver& s = *spindle_;
    if (s.depth > 0) {
        s.setSpeed = s.savedSpeed;
        // Replaces the low four bits with the saved ones above them: 0x32 becomes 0x33. The saved
        // level itself stays until PopState shifts it down.
        s.state = s.state ^ ((s.state ^ (s.state >> 4)) & 0xF);
        // The spindle is started again only if the restored flags have both kOn and kEnabled.
        if ((s.state & 3) == 3 && !s.SetSpindle(s.savedSpeed))
            return false;
    }
    if (spindle_->IsChangingSpeed())
        return WaitSpindleSettled();
    return true;
}

bool CPredictTool::AbortToBaseState()
{
    CSpindleDriver& s = *spindle_;
    if (s.depth > 0) {
        for (int i = 0; i < s.depth; ++i)
            s.state >>= 4;
        s.depth = 0;
    }
    // The base state may have been saved with the spindle on, so kOn is cleared after unwinding.
    // The ramp down is not awaited here.
    s.state &= ~CSpindleDriver::kOn;
    return s.SetSpindle(0);
}

bool CPredictTool::ResumeAtZ(std::int32_t z, std::int32_t speed)
{
    // The spindle is back at speed before the tool moves, and the level is popped only after the
    // move has ended.
    if (!RestoreState())
        return false;
    Axis6 p;
    motor_->GetPosition(p);
    p[kAxisZ] = z;
    // MoveIndependent adds the offsets again, so subtracting them here makes z a machine
    // coordinate.
    if (!MoveIndependent(p - offsets, speed))
        return false;
    if (!WaitUntilIdle())
        return false;
    return PopState();
}

bool CPredictTool::EnableSpindle(bool on)
{
    CSpindleDriver& s = *spindle_;
    if (on) {
        s.state |= CSpindleDriver::kEnabled;
        return true;
    }
    if (!WaitUntilIdle())
        return false;
    s.state &= ~(CSpindleDriver::kOn | CSpindleDriver::kEnabled);
    s.SetSpindle(0);
    return WaitSpindleSettled();
}

bool CPredictTool::TurnSpindle(bool on)
{
    CSpindleDriver& s = *spindle_;
    if (on == s.isOn())
        return true;
    // Motion already queued finishes before the spindle changes speed.
    if (!WaitUntilIdle())
        return false;
    std::int32_t speed = 0;
    if (on) {
        if (!s.isEnabled())
            return false;
        speed = s.setSpeed;
    }
    if (!s.SetSpindle(speed))
        return false;
    return WaitSpindleSettled();
}

} // namespace predict
