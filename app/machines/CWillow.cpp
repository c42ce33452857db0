// The Willow's operations over its packet controller.
#include "app/machines/CWillow.h"

#include "app/machines/AxisMoves.h"

namespace {

// Maps the machine interface onto the packet controller: state questions become packet exchanges,
// whose failure turns into a 0 return or, in IsStopped, into a stop. Several answers are single
// bits of the same device word, fetched afresh on each call through deviceWord1. Open must come
// before the exchanges, and Close shuts the controller ahead of the base class.
constexpr std::uint32_t kSlot = 0;
constexpr std::uint32_t kPacketSize = 64;
constexpr int kUnreadableBit = 0x2000;
constexpr int kAxes = axis_moves::kAxes;

bool readable(int status)
{
    return (status & kUnreadableBit) == 0;
}

} // namespace

CWillow::CWillow() : m_controller(std::make_unique<CWillowController>(ClockSource()))
{
    // OutputFile picks the worker by this number: 8 selects OutputTextWorker and the kIdsStop
    // button text.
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
    // Tested first, so a requested stop is reported without an exchange with the device.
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
    // Both failure forms return 0: 0xFFFF from a failed exchange, and a word such as 0x2001 with
    // the unreadable bit set. The caller's status has been overwritten by then.
    return word < 0xFFFF && readable(*status) ? 1 : 0;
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

int CWillow::SetSpindle(int on, int speed)
{
    if (ReadyCheck() == 0)
        return 0;
    // Switching off sends speed 0, whatever speed was passed.
    return m_controller->SetSpindleSpeed(on != 0 ? speed : 0) ? 1 : 0;
}

int CWillow::Close()
{
    (void)m_controller->CloseController();
    return CTAVMachine::Close();
}
