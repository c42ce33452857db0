// Switches the spindle of the current tool on or off.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CTurnSpindleObj final : public IModelingObj {
public:
    int GetKind() const override { return kTurnSpindle; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return head.tool().TurnSpindle(on != 0);
    }

    std::uint8_t on = 0;
};

} // namespace predict
