// Sends, stops and motion waits of the stream-fed machines.
#include "app/machines/CStreamingMachine.h"

#include "app/machines/AxisMoves.h"

#include <cstring>

// Turns sends, stops and moves into a few device operations plus polling of the machine's status.
// Sending waits out a pause, writes the block and then waits until the machine reports busy; moves
// are started and then watched by WaitWhileMoving. SendBytes and CancelJob meet through
// m_bStopRequested, which the canceller sets and the sender clears when it acts on it. Positions
// and origins are arrays in the order x, y, z, a.
int CStreamingMachine::SendText(const char* text)
{
    return SendBytes(text, static_cast<int>(std::strlen(text)));
}

int CStreamingMachine::SendBytes(const void* data, int length)
{
    m_bStopRequested = 0;
    // The flag is cleared before the request goes out, which tells a waiting CancelJob that the
    // stop is being handled. A stop that was requested successfully counts as a successful send.
    auto stop = [this] {
        m_bStopRequested = 0;
        return StopJobRequest() ? 1 : 0;
    };
    // Wait until the machine is not paused.
    m_bPaused = 0;
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    // A stop or error found here ends the call before anything has been written.
    for (;;) {
        if (IsStopped(status) != 0 || IsError(status) != 0) {
            m_bStopRequested = 0;
            return 0;
        }
        if (IsPaused(status) == 0) {
            m_bPaused = 0;
            break;
        }
        m_bPaused = 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(200));
        if (GetStatus(&status) == 0)
            return 0;
    }
    // The write has completed when it returns: nothing stays in flight on the device.
    if (!WriteStream(data, length))
        return 0;
    // The write alone is not enough: the call succeeds once the machine reports busy. There is no
    // time limit, so only busy, stopped, an error, a failed status read or a stop request ends the
    // loop.
    for (;;) {
        if (GetStatus(&status) == 0)
            return 0;
        if (IsStopped(status) != 0)
            return stop();
        if (IsError(status) != 0) {
            m_bStopRequested = 0;
            return 0;
        }
        if (IsBusy(status) != 0)
            break;
        if (IsPaused(status) != 0)
            m_bPaused = 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(10));
        if (m_bStopRequested.load() == 1)
            return stop();
    }
    m_bPaused = 0;
    return 1;
}

int CStreamingMachine::CancelJob()
{
    m_bStopRequested = 1;
    // Gives a running SendBytes time to notice the flag; its second loop looks about every 10 ms.
    // If the flag is still 1 afterwards, nobody has taken it and the stop is sent from here.
    Sleep(std::chrono::milliseconds(500));
    if (m_bStopRequested.load() == 1) {
        bool stopped = false;
        {
            // Held only for the request itself and released before the wait for ready.
            Hold com(*this, Hold::Com);
            if (!com.held())
                return 0;
            stopped = StopJobRequest();
        }
        if (!stopped)
            return 0;
    }
    return WaitUntilReady();
}

int CStreamingMachine::WaitWhileMoving()
{
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    for (;;) {
        if (IsError(status) != 0)
            return 0;
        if (!IsMovingStatus(status))
            break;
        PumpMessage();
        Sleep(std::chrono::milliseconds(100));
        if (GetStatus(&status) == 0)
            return 0;
    }
    // No longer moving does not by itself mean success; the last status read decides.
    return MotionEndedWell(status) ? 1 : 0;
}

namespace {

// The code below uses indexes 0 to 3 directly, so this must be at least 4.
constexpr int kAxes = axis_moves::kAxes;

} // namespace

int CStreamingMachine::MoveAndWait(const std::int32_t* target, int speed)
{
    return MoveAxesTo(target, speed) && WaitWhileMoving() != 0 ? 1 : 0;
}

int CStreamingMachine::GetPosition(int mode, int* x, int* y, int* z, int* a)
{
    std::int32_t position[kAxes] = {};
    if (!ReadPositionValues(position))
        return 0;
    // Mode 1 gives positions relative to the origin: 1500 with an origin of 1000 becomes 500. The
    // outputs are written only after every read has succeeded.
    if (mode == 1) {
        std::int32_t origin[kAxes] = {};
        if (!ReadOriginValues(origin))
            return 0;
        for (int i = 0; i < kAxes; ++i)
            position[i] -= origin[i];
    }
    *x = position[0];
    *y = position[1];
    *z = position[2];
    *a = position[3];
    return 1;
}

int CStreamingMachine::MoveToView(int speed)
{
    std::int32_t position[kAxes] = {};
    if (ReadyCheck() == 0 || !ReadPositionValues(position))
        return 0;
    // The fourth axis is sent its present position, so it stays where it is.
    const std::int32_t target[kAxes] = {0, ViewY(), 0, position[3]};
    return MoveAndWait(target, speed);
}

int CStreamingMachine::MoveToOrigin(int axes, int, int speed)
{
    if (ReadyCheck() == 0)
        return 0;
    // Held across both reads and all the moves, so the positions the path is worked out from
    // belong to the same use of the machine.
    Hold use(*this, Hold::Use);
    if (!use.held())
        return 0;
    std::int32_t position[kAxes] = {};
    std::int32_t origin[kAxes] = {};
    if (!ReadPositionValues(position) || !ReadOriginValues(origin))
        return 0;
    return axis_moves::returnToOrigin(axes, position, origin,
                                      [this, speed](const std::int32_t* target) { return MoveAndWait(target, speed); });
}

int CStreamingMachine::MoveTo(int mode, int speed, int x, int y, int z, int a)
{
    if (ReadyCheck() == 0)
        return 0;
    std::int32_t target[kAxes] = {x, y, z, a};
    // The reverse of GetPosition: in mode 1 a target of 500 with an origin of 1000 becomes the
    // absolute 1500.
    if (mode == 1) {
        std::int32_t origin[kAxes] = {};
        if (!ReadOriginValues(origin))
            return 0;
        for (int i = 0; i < kAxes; ++i)
            target[i] += origin[i];
    }
    return MoveAndWait(target, speed);
}

int CStreamingMachine::StopMotion()
{
    return StopAxesRequest() && WaitWhileMoving() != 0 ? 1 : 0;
}

int CStreamingMachine::Jog(int direction, int distance, int speed)
{
    // Starts as the current position, which jogTarget then changes in place.
    std::int32_t target[kAxes] = {};
    if (ReadyCheck() == 0 || !ReadPositionValues(target))
        return 0;
    axis_moves::jogTarget(direction, distance, target);
    if (!MoveAxesTo(target, speed))
        return 0;
    // A long jog runs until StopJog.
    return distance < 0 ? 1 : WaitWhileMoving();
}

int CStreamingMachine::SetOrigin(int axes, int)
{
    std::int32_t position[kAxes] = {};
    std::int32_t origin[kAxes] = {};
    if (ReadyCheck() == 0 || !ReadPositionValues(position) || !ReadOriginValues(origin))
        return 0;
    // The stored origin is read beforehand because all four values are written back together.
    axis_moves::takeOrigin(axes, position, origin);
    return WriteOriginValues(origin) ? 1 : 0;
}
