// A dwell: waits for the end of motion, then the given time.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CDwellObj final : public IModelingObj {
public:
    int GetKind() const override { return kDwell; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return head.tool().Dwell(ms);
    }

    std::int32_t ms = 0;
};

} // namespace predict
