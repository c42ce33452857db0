// The one tool of the simulated machine: turns tool-tip targets into motor moves, waits for
// the end of motion, dwells, and switches the spindle with a small stack of saved states for
// pause and resume.
#pragma once

#include "predict/Axis6.h"

#include <cstdint>

namespace predict {

class CPredictMotorDriver6D;
class CPredictSpindleDriver;

class CPredictTool {
public:
    static constexpr int kMaxDepth = 8;

    CPredictTool(CPredictMotorDriver6D& motor, CPredictSpindleDriver& spindle);

    /// Motion or a spindle speed change is still going on.
    bool IsBusy() const;
    bool PushState();
    /// Restores the saved state, moves up to `zMachine` and pops the state.
    bool ResumeAtZ(std::int32_t zMachine, std::int32_t speed);
    bool AbortToBaseState();
    void Attach(bool) { }
    bool ResetOffsets();
    bool Initialize();
    void Shutdown();
    bool RestoreState();
    bool PopState();
    CPredictMotorDriver6D& GetMotorDriver() { return *motor_; }
    CPredictSpindleDriver& GetSpindle() { return *spindle_; }

    void GetTipPosition(Axis6& out) const;
    bool WaitUntilIdle();
    bool MoveIndependent(const Axis6& tipTarget, std::int32_t speed);
    bool MoveInterpolated(const Axis6& tipTarget, std::int32_t speed);
    /// Waits for the end of motion, then for more than `ms` simulated milliseconds.
    bool Dwell(std::int32_t ms);
    bool WaitSpindleSettled();
    bool EnableSpindle(bool on);
    bool TurnSpindle(bool on);

    Axis6 offsets;
    std::int32_t length = 0; ///< micrometres

private:
    bool WaitWhileQueueFull();

    CPredictMotorDriver6D* motor_;
    CPredictSpindleDriver* spindle_;
};

} // namespace predict
