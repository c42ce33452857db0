// Vendor requests of the Poplar and Aspen machines.
#include "app/machines/CPoplar.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint16_t kKeyView = 0x0002;
constexpr std::uint16_t kKeyStopJob = 0x0020;
constexpr std::uint16_t kKeyStopMotion = 0x0040;
constexpr std::uint16_t kJogKeys = 0x3F0C;
constexpr std::uint32_t kOptionRegister = 0xFFFF54;

std::int32_t bigEndian(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>((std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                                     (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]));
}

using ComHold = CTAVMachine::Hold;

} // namespace

CPoplar::CPoplar(std::int32_t kind)
{
    m_nKind = kind;
}

int CPoplar::set(std::initializer_list<std::uint8_t> request)
{
    const std::vector<std::uint8_t> bytes(request);
    std::uint32_t returned = 0;
    return m_port->DevIoCtlPort(kVendorSet, bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, 0,
                                &returned, nullptr);
}

int CPoplar::get(std::initializer_list<std::uint8_t> request, std::uint8_t* answer, std::uint32_t length)
{
    const std::vector<std::uint8_t> bytes(request);
    std::uint32_t returned = 0;
    std::memset(answer, 0, length);
    return m_port->DevIoCtlPort(kVendorGet, bytes.data(), static_cast<std::uint32_t>(bytes.size()), answer, length,
                                &returned, nullptr);
}

int CPoplar::waitCommand()
{
    std::uint8_t state[6] = {};
    for (;;) {
        const int ok = get({0x02, 0, 0}, state, sizeof state);
        PumpMessage();
        Sleep(std::chrono::milliseconds(100));
        if (ok == 0)
            return 0;
        if (state[0] != 1 && state[0] != 2)
            return state[0] == 0 ? 1 : 0;
    }
}

int CPoplar::key(bool press, std::uint16_t keys)
{
    if (set({0x12, 0, static_cast<std::uint8_t>(press ? 1 : 0), static_cast<std::uint8_t>(keys & 0xFF),
             static_cast<std::uint8_t>(keys >> 8)}) == 0)
        return 0;
    return waitCommand();
}

int CPoplar::tapKey(std::uint16_t keys)
{
    if (key(true, keys) == 0)
        return 0;
    Sleep(std::chrono::milliseconds(200));
    return key(false, keys);
}

int CPoplar::registerByte(std::uint32_t address, std::uint8_t& value)
{
    if (set({0x03, 0, 0, static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
             static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)}) == 0)
        return 0;
    if (waitCommand() == 0)
        return 0;
    std::uint8_t answer[3] = {};
    if (get({0x05, 0, 1}, answer, sizeof answer) == 0)
        return 0;
    value = answer[0];
    return 1;
}

int CPoplar::waitReady()
{
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    for (;;) {
        if (IsStopped(status) != 0 || IsError(status) != 0)
            return 0;
        if (IsReady(status) != 0)
            return 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(200));
        if (GetStatus(&status) == 0)
            return 0;
    }
}

int CPoplar::GetStatus(int* status)
{
    ComHold com(*this, ComHold::Com);
    if (!com.held())
        return 0;
    std::uint8_t answer[8] = {};
    if (get({0x11, 0, 0}, answer, sizeof answer) == 0)
        return 0;
    *status = bigEndian(answer);
    return 1;
}

int CPoplar::GetPosition(int mode, int* x, int* y, int* z, int* a)
{
    ComHold com(*this, ComHold::Com);
    if (!com.held())
        return 0;
    std::uint8_t answer[16] = {};
    if (get({static_cast<std::uint8_t>(mode != 0 ? 0x1D : 0x17), 0, 0}, answer, sizeof answer) == 0)
        return 0;
    *x = bigEndian(answer);
    *y = bigEndian(answer + 4);
    *z = bigEndian(answer + 8);
    *a = bigEndian(answer + 12);
    return 1;
}

int CPoplar::GetAttachment(int*)
{
    return HasRotaryAxisUnit() == 1 ? 1 : 0;
}

int CPoplar::HasRotaryAxisUnit()
{
    ComHold com(*this, ComHold::Com);
    std::uint8_t value = 0;
    if (!com.held() || registerByte(kOptionRegister, value) == 0)
        return 0;
    return (value & 0x40) == 0 ? 1 : 0;
}

int CPoplar::QueryOptionFlag()
{
    ComHold com(*this, ComHold::Com);
    std::uint8_t value = 0;
    if (!com.held() || registerByte(kOptionRegister, value) == 0)
        return 0;
    return value & 1;
}

int CPoplar::MoveToView(int)
{
    if (ReadyCheck() == 0)
        return 0;
    ComHold com(*this, ComHold::Com);
    return com.held() ? tapKey(kKeyView) : 0;
}

int CPoplar::MoveToOrigin(int axes, int, int)
{
    if (ReadyCheck() == 0)
        return 0;
    ComHold use(*this, ComHold::Use);
    if (!use.held())
        return 0;
    {
        ComHold com(*this, ComHold::Com);
        if (!com.held() || set({0x95, static_cast<std::uint8_t>(axes >> 8), static_cast<std::uint8_t>(axes)}) == 0 ||
            waitCommand() == 0)
            return 0;
    }
    return waitReady();
}

int CPoplar::StopMotion()
{
    {
        ComHold com(*this, ComHold::Com);
        if (!com.held() || tapKey(kKeyStopMotion) == 0)
            return 0;
    }
    return waitReady();
}

int CPoplar::Jog(int direction, int, int)
{
    // Jog direction bit i presses the key bit of the same row.
    static constexpr std::uint16_t kKeyOfDirectionBit[] = {0x0100, 0x0200, 0x0400, 0x0800,
                                                           0x0004, 0x0008, 0x1000, 0x2000};
    std::uint16_t keys = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((direction & (1 << bit)) != 0)
            keys |= kKeyOfDirectionBit[bit];
    }
    ComHold com(*this, ComHold::Com);
    return com.held() ? key(true, keys) : 0;
}

int CPoplar::StopJog()
{
    ComHold com(*this, ComHold::Com);
    return com.held() ? key(false, kJogKeys) : 0;
}

int CPoplar::SetOrigin(int value, int)
{
    if (ReadyCheck() == 0)
        return 0;
    ComHold com(*this, ComHold::Com);
    if (!com.held() || set({0x1C, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}) == 0)
        return 0;
    return waitCommand();
}

int CPoplar::ExtraCommandA(int)
{
    if (ReadyCheck() == 0)
        return 0;
    ComHold use(*this, ComHold::Use);
    if (!use.held())
        return 0;
    {
        ComHold com(*this, ComHold::Com);
        if (!com.held() || set({0x94, 0, 8}) == 0 || waitCommand() == 0)
            return 0;
    }
    return waitReady();
}

int CPoplar::SetSpindle(int on, int speed)
{
    if (ReadyCheck() == 0)
        return 0;
    ComHold com(*this, ComHold::Com);
    if (!com.held() || set({0x20, 0, 0x01, 0, 0, 0, 0}) == 0 || waitCommand() == 0)
        return 0;
    if (on != 1)
        return 1;
    const auto s = static_cast<std::uint32_t>(speed);
    if (set({0x20, 0, 0x03, static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16),
             static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s)}) == 0)
        return 0;
    return waitCommand();
}

int CPoplar::SendBytes(const void* data, int length)
{
    m_bPaused = 0;
    int status = 0;
    if (GetStatus(&status) == 0)
        return 0;
    for (;;) {
        if (IsStopped(status) != 0 || IsError(status) != 0)
            return 0;
        if (IsPaused(status) == 0)
            break;
        m_bPaused = 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(200));
        if (GetStatus(&status) == 0)
            return 0;
    }
    m_bPaused = 0;
    m_write = {};
    std::uint32_t written = 0;
    const int result = m_port->WritePort(data, static_cast<std::uint32_t>(length), &written, &m_write);
    if (m_write.status != portslot::ERROR_IO_PENDING)
        return result;
    // The write is under way: follow the machine until it has taken it.
    if (GetStatus(&status) == 0)
        return 0;
    for (;;) {
        if (IsStopped(status) != 0 || IsError(status) != 0)
            return 0;
        if (IsBusy(status) != 0)
            break;
        if (IsPaused(status) != 0)
            m_bPaused = 1;
        PumpMessage();
        Sleep(std::chrono::milliseconds(200));
        if (GetStatus(&status) == 0)
            return 0;
    }
    m_bPaused = 0;
    while (m_write.status == portslot::ERROR_IO_PENDING) {
        if (GetStatus(&status) == 0)
            return 0;
        if (IsStopped(status) != 0 || IsError(status) != 0)
            return 0;
        if (IsReady(status) != 0)
            break;
        if (IsPaused(status) != 0)
            m_bPaused = 1;
        else if (IsBusy(status) != 0)
            m_bPaused = 0;
        PumpMessage();
        Sleep(std::chrono::milliseconds(200));
    }
    m_write = {};
    return 1;
}

int CPoplar::CancelJob()
{
    {
        ComHold com(*this, ComHold::Com);
        if (!com.held() || tapKey(kKeyStopJob) == 0)
            return 0;
    }
    return waitReady();
}
