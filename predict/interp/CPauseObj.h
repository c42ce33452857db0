// A program stop; it costs no machine time.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CPauseObj final : public IModelingObj {
public:
    int GetKind() const override { return kPause; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return true;
    }
};

} // namespace predict
