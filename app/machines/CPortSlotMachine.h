// What the machines reached through portslot share: the library bound per object, the device
// opened by printer name, and one write record.
#pragma once

#include "app/machines/CPortLibrary.h"
#include "app/machines/CTAVMachine.h"

#include <memory>

class CPortSlotMachine : public CTAVMachine {
public:
    ~CPortSlotMachine() override;
    int Open(const std::string& name) override;
    int Reopen() override;
    int SendText(const char* text) override;
    int Close() override;

protected:
    CPortSlotMachine();

    std::unique_ptr<CPortLibrary> m_port;
    portslot::Overlapped m_write;
};
