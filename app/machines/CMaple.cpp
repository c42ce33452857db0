// The Maple's command mailbox.
#include "app/machines/CMaple.h"

#include <cstring>
#include <initializer_list>

namespace {

using Hold = CTAVMachine::Hold;

constexpr std::uint32_t kSlot = 0;
constexpr std::uint32_t kStatusReply = 118;
constexpr std::uint32_t kModeReply = 168;
constexpr int kMoving = 0x20;

/// 32-bit little-endian values, one after the other.
std::vector<std::uint8_t> words(std::initializer_list<std::int32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (std::int32_t value : values) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    return bytes;
}

std::int32_t word32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}

std::uint16_t word16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

} // namespace

CMaple::CMaple()
{
    m_nKind = 1;
}

int CMaple::waitIdle()
{
    // A mailbox that never takes its command must not hold the query mutex for ever.
    const auto deadline = ClockSource().steadyNow() + kIdleLimit;
    for (;;) {
        std::uint8_t word[4] = {};
        if (m_port->ReadSlotPort(word, kSlot, 0, sizeof word) == 0)
            return 0;
        if (word[0] == 0)
            return 1;
        if (ClockSource().steadyNow() >= deadline)
            return 0;
        PumpMessage();
        Sleep(std::chrono::milliseconds(100));
    }
}

int CMaple::exchange(std::uint8_t code, const std::vector<std::uint8_t>& parameters)
{
    if (waitIdle() == 0)
        return 0;
    if (!parameters.empty() &&
        m_port->WriteSlotPort(parameters.data(), kSlot, 4, static_cast<std::uint32_t>(parameters.size())) == 0)
        return 0;
    const std::uint8_t commandWord[4] = {code, 0, 0, 0};
    if (m_port->WriteSlotPort(commandWord, kSlot, 0, sizeof commandWord) == 0)
        return 0;
    return waitIdle();
}

int CMaple::command(std::uint8_t code, const std::vector<std::uint8_t>& parameters)
{
    Hold com(*this, Hold::Com);
    return com.held() ? exchange(code, parameters) : 0;
}

int CMaple::query(int mode, std::vector<std::uint8_t>& reply)
{
    Hold com(*this, Hold::Com);
    if (!com.held() || exchange(1, words({mode, 0})) == 0)
        return 0;
    reply.assign(kStatusReply, 0);
    return m_port->ReadSlotPort(reply.data(), kSlot, 4, kStatusReply);
}

int CMaple::GetStatus(int* status)
{
    std::vector<std::uint8_t> reply;
    if (query(0, reply) == 0)
        return 0;
    *status = word32(reply, 0);
    if (IsStopped(*status) != 0)
        m_bStopRequested = 1;
    return 1;
}

int CMaple::GetPosition(int mode, int* x, int* y, int* z, int* a)
{
    std::vector<std::uint8_t> reply;
    if (query(mode, reply) == 0)
        return 0;
    *x = word32(reply, 8);
    *y = word32(reply, 12);
    *z = word32(reply, 16);
    *a = word32(reply, 20);
    return 1;
}

int CMaple::GetOffsetX(int* value)
{
    std::vector<std::uint8_t> reply;
    if (query(0, reply) == 0)
        return 0;
    *value = word32(reply, 94);
    return 1;
}

int CMaple::GetOffsetY(int* value)
{
    std::vector<std::uint8_t> reply;
    if (query(0, reply) == 0)
        return 0;
    *value = word32(reply, 98);
    return 1;
}

int CMaple::GetAttachment(int*)
{
    return HasRotaryAxisUnit() == 1 ? 1 : 0;
}

int CMaple::IsNCCodeMode()
{
    Hold com(*this, Hold::Com);
    if (!com.held() || exchange(0x2B, {}) == 0)
        return 0;
    std::vector<std::uint8_t> reply(kModeReply, 0);
    if (m_port->ReadSlotPort(reply.data(), kSlot, 4, kModeReply) == 0)
        return 0;
    return (reply[164] & 0x80) != 0 ? 1 : 0;
}

int CMaple::HasRotaryAxisUnit()
{
    std::vector<std::uint8_t> reply;
    if (query(0, reply) == 0)
        return 0;
    return (word16(reply, 66) & 0x80) == 0 ? 1 : 0;
}

int CMaple::HasATC()
{
    std::vector<std::uint8_t> reply;
    if (query(0, reply) == 0)
        return 0;
    return (word16(reply, 66) & 0x200) == 0 ? 1 : 0;
}

int CMaple::QueryOptionFlag()
{
    std::vector<std::uint8_t> reply;
    if (query(0, reply) == 0)
        return 0;
    return (word16(reply, 72) >> 8) & 1;
}

int CMaple::motionCheck()
{
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    if (IsReady(status) == 0 && IsPaused(status) == 0)
        return 0;
    return (status & kMoving) == 0 ? 1 : 0;
}

int CMaple::waitWhileMoving()
{
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    for (;;) {
        if (IsStopped(status) != 0 || IsError(status) != 0)
            return 0;
        if ((status & kMoving) == 0)
            return 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(100));
        if (GetStatus(&status) == 0)
            return 0;
    }
}

int CMaple::absoluteMove(int mode, int speed, int x, int y, int z, int a)
{
    if (command(14, words({x, y, z, a, speed, mode})) == 0)
        return 0;
    return waitWhileMoving();
}

int CMaple::extraCommand(std::uint8_t code, const std::vector<std::uint8_t>& parameters)
{
    if (motionCheck() == 0)
        return 0;
    Hold use(*this, Hold::Use);
    if (!use.held() || command(code, parameters) == 0)
        return 0;
    return waitWhileMoving();
}

int CMaple::MoveToView(int value)
{
    return extraCommand(12, words({value, value}));
}

int CMaple::MoveTo(int mode, int speed, int x, int y, int z, int a)
{
    if (motionCheck() == 0)
        return 0;
    Hold use(*this, Hold::Use);
    return use.held() ? absoluteMove(mode, speed, x, y, z, a) : 0;
}

int CMaple::MoveToOrigin(int axes, int, int speed)
{
    if (motionCheck() == 0)
        return 0;
    Hold use(*this, Hold::Use);
    if (!use.held() || waitIdle() == 0)
        return 0;
    int x = 0;
    int y = 0;
    int z = 0;
    int a = 0;
    if (GetPosition(0, &x, &y, &z, &a) == 0 || absoluteMove(0, speed, x, y, 0, a) == 0)
        return 0;
    if (GetPosition(1, &x, &y, &z, &a) == 0)
        return 0;
    if ((axes & 8) != 0) {
        a = 0;
        if (absoluteMove(1, speed, x, y, z, a) == 0)
            return 0;
    }
    if ((axes & 3) != 0) {
        if ((axes & 1) != 0)
            x = 0;
        if ((axes & 2) != 0)
            y = 0;
        if (absoluteMove(1, speed, x, y, z, a) == 0)
            return 0;
    }
    if ((axes & 4) != 0) {
        z = 0;
        if (absoluteMove(1, speed, x, y, z, a) == 0)
            return 0;
    }
    return 1;
}

int CMaple::StopMotion()
{
    if (command(16, {}) == 0)
        return 0;
    return waitWhileMoving();
}

int CMaple::Jog(int direction, int distance, int speed)
{
    if (motionCheck() == 0)
        return 0;
    int x = 0;
    int y = 0;
    int z = 0;
    int a = 0;
    if (GetPosition(0, &x, &y, &z, &a) == 0)
        return 0;
    if (direction >= 1 && direction <= 128) {
        if (distance < 0)
            distance = 400000;
        switch (direction) {
        case 1:
            x += distance;
            break;
        case 2:
            x -= distance;
            break;
        case 4:
            y += distance;
            break;
        case 8:
            y -= distance;
            break;
        case 16:
            z += distance;
            break;
        case 32:
            z -= distance;
            break;
        case 64:
            a += distance;
            break;
        case 128:
            a -= distance;
            break;
        default:
            break;
        }
    }
    return command(15, words({x, y, z, a, speed, 0}));
}

int CMaple::SetOrigin(int first, int second)
{
    if (motionCheck() == 0 || command(25, words({first, second})) == 0)
        return 0;
    return 1;
}

int CMaple::SetOriginAt(int mode, int x, int y, int z, int a)
{
    if (motionCheck() == 0 || command(26, words({x, y, z, a, mode})) == 0)
        return 0;
    return 1;
}

int CMaple::ExtraCommandA(int value)
{
    return extraCommand(17, words({value}));
}
int CMaple::ExtraCommandB(int value)
{
    return extraCommand(21, words({value}));
}
int CMaple::ExtraCommandC(int value)
{
    return extraCommand(19, words({value}));
}
int CMaple::ExtraCommandD()
{
    return extraCommand(20, {});
}
int CMaple::ExtraCommandE(int value)
{
    return extraCommand(22, words({value != 0 ? 1 : 0}));
}

int CMaple::SetSpindle(int on, int speed)
{
    if (motionCheck() == 0)
        return 0;
    Hold com(*this, Hold::Com);
    if (!com.held() || exchange(11, words({on & 0xFF, 0})) == 0)
        return 0;
    if (on == 1 && exchange(11, words({2, speed})) == 0)
        return 0;
    return 1;
}

int CMaple::SendBytes(const void* data, int length)
{
    m_bStopRequested = 0;
    m_write = {};
    std::uint32_t written = 0;
    const int result = m_port->WritePort(data, static_cast<std::uint32_t>(length), &written, &m_write);
    if (m_write.status != portslot::ERROR_IO_PENDING)
        return result;
    while (m_write.status == portslot::ERROR_IO_PENDING) {
        int status = 0;
        if (GetStatus(&status) == 0)
            return 0;
        if (IsStopped(status) != 0) {
            m_bStopRequested = 1;
            return 0;
        }
        if (IsError(status) != 0)
            return 0;
        if (IsPaused(status) == 0) {
            PumpMessage();
            Sleep(std::chrono::milliseconds(200));
        }
    }
    m_write = {};
    return 1;
}

int CMaple::CancelJob()
{
    {
        Hold com(*this, Hold::Com);
        if (!com.held() || exchange(7, {}) == 0)
            return 0;
    }
    // The machine takes a while to stop; bounded like every other wait.
    const auto deadline = ClockSource().steadyNow() + kIdleLimit;
    int status = 0;
    while (GetStatus(&status) != 0 && IsReady(status) == 0 && IsError(status) == 0 &&
           ClockSource().steadyNow() < deadline) {
        PumpMessage();
        Sleep(std::chrono::milliseconds(100));
    }
    m_bStopRequested = 1;
    return 1;
}
