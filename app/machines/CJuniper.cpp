// The Aspen-A and Hawthorn operations over their remote controllers.
#include "app/machines/CJuniper.h"

#include "app/machines/AxisMoves.h"

namespace {

constexpr int kAxes = axis_moves::kAxes;

} // namespace

CRemoteModelMachine::CRemoteModelMachine(std::int32_t kind, std::unique_ptr<CUSBModelingRemoteController> controller) :
    m_controller(std::move(controller))
{
    m_nKind = kind;
}

CRemoteModelMachine::~CRemoteModelMachine()
{
    (void)m_controller->Disconnect();
}

CJuniper::CJuniper() : CRemoteModelMachine(9, std::make_unique<CJuniperRemoteController>(platform::systemClock())) { }

CHawthorn::CHawthorn() : CRemoteModelMachine(10, std::make_unique<CHawthornRemoteController>(platform::systemClock()))
{
}

int CRemoteModelMachine::Open(const std::string& name)
{
    if (CTAVMachine::Open(name) == 0)
        return 0;
    m_controller->SetClock(ClockSource());
    return m_controller->OpenMachine(name) ? 1 : 0;
}

int CRemoteModelMachine::GetStatus(int* status)
{
    Hold com(*this, Hold::Com);
    if (!com.held())
        return 0;
    const std::uint32_t raw = m_controller->ReadStatus();
    const auto b0 = static_cast<std::uint8_t>(raw);
    const auto b1 = static_cast<std::uint8_t>(raw >> 8);
    const auto b2 = static_cast<std::uint8_t>(raw >> 16);
    if (b1 == 0xFF) {
        *status = 0;
        return 0;
    }
    *status = BuildStatus(b0, b1, b2);
    return 1;
}

int CRemoteModelMachine::GetAttachment(int* value)
{
    *value = m_controller->ReadAttachment();
    return 1;
}

int CRemoteModelMachine::optionBit(std::uint8_t bit)
{
    std::uint8_t option = 0;
    return m_controller->ReadOptionByte(&option, 1) == 1 && (option & bit) != 0 ? 1 : 0;
}

int CRemoteModelMachine::SetOriginAt(int, int x, int y, int z, int a)
{
    if (ReadyCheck() == 0)
        return 0;
    const std::int32_t origin[kAxes] = {x, y, z, a};
    return m_controller->WriteOrigin(origin) ? 1 : 0;
}

int CRemoteModelMachine::SetSpindle(int on, int speed)
{
    if (ReadyCheck() == 0)
        return 0;
    return m_controller->SetSpindleSpeed(on != 0 ? speed : 0) ? 1 : 0;
}

int CRemoteModelMachine::Close()
{
    (void)m_controller->Disconnect();
    return CTAVMachine::Close();
}
