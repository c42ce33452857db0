// A change of the work origin; it takes effect when queued, not when run.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class COriginObj final : public IModelingObj {
public:
    int GetKind() const override { return kOrigin; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return true;
    }

    Axis6 origin;
};

} // namespace predict
