// Enables or disables the spindle of the current tool.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CEnableSpindleObj final : public IModelingObj {
public:
    int GetKind() const override { return kEnableSpindle; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return head.tool().EnableSpindle(enable != 0);
    }

    std::int32_t enable = 0;
};

} // namespace predict
