// The feed of the block; the moves carry their own speed, so it does nothing when run.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CSpeed3dObj final : public IModelingObj {
public:
    int GetKind() const override { return kSpeed3d; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return true;
    }

    std::int32_t feedMmPerMin = 0;
};

} // namespace predict
