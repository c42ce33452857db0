// The Willow's operations over its packet controller.
#include "app/machines/CWillow.h"

#include <cstring>

namespace {

constexpr std::uint32_t kSlot = 0;
constexpr std::uint32_t kPacketSize = 64;
constexpr int kUnreadableBit = 0x2000;
constexpr int kAxes = 4;
constexpr std::int32_t kLongJog = 40000;

bool readable(int status)
{
    return (status & kUnreadableBit) == 0;
}

} // namespace

CWillow::CWillow() : m_controller(std::make_unique<CWillowController>(ClockSource()))
{
    m_nKind = 8;
}

CWillow::~CWillow()
{
    (void)m_controller->CloseController();
}

int CWillow::deviceWord1(std::uint16_t& word)
{
    std::int32_t values[8] = {};
    std::uint16_t words[7] = {};
    if (m_controller->ReadDeviceInfo(values, 8, words, 7) == 0)
        return 0;
    word = words[1];
    return 1;
}

int CWillow::IsStopped(int)
{
    if (m_bStopRequested.load() == 1)
        return 1;
    std::uint16_t word = 0;
    if (deviceWord1(word) == 0)
        return 1;
    return (word & 0x80) != 0 ? 1 : 0;
}

int CWillow::Open(const std::string& name)
{
    if (CTAVMachine::Open(name) == 0)
        return 0;
    m_controller->SetClock(ClockSource());
    return m_controller->OpenController(name, kSlot, kPacketSize, /*overlapped=*/true) ? 1 : 0;
}

int CWillow::Reopen()
{
    return m_controller->CheckController() ? 1 : 0;
}

int CWillow::GetStatus(int* status)
{
    Hold com(*this, Hold::Com);
    if (!com.held())
        return 0;
    const std::uint32_t word = m_controller->ReadStatusWord();
    *status = static_cast<int>(word & 0xFFFF);
    return word < 0xFFFF && readable(*status) ? 1 : 0;
}

int CWillow::GetPosition(int mode, int* x, int* y, int* z, int* a)
{
    std::int32_t position[kAxes] = {};
    if (m_controller->ReadCurrentPosition(position, kAxes) != kAxes)
        return 0;
    if (mode == 1) {
        std::int32_t origin[kAxes] = {};
        if (m_controller->ReadOrigin(origin, kAxes) != kAxes)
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

int CWillow::GetAttachment(int*)
{
    return HasRotaryAxisUnit() == 1 ? 1 : 0;
}

int CWillow::GetMountedClamp(int* value)
{
    std::uint8_t code = 0;
    if (m_controller->ReadClampCode(code) != 1) {
        *value = 0;
        return 0;
    }
    *value = code;
    return 1;
}

int CWillow::HasRotaryAxisUnit()
{
    std::uint16_t word = 0;
    return deviceWord1(word) != 0 && (word & 0x10) != 0 ? 1 : 0;
}

int CWillow::QueryOptionFlag()
{
    std::uint16_t word = 0;
    return deviceWord1(word) != 0 && (word & 0x04) != 0 ? 1 : 0;
}

int CWillow::waitWhileMoving()
{
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    for (;;) {
        if (IsError(status) != 0)
            return 0;
        if (!IsMoving(status))
            break;
        PumpMessage();
        Sleep(std::chrono::milliseconds(100));
        if (GetStatus(&status) == 0)
            return 0;
    }
    return readable(status) ? 1 : 0;
}

int CWillow::moveAndWait(const std::int32_t* target, int speed)
{
    return m_controller->MoveAxes(target, kAxes, speed) && waitWhileMoving() != 0 ? 1 : 0;
}

int CWillow::MoveToView(int speed)
{
    std::int32_t position[kAxes] = {};
    if (ReadyCheck() == 0 || m_controller->ReadCurrentPosition(position, kAxes) != kAxes)
        return 0;
    const std::int32_t target[kAxes] = {0, 20500, 0, position[3]};
    return moveAndWait(target, speed);
}

int CWillow::MoveToOrigin(int axes, int, int speed)
{
    if (ReadyCheck() == 0)
        return 0;
    Hold use(*this, Hold::Use);
    if (!use.held())
        return 0;
    std::int32_t position[kAxes] = {};
    std::int32_t origin[kAxes] = {};
    if (m_controller->ReadCurrentPosition(position, kAxes) != kAxes || m_controller->ReadOrigin(origin, kAxes) != kAxes)
        return 0;
    // The tool goes up first, so that nothing is dragged through the work.
    std::int32_t target[kAxes] = {position[0], position[1], 0, position[3]};
    if (moveAndWait(target, speed) == 0)
        return 0;
    if ((axes & 8) != 0) {
        target[3] = origin[3];
        if (moveAndWait(target, speed) == 0)
            return 0;
    }
    if ((axes & 3) != 0) {
        if ((axes & 1) != 0)
            target[0] = origin[0];
        if ((axes & 2) != 0)
            target[1] = origin[1];
        if (moveAndWait(target, speed) == 0)
            return 0;
    }
    if ((axes & 4) != 0) {
        target[2] = origin[2];
        if (moveAndWait(target, speed) == 0)
            return 0;
    }
    return 1;
}

int CWillow::MoveTo(int mode, int speed, int x, int y, int z, int a)
{
    if (ReadyCheck() == 0)
        return 0;
    std::int32_t target[kAxes] = {x, y, z, a};
    if (mode == 1) {
        std::int32_t origin[kAxes] = {};
        if (m_controller->ReadOrigin(origin, kAxes) != kAxes)
            return 0;
        for (int i = 0; i < kAxes; ++i)
            target[i] += origin[i];
    }
    return moveAndWait(target, speed);
}

int CWillow::StopMotion()
{
    return m_controller->StopAxes() && waitWhileMoving() != 0 ? 1 : 0;
}

int CWillow::Jog(int direction, int distance, int speed)
{
    std::int32_t target[kAxes] = {};
    if (ReadyCheck() == 0 || m_controller->ReadCurrentPosition(target, kAxes) != kAxes)
        return 0;
    const std::int32_t step = distance < 0 ? kLongJog : distance;
    struct Move {
        int code;
        int axis;
        int sign;
    };
    static constexpr Move kMoves[] = {{1, 0, 1},  {2, 0, -1},  {4, 1, 1},  {8, 1, -1},
                                      {16, 2, 1}, {32, 2, -1}, {64, 3, 1}, {128, 3, -1}};
    for (const Move& move : kMoves) {
        if (move.code == direction)
            target[move.axis] += move.sign * step;
    }
    if (!m_controller->MoveAxes(target, kAxes, speed))
        return 0;
    // A long jog runs until StopJog.
    return distance < 0 ? 1 : waitWhileMoving();
}

int CWillow::SetOrigin(int axes, int)
{
    std::int32_t position[kAxes] = {};
    std::int32_t origin[kAxes] = {};
    if (ReadyCheck() == 0 || m_controller->ReadCurrentPosition(position, kAxes) != kAxes ||
        m_controller->ReadOrigin(origin, kAxes) != kAxes)
        return 0;
    for (int i = 0; i < kAxes; ++i) {
        if ((axes & (1 << i)) != 0)
            origin[i] = position[i];
    }
    return m_controller->WriteOrigin(origin, kAxes, true) ? 1 : 0;
}

int CWillow::SetSpindle(int on, int speed)
{
    if (ReadyCheck() == 0)
        return 0;
    return m_controller->SetSpindleSpeed(on != 0 ? speed : 0) ? 1 : 0;
}

int CWillow::SendText(const char* text)
{
    return SendBytes(text, static_cast<int>(std::strlen(text)));
}

int CWillow::SendBytes(const void* data, int length)
{
    m_bStopRequested = 0;
    auto stop = [this] {
        m_bStopRequested = 0;
        return m_controller->StopJob() ? 1 : 0;
    };
    // Wait until the machine is not paused.
    m_bPaused = 0;
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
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
    // The write has completed when this returns: nothing stays in flight on the device.
    if (m_controller->WriteData(data, length) < 0)
        return 0;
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

int CWillow::CancelJob()
{
    m_bStopRequested = 1;
    Sleep(std::chrono::milliseconds(500));
    if (m_bStopRequested.load() == 1) {
        bool stopped = false;
        {
            Hold com(*this, Hold::Com);
            if (!com.held())
                return 0;
            stopped = m_controller->StopJob();
        }
        if (!stopped)
            return 0;
    }
    return WaitUntilReady();
}

int CWillow::Close()
{
    (void)m_controller->CloseController();
    return CTAVMachine::Close();
}
