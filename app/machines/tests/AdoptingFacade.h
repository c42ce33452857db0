// A facade that takes a driver object the test has opened itself, with the status it reads.
#pragma once

#include "app/machines/CVLRMachine.h"

#include <memory>

namespace machines::test {

class AdoptingFacade final : public CVLRMachine {
public:
    void adopt(std::unique_ptr<CTAVMachine> machine)
    {
        m_machine = std::move(machine);
        (void)m_machine->GetStatus(&m_status);
    }
};

} // namespace machines::test
