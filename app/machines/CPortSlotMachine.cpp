// Opening and closing the machines reached through portslot.
#include "app/machines/CPortSlotMachine.h"

#include <cstring>

// Each object owns its own library binding and drives it in a fixed order: base class, library,
// then device on opening, and device before library on closing.
CPortSlotMachine::CPortSlotMachine() : m_port(std::make_unique<CPortLibrary>()) { }

CPortSlotMachine::~CPortSlotMachine()
{
    (void)m_port->ClosePort();
    (void)m_port->UnloadPortLibrary();
}

int CPortSlotMachine::Open(const std::string& name)
{
    if (CTAVMachine::Open(name) == 0)
        return 0;
    // The device can be opened only through functions the load has bound, so the order matters.
    if (m_port->LoadPortLibrary(CPortLibrary::FileName()) == 0 || m_port->OpenPort(name) == 0)
        return 0;
    m_write = {};
    return 1;
}

// Keeps the library loaded and opens the device again under m_strName.
int CPortSlotMachine::Reopen()
{
    (void)m_port->ClosePort();
    return m_port->OpenPort(m_strName);
}

int CPortSlotMachine::SendText(const char* text)
{
    return SendBytes(text, static_cast<int>(std::strlen(text)));
}

int CPortSlotMachine::Close()
{
    (void)m_port->ClosePort();
    (void)m_port->UnloadPortLibrary();
    return CTAVMachine::Close();
}
