// Sets the spindle speed of the current tool.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CSpindleSpeedObj final : public IModelingObj {
public:
    int GetKind() const override { return kSpindleSpeed; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        head.tool().GetSpindle().SetSpindleSpeed(rpm);
        return true;
    }

    std::int32_t rpm = 0;
};

} // namespace predict
