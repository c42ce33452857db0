// What the machines that take command data as a plain stream share (the Willow, the Aspen-A and
// the Hawthorn): a send that waits out a pause, streams the data and follows the machine until it
// works on it, stops seen during a send, the job cancel, and the wait while the axes move.
#pragma once

#include "app/machines/CTAVMachine.h"

#include <atomic>
#include <cstdint>

class CStreamingMachine : public CTAVMachine {
public:
    /// Waits until the machine is not paused, streams the bytes and follows the machine until it
    /// reports busy. A stop seen meanwhile sends the stop-job request: its result. 0 on an
    /// error or an unreadable status.
    int SendBytes(const void* data, int length) override;
    int SendText(const char* text) override;
    /// Asks a running send to stop; when none takes the request within 500 ms, sends the
    /// stop-job request itself. Then waits until the machine is ready.
    int CancelJob() override;

    /// The position in machine units; with mode 1 measured from the user origin.
    int GetPosition(int mode, int* x, int* y, int* z, int* a) override;
    /// x = 0, the model's view y, z = 0, a unchanged.
    int MoveToView(int speed) override;
    /// Back to the user origin for the axis bits given, the tool lifted first; holds the job
    /// mutex for the whole run.
    int MoveToOrigin(int axes, int ignored, int speed) override;
    int MoveTo(int mode, int speed, int x, int y, int z, int a) override;
    int StopMotion() override;
    /// A negative distance moves 40000 units and returns without waiting (see StopJog).
    int Jog(int direction, int distance, int speed) override;
    int StopJog() override { return StopMotion(); }
    /// Makes the current position the user origin for the axis bits 1, 2, 4, 8.
    int SetOrigin(int axes, int ignored) override;

protected:
    /// The model's motion requests: four values each (x, y, z, a).
    virtual bool ReadPositionValues(std::int32_t* values) = 0;
    virtual bool ReadOriginValues(std::int32_t* values) = 0;
    virtual bool WriteOriginValues(const std::int32_t* values) = 0;
    virtual bool MoveAxesTo(const std::int32_t* values, int speed) = 0;
    virtual bool StopAxesRequest() = 0;
    /// The y of the view position.
    [[nodiscard]] virtual std::int32_t ViewY() const = 0;

    /// All of the data to the machine; the write has completed when this returns.
    virtual bool WriteStream(const void* data, int length) = 0;
    /// The machine's stop-job request.
    virtual bool StopJobRequest() = 0;
    /// Whether the axes are moving in `status`.
    [[nodiscard]] virtual bool IsMovingStatus(int status) const = 0;
    /// Whether `status`, the last of a wait while moving, lets the motion count as done.
    [[nodiscard]] virtual bool MotionEndedWell(int status) const = 0;
    /// Reads the status until the axes stand; 0 on an error or an unreadable status.
    int WaitWhileMoving();
    /// One move, then the wait while moving.
    int MoveAndWait(const std::int32_t* target, int speed);

    std::atomic<int> m_bPaused{0};
    std::atomic<int> m_bStopRequested{0};
};
